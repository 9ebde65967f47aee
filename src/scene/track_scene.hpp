// The track's content shared by the scene "main" and the small worlds of tests and benchmarks:
// the templates of the track objects and the layout numbers of the track.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/render/material.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

namespace track_layout {
// Spawners sit just beyond the right edge of the widest view (21:9); objects travel towards -x.
inline constexpr float spawnX = 32.0f;
inline constexpr float groundSpawnerY = 0.8f;
// The floating layer (floor tiles from here to 4 above, the floor spawner's ghosts and throwing
// stars at this height) lies wholly above a single jump from the ground: the lowest tile's
// underside (1 below its origin), the ghost's feet (0.8 below) and the star (0.5 below) all clear
// the runner's head at the top of that jump (5.8) with room to spare. So a ground blocker under
// any of them is jumped like any other, and the tiles are a double jump's reach.
inline constexpr float floorSpawnerY = 7.2f;
// Travel of every track object before the shared speed factor, in units per second.
inline constexpr float travelX = -10.0f;
// The nearer gate returns everything but floor tiles; the farther one the tiles. The gap exceeds
// the widest tile's half plus the farthest coin of a row, so a tile's riders are always back in
// the pool before the tile itself. Both lie beyond the left edge of the widest view.
inline constexpr float nearGateX = -31.0f;
inline constexpr float farGateX = -40.0f;
}  // namespace track_layout

// What the scene "main" gives the track objects on top of their bare form. The small worlds of
// tests and benchmarks leave it empty and get the bare objects.
struct TrackDressing {
    // Floor tiles carry the runner's landing (the floor contact).
    bool landing = false;
    // Every coin draws with this one material, which the dark power tints.
    platform::MaterialPtr coinMaterial;
    // The throwing star spins and the ghost pulses, and each plays its sound (these clips, or the
    // stand-ins when null) in a loop while it is on the track.
    bool decorated = false;
    platform::AudioClipPtr whirr;
    platform::AudioClipPtr wail;
};

// Registers the template of every kind of track object (see track/track_kinds.hpp) with the
// world: each template's whole recipe is in this one place.
void registerTrackTemplates(platform::World& world, const TrackDressing& dressing = {});

}  // namespace hoofbeat
