#include "scene/track_scene.hpp"

#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "presentation/autorotate.hpp"
#include "presentation/ghoster.hpp"
#include "presentation/shirukanaudio.hpp"
#include "run/game.hpp"
#include "runner/groundscript.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"
#include "track/deleter.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"
#include "track/track_kinds.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec3;

namespace {

// What a kind carries beyond the common recipe when the track is dressed (see TrackDressing).
enum class Extra {
    None,
    SharedCoin,  // draws with the shared coin material
    Spins,       // the throwing star: spins, whirrs on the track
    Pulses,      // the ghost: pulses, wails on the track
};

struct Look {
    PoolKind kind;        // its row of the track kinds, which names its template
    Vec3 size;            // the trigger volume's edges (and the picture's)
    float lift;           // the volume's centre above the object's origin
    const char* sound;    // the object's own sound, or nullptr
    const char* texture;  // the picture, from the assets folder
    Extra extra = Extra::None;
    bool round = false;   // a ball of the volume's width: the throwing star spins, and a box
                          // turning with it would reach further at every eighth of a turn
    float hit = 1.0f;     // the volume's edges as a share of the picture's: a blocker's volume
                          // spares the rim of its picture (round ends, spines, the star's points),
                          // so a jump that looks clear is clear
    float reachDown = 0;  // how far the volume reaches below the picture
};

// A picture facing the camera, cut out by its alpha; one material per kind, shared by its copies.
platform::MaterialPtr cutout(std::string_view name, platform::TexturePtr texture) {
    auto m = platform::Material::create(std::string(name), platform::colours::white, std::move(texture));
    m->renderMode = platform::RenderMode::Transparent;
    m->lit = false;
    return m;
}

// The object's sound: a real clip in place of the stand-in, looping while on the track, started
// by the sound starter whenever the object comes onto the track.
void soundOnTheTrack(Object& root, platform::AudioSource& source, const platform::AudioClipPtr& sound,
                     float volume) {
    if (sound) source.clip = sound;
    source.loop = true;
    source.setVolume(volume);
    root.add<shirukanaudio>();
}

// Every kind but the floor tile: a mover on the object, the trigger volume on a child named
// "volume" (the contact rules and the gates look at the volume's parent).
void pickupOrBlocker(platform::World& world, const Look& look, platform::MaterialPtr material,
                     const TrackDressing& dressing) {
    auto picture = platform::Mesh::quad({look.size.x, look.size.y});
    const std::string name(trackKind(look.kind).templateName);
    world.registerTemplate(name, [look, material, picture, dressing](Object& root) {
        auto& m = root.add<mover>();
        m.axe = {track_layout::travelX, 0, 0};
        Object& volume = root.world().createObject("volume", &root);
        volume.transform().localPosition = {0, look.lift, 0};
        if (look.round) {
            auto& ball = volume.add<platform::SphereCollider>();
            ball.radius = look.size.x * look.hit / 2;
            ball.isTrigger = true;
        } else {
            auto& box = volume.add<platform::BoxCollider>();
            box.size = look.size * look.hit + Vec3(0, look.reachDown, 0);
            box.centre = {0, -look.reachDown / 2, 0};
            box.isTrigger = true;
        }
        volume.add<platform::MeshRenderer>(picture, material);
        platform::AudioSource* src = nullptr;
        if (look.sound) {
            src = &root.add<platform::AudioSource>();
            src->clip = platform::AudioClip::silence(look.sound, 1.0f);
        }
        if (!dressing.decorated || !src) return;
        if (look.extra == Extra::Spins) {
            // The picture is on the volume: the star spins about the axis facing the camera.
            volume.add<autorotate>().axe = {0, 0, 540};
            soundOnTheTrack(root, *src, dressing.whirr, 0.6f);
        } else if (look.extra == Extra::Pulses) {
            root.add<ghoster>().spriteBox = &volume;
            soundOnTheTrack(root, *src, dressing.wail, 0.7f);
        }
    });
}

}  // namespace

