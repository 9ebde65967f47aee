// The world around the track, seen from the side: the camera, the sun and the point light, and
// the themed background, ground and sky with every theme's textures wired into the run controller.
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_settings.hpp"
#include "run/game.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec2;
using platform::Vec3;

namespace {

// Cells across and down the ground (200 by 84 units): 2.5 by 2.1 units each. The light changes
// fastest across the view, towards the horse; finer cells down it add triangles and change the
// pictures by less than a level in a channel on average.
constexpr glm::ivec2 groundCells{80, 40};

// A flat surface with its own material: lit surfaces take the theme's light and shininess.
Object& surface(platform::World& w, const char* name, platform::MeshPtr mesh, platform::TexturePtr texture,
                bool lit, Vec2 tiling = Vec2(1.0f)) {
    Object& o = w.createObject(name);
    auto material = platform::Material::create(name, platform::colours::white, std::move(texture));
    material->lit = lit;
    material->mainTextureScale = tiling;
    o.add<platform::MeshRenderer>(std::move(mesh), std::move(material));
    return o;
}

}  // namespace

void buildWorld(platform::World& w, game& run) {
    // A run opens in the dunes by day or on the water, under any of the skies: the night and the
    // dark come later in a run, and their pictures after the first frame.
    scene::Textures tex(w);
    run.dunebackground = tex("dunebackground");
    run.duneground = tex("duneground");
    run.dunebackgroundnight = tex.later("dunebackgroundnight");
    run.dunegroundnight = tex.later("dunegroundnight");
    run.waterbackground = tex("waterbackground");
    run.waterground = tex("waterground");
    run.darkbackground = tex.later("darkbackground");
    run.darkground = tex.later("darkground");
    run.SkyTexture1 = tex("SkyTexture1");
    run.SkyTexture2 = tex("SkyTexture2");
    run.SkyTexture3 = tex("SkyTexture3");

    // The camera looks along +z at the track, which runs along x; objects come in beyond the
    // right edge and leave beyond the left one, at every width up to 21:9. Looking a little down,
    // it puts the runner's hooves about three quarters of the way down the screen: the strip of
    // near ground below the track is where the thumbs' buttons sit, clear of everything that comes
    // at the runner. A jump that rises past the top of the view is followed (CameraFollow).
    Object& camera = w.createObject("Main Camera");
    camera.transform().localPosition = {0, 8.0f, -19.75f};
    camera.transform().setLocalEulerAngles({5.5f, 0, 0});
    auto& cam = camera.add<platform::Camera>();
    cam.fieldOfView = 60;
    cam.keepWidthBelowAspect = 4.0f / 3.0f;  // the runner and what comes at it stay in view
    cam.farClip = 200;

    auto& settings = platform::RenderSettings::of(w);
    settings.ambientColour = {0.55f, 0.55f, 0.6f, 1};

    Object& sun = w.createObject("sun");
    sun.transform().setLocalEulerAngles({50, -30, 0});
    sun.add<platform::Light>(platform::LightType::Directional).intensity = 0.7f;

    // The themes switch it on and off; it gives the ground its highlight.
    Object& point = w.createObject("pointlight");
    point.transform().localPosition = {-4, 9, -6};
    auto& light = point.add<platform::Light>(platform::LightType::Point);
    light.range = 45;
    light.intensity = 0.85f;

    // Far to near: the sky at the back, the background's skyline before it, the ground below.
    // The sky starts with the first sky texture; dune day keeps whatever sky it finds.
    // Each reaches past the edges of the widest view (21:9) and the tallest (4:3 keeps its width
    // and grows taller below it); the backdrop's picture carries twice its skyline's height of
    // sky above it, up past the top of the view, so the far sky stays behind it.
    Object& sky = surface(w, "sky", platform::Mesh::quad({220, 140}), run.SkyTexture1, false, {2, 1});
    sky.transform().localPosition = {0, 50, 46};

    Object& background =
        surface(w, "background1", platform::Mesh::quad({200, 102}), run.dunebackground, false, {2, 1});
    background.transform().localPosition = {0, 46, 32};

    // The ground covers most of the screen: lit per vertex on its cells, it looks as lit per
    // pixel does (a channel differs by 13 of 255 at most, 0.05 on average, in each theme) at the
    // cost of an unlit surface.
    Object& ground =
        surface(w, "ground", platform::Mesh::plane({200, 84}, groundCells), run.duneground, true, {10, 4.2f});
    ground.get<platform::MeshRenderer>()->sharedMaterial()->litPerVertex = true;
    ground.transform().localPosition = {0, -0.02f, 8};

    // A burst of sparkles in front of the camera at every change of theme.
    Object& transition = w.createObject("transitionParticles");
    transition.transform().localPosition = {0, 5, -8};
    auto& sparks = transition.add<platform::ParticleSystem>();
    scene::burst(sparks, 80, 3, {2, 7}, {0.15f, 0.4f}, {0.6f, 1.2f});
    sparks.colourOverLifeEnd = {1, 1, 1, 0};
    sparks.material()->mainTexture = tex("particles/sparkle");
    sparks.material()->renderMode = platform::RenderMode::Additive;
}

}  // namespace hoofbeat
