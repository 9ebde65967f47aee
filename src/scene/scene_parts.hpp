// The scene "main" is built in parts, grouped by what the player sees. Each part creates its
// objects and wires them into the run controller, which is created first of all.
#pragma once

namespace platform {
class World;
}

namespace hoofbeat {

class game;

// Camera, lights, the themed background, ground and sky.
void buildWorld(platform::World& world, game& run);
// The screen canvas: score, coins, hearts, intro texts, banner, panels, buttons.
void buildScreen(platform::World& world, game& run);
// Track templates (each whole: the landing on floor tiles, the shared coin material, the throwing
// star's and the ghost's spin, pulse and sounds), the spawners and their pool, the despawn gates,
// the ground plane.
void buildTrack(platform::World& world, game& run);
// The runner with its body, look, effects and sounds, and its buttons.
// The ghost of a recorded run beside the runner (shown only when one races this run); made
// after everything else, so that nothing of the run's order changes with it.
void buildGhost(platform::World& w, game& run);
void buildRunner(platform::World& world, game& run);
// The music director and the small decorations: scrolling world textures, the sky glow, the pause
// menu's drifting stars.
void buildDecor(platform::World& world, game& run);
// The menu: settings, store, restart and coin-bonus buttons, credits and game-services screens.
void buildMenu(platform::World& world, game& run);

}  // namespace hoofbeat