void registerTrackTemplates(platform::World& world, const TrackDressing& dressing) {
    // Items float at their origin; blockers stand on it, their base 0.8 below (the ground
    // spawner sits 0.8 above the ground).
    constexpr float blockerHit = 0.75f;
    const Look looks[] = {
        {PoolKind::Gold, {1, 1, 0.4f}, 0, nullptr, "coin", Extra::SharedCoin},
        {PoolKind::BadGold, {1, 1, 0.4f}, 0, nullptr, "badcoin"},
        {PoolKind::Diamond, {1, 1, 0.4f}, 0, nullptr, "diamond"},
        {PoolKind::Health, {1, 1, 0.4f}, 0, nullptr, "heart"},
        {PoolKind::Ghost, {1.4f, 1.8f, 1}, 0.1f, "ghost", "ghost", Extra::Pulses},
        {PoolKind::Lamp, {1, 1.4f, 0.6f}, 0, nullptr, "lamp"},
        // The wave lamp's tile floats at 7.3 to 9; its light reaches down to where a single
        // jump's head gets (5.8), so a new player touches it jumping under it, not only by a
        // double jump onto its tile.
        {PoolKind::Lamp2, {1.2f, 1.6f, 0.6f}, 0, nullptr, "wavelamp", Extra::None, false, 1.0f, 3.0f},
        {PoolKind::Barrel, {1.2f, 1.6f, 1.2f}, 0, nullptr, "barrel", Extra::None, false, blockerHit},
        {PoolKind::Cactus, {1.2f, 2.6f, 1}, 0.5f, nullptr, "cactus", Extra::None, false, blockerHit},
        {PoolKind::Trunk, {1, 2.4f, 1}, 0.4f, nullptr, "trunk", Extra::None, false, blockerHit},
        {PoolKind::Ufo, {2.4f, 1.2f, 1.4f}, 0, nullptr, "ufo"},
        {PoolKind::Pumpkin, {1.4f, 1.4f, 1.4f}, -0.1f, nullptr, "pumpkin"},
        {PoolKind::Shurikan, {1, 1, 0.4f}, 0, "shurikan", "throwingstar", Extra::Spins, true, blockerHit},
    };
    scene::Textures tex(world);
    for (const Look& look : looks) {
        const bool shared = look.extra == Extra::SharedCoin && dressing.coinMaterial;
        const std::string_view name = trackKind(look.kind).templateName;
        pickupOrBlocker(world, look, shared ? dressing.coinMaterial : cutout(name, tex(look.texture)),
                        dressing);
    }

    // A floor tile carries its volume and its solid slab on itself; items ride on its top face,
    // which lies 0.5 below its origin, so an item at the origin sits on it. The slab is thin
    // enough to keep its underside out of a single jump's reach (see floorSpawnerY) and thick
    // enough that the fastest fall (some 0.7 a physics step) never passes through it.
    constexpr Vec3 slabCentre{0, -0.75f, 0};
    constexpr Vec3 slabSize{16, 0.5f, 3};
    auto floorLook = platform::Material::create("floor", platform::colours::white, tex("floor"));
    auto slabMesh = platform::Mesh::combine(
        "floor", {{platform::Mesh::box(slabSize), glm::translate(platform::Mat4(1.0f), slabCentre)}});
    const bool landing = dressing.landing;
    const std::string floorName(trackKind(PoolKind::Floor).templateName);
    world.registerTemplate(floorName, [floorLook, slabMesh, slabCentre, slabSize, landing](Object& root) {
        auto& m = root.add<mover>();
        m.axe = {track_layout::travelX, 0, 0};
        auto& slab = root.add<platform::BoxCollider>();
        slab.centre = slabCentre;
        slab.size = slabSize;
        root.add<platform::MeshRenderer>(slabMesh, floorLook);
        if (landing) root.add<groundscript>();
    });
}

void buildTrack(platform::World& w, game& run) {
    // The coins share one material, which the dark power tints.
    if (!run.coinMat) {
        run.coinMat =
            platform::Material::create("coin", platform::colours::white, scene::Textures(w)("coin"));
        run.coinMat->renderMode = platform::RenderMode::Transparent;
    }
    TrackDressing dressing;
    dressing.landing = true;
    dressing.coinMaterial = run.coinMat;
    dressing.decorated = true;
    dressing.whirr = scene::clip(w, "sounds/whirr");
    dressing.wail = scene::clip(w, "sounds/wail");
    registerTrackTemplates(w, dressing);
    Object& maingame = run.object();

    // The floor spawner makes the pool, so it is created (and set up) before the ground spawner.
    Object& floorSpawner = w.createObject("floorspawner");
    floorSpawner.transform().localPosition = {track_layout::spawnX, track_layout::floorSpawnerY, 0};
    auto& fs = floorSpawner.add<spawner>();
    fs.maingame = &maingame;
    fs.level = 1;
    fs.popuplatePool = true;

    Object& groundSpawner = w.createObject("groundspawner");
    groundSpawner.transform().localPosition = {track_layout::spawnX, track_layout::groundSpawnerY, 0};
    auto& gs = groundSpawner.add<spawner>();
    gs.maingame = &maingame;
    gs.level = 0;

    run.spawners = {&groundSpawner, &floorSpawner};

    // The ground everything stands on; its volume spans both gates, which ignore it by name.
    Object& ground = w.createObject(std::string(deleter::groundName));
    ground.transform().localPosition = {0, -0.5f, 0};
    ground.add<platform::BoxCollider>().size = {200, 1, 12};

    auto gate = [&](const char* name, float x, bool floors) {
        Object& g = w.createObject(name);
        g.transform().localPosition = {x, 6, 0};
        auto& box = g.add<platform::BoxCollider>();
        box.size = {2, 20, 12};
        box.isTrigger = true;
        auto& d = g.add<deleter>();
        d.spawner = &groundSpawner;
        d.deleteFloor = floors;
    };
    gate("deleter", track_layout::nearGateX, false);
    gate("floordeleter", track_layout::farGateX, true);
}

}  // namespace hoofbeat
