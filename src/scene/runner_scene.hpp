// The runner's body as the scene "main" makes it, shared with the small worlds of tests: where it
// stands, its collision box, and the mass and gravity that shape its jumps.
#pragma once

#include "platform/core/math.hpp"

namespace platform {
class Object;
}

namespace hoofbeat::runner_layout {

// The runner stays at this x while the track comes to it (from +x towards -x).
inline constexpr float x = -6.0f;
// Its picture (the frames are 4:3, hooves just above the bottom edge) is centred on the origin;
// the collision box sits lower, so that box and hooves both meet the ground (top at y = 0) when
// the origin stands at standY.
inline constexpr platform::Vec2 pictureSize{3.2f, 2.4f};
inline constexpr float standY = 1.05f;
inline constexpr platform::Vec3 bodySize{1.6f, 1.4f, 1.0f};
inline constexpr platform::Vec3 bodyCentre{0.0f, bodySize.y * 0.5f - standY, 0.0f};
// The first jump's push (2000 over one 0.02 s step) gives 40 / mass units a second upwards; with
// this mass and gravity that is 17.6 up, a flight of 1.0 s and an apex 4.4 above the start: well
// over the tallest blocker (a cactus, 2.6) and, head included, under the floating layer (6.2). A
// second jump at the top adds about 5.8 more, onto all but the highest row of tiles. The second
// and third pushes add to whatever speed the runner has, so quick taps throw it far higher (up to
// about 20 for two taps at once, 42 with the boost's third): the camera follows it up.
inline constexpr float mass = 2.27f;
inline constexpr platform::Vec3 gravity{0.0f, -35.2f, 0.0f};

}  // namespace hoofbeat::runner_layout

namespace hoofbeat {

// Gives the runner's object its body: the rigid body with the runner's mass, free only to move up
// and down, and its collision box. The scene and the tests' small worlds both build it this way.
void addRunnerBody(platform::Object& runner);

}  // namespace hoofbeat
