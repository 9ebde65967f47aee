// A headless world with real physics, the run controller and the track's two spawners (the
// floor spawner makes the pool), built from the scene's own track templates. Set-ups have run
// when the constructor returns, so tests may script the random source from there on.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run/game.hpp"
#include "scene/track_scene.hpp"
#include "support/physics_world.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"

namespace testing_support {

class TrackWorld : public PhysicsTestWorld {
public:
    TrackWorld() {
        hoofbeat::registerTrackTemplates(*this);
        maingame = &createObject("maingame");
        run = &maingame->add<hoofbeat::game>();
        horse = &createObject("horse");
        horse->transform().localPosition = {-6, 1, 0};
        run->horse = horse;
        floorSpawner = &makeSpawner("floorspawner", 1, {hoofbeat::track_layout::spawnX, 4.5f, 0}, true);
        groundSpawner = &makeSpawner("groundspawner", 0, {hoofbeat::track_layout::spawnX, 0.8f, 0}, false);
        steps(1);
    }

    hoofbeat::spawner& makeSpawner(const std::string& name, int level, platform::Vec3 at, bool pool) {
        platform::Object& o = createObject(name);
        o.transform().localPosition = at;
        auto& s = o.add<hoofbeat::spawner>();
        s.maingame = maingame;
        s.level = level;
        s.popuplatePool = pool;
        return s;
    }

    static const std::vector<platform::Object*>& freeList() { return hoofbeat::spawner::freeList(); }
    static const std::vector<platform::Object*>& usedList() { return hoofbeat::spawner::usedList(); }

    // Tags of the objects in use, sorted.
    static std::vector<std::string> usedTags() {
        std::vector<std::string> tags;
        for (auto* o : usedList()) tags.push_back(o->tag());
        std::sort(tags.begin(), tags.end());
        return tags;
    }

    // Every pooled object in exactly one list, free ones off, used ones on; empty when whole.
    static std::string poolFault() {
        std::map<const platform::Object*, int> seen;
        for (auto* o : freeList()) {
            if (++seen[o] > 1) return o->name() + " twice";
            if (o->activeSelf()) return o->name() + " free but on";
        }
        for (auto* o : usedList()) {
            if (++seen[o] > 1) return o->name() + " twice";
            if (!o->activeSelf()) return o->name() + " in use but off";
        }
        if (seen.size() != hoofbeat::spawner::poolSize)
            return std::to_string(seen.size()) + " pooled objects";
        return {};
    }

    platform::Object* maingame = nullptr;
    hoofbeat::game* run = nullptr;
    platform::Object* horse = nullptr;
    hoofbeat::spawner* floorSpawner = nullptr;
    hoofbeat::spawner* groundSpawner = nullptr;
};

}  // namespace testing_support
