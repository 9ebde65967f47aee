// A small world around one run controller: a scene "run" whose `game` component is wired to
// labels, panels, theme objects and spawners named after its fields, with the input and screen
// services the controller reads. Reloading the scene starts a new run in the same process.
#pragma once

#include <string_view>

#include "platform/input/input.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "support/test_world.hpp"

namespace testing_support {

class RunWorld : public TestWorld {
public:
    explicit RunWorld(std::uint64_t seed = 1);

    // Loads the scene "run" (again) and runs its first frame, so every set-up has run.
    void load();

    hoofbeat::game& controller() const;
    hoofbeat::score& scoreDisplay() const;
    platform::Input& input() const { return *input_; }
    // The scene object with this name; fails the test when there is none.
    platform::Object& obj(std::string_view name) const;

    // Spawn passes so far: each pass calls Spawn on every spawner once.
    int spawnPasses() const;
    // Whether the object is active in the hierarchy.
    bool shown(std::string_view name) const;

    // The theme textures, named after their fields.
    platform::TexturePtr texture(std::string_view name) const;

private:
    platform::Input* input_ = nullptr;
};

}  // namespace testing_support
