// The music and the small decorations: the music director on the camera, the world's textures
// scrolling with the run, a glow in the sky that keeps facing the camera and drifting stars around
// the pause menu. (The throwing star's spin and the ghost's pulse are in their track templates.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/raw_image.hpp"
#include "presentation/lookat.hpp"
#include "presentation/music.hpp"
#include "presentation/scroll.hpp"
#include "presentation/ui_scroll.hpp"
#include "run/game.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec2;
using platform::Vec3;

namespace {

// The menu's music toggle acts on its `camera` object's source: the music lives on the camera.
void buildMusic(platform::World& w, game& run) {
    Object* camera = w.find("Main Camera");
    Object& host = camera ? *camera : w.createObject("music");
    auto& source = host.add<platform::AudioSource>();
    auto& director = host.add<music>();
    // Megabytes that no first frame needs (nor can sound before the first touch of a page).
    director.music1 = scene::laterClip(w, "music/opening_day");
    director.music2 = scene::laterClip(w, "music/opening_night");
    director.music3 = scene::laterClip(w, "music/loop");
    director.maingame = &run.object();
    source.clip = director.music1;
    source.loop = false;
}

// The ground moves with the track: one ground texture repeat is 20 units wide (200 units tiled 10
// times) and the track comes at 11 units a second per unit of speed, so 0.55 repeats a second.
// The skyline behind drifts far slower, and the clouds at their own pace whatever the run's speed.
void scrollTheWorld(game& run) {
    struct Surface {
        Object* object;
        float speed;
        bool fixed;
    };
    for (const Surface& s : {Surface{run.ground, 0.55f, false}, Surface{run.background1, 0.012f, false},
                             Surface{run.sky, 0.004f, true}}) {
        if (!s.object) continue;
        auto& scroller = s.object->add<scroll>();
        scroller.scrollSpeed = s.speed;
        scroller.staticspeed = s.fixed;
    }
}

// A round, soft-edged light: a bright core fading out to the rim.
platform::TexturePtr glowTexture() {
    constexpr int size = 64;
    std::vector<std::uint8_t> rgba(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float core = std::clamp((0.5f - r) / 0.08f, 0.0f, 1.0f);
            const float halo = 0.45f * std::pow(std::clamp(1 - r, 0.0f, 1.0f), 2.0f);
            const float a = std::max(core, halo);
            std::uint8_t* p = &rgba[(y * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    auto t = std::make_shared<platform::Texture>("skyglow", size, size, std::move(rgba));
    t->repeat = false;
    return t;
}

// The sun (a pale moon at night) high in the sky, just before the skyline, turned towards the camera so it
// stays round wherever it hangs.
void skyGlow(platform::World& w) {
    Object* camera = w.find("Main Camera");
    if (!camera) return;
    Object& holder = w.createObject("skyglow");
    holder.transform().localPosition = {-13, 21, 30};
    holder.add<lookat>().cameraTarget = camera;
    // The quad shows its face along -z; turned round, it shows it along the holder's forward.
    Object& picture = w.createObject("glow", &holder);
    picture.transform().setLocalEulerAngles({0, 180, 0});
    auto look = platform::Material::create("skyglow", {1.0f, 0.96f, 0.82f, 1.0f}, glowTexture());
    look->renderMode = platform::RenderMode::Transparent;
    look->lit = false;
    picture.add<platform::MeshRenderer>(platform::Mesh::quad({7, 7}), look);
}

// Two bands of stars drifting in opposite directions above and below the pause menu's controls,
// clear of the score strip above; they move per frame, so they drift while the game stands still
// under the menu.
void pauseMenuStars(platform::World& w, game& run, scene::Textures& tex) {
    if (!run.inGamePanel) return;
    auto star = tex("ui/star");
    constexpr Vec2 middle{0.5f, 0.5f};
    constexpr float width = 4000, height = 56;
    for (auto [name, y, speed] :
         {std::tuple{"starbandtop", 212.0f, 0.004f}, std::tuple{"starbandbottom", -222.0f, -0.004f}}) {
        Object& band = scene::element(w, name, *run.inGamePanel, {middle, {0, y}, {width, height}});
        auto& img = band.add<platform::RawImage>();
        img.texture = star;
        img.colour = {1, 0.92f, 0.5f, 0.45f};
        img.raycastTarget = false;
        img.uvRect = {0, 0, width / height, 1};
        band.add<UIscroll>().scrollSpeed = speed;
    }
}

}  // namespace

void buildDecor(platform::World& w, game& run) {
    scene::Textures tex(w);
    buildMusic(w, run);
    scrollTheWorld(run);
    skyGlow(w);
    pauseMenuStars(w, run, tex);
}

}  // namespace hoofbeat
