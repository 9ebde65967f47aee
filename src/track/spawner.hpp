// A spawner puts track objects ahead of the runner on each spawn tick, taking them from the one
// object pool that all spawners share. The pool is made once per scene load; during a run objects
// are only switched on and off, moved and re-parented.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "track/track_kinds.hpp"

namespace hoofbeat {

using platform::Object;

class RunState;

class spawner : public platform::Component {
public:
    // Spawn ticks seen: 1 after set-up, one more per unpaused tick.
    int counter = 0;
    Object* maingame = nullptr;
    // 0: ground spawner; 1: floor spawner (lays a floor tile under each item).
    int level = 0;
    // This spawner makes the pool at its set-up; exactly one in the scene has it.
    bool popuplatePool = false;
    // Coins come in flocks that home in on the runner.
    bool goldrushmode = false;
    // A wave lamp is out on the track.
    static inline bool lamp2spawned = false;

    ~spawner() override;
    void start() override;

    // One spawn tick: decides what, if anything, to take from the pool.
    void Spawn();
    // Takes one object of this kind (Empty places nothing; Gold may place a row of coins).
    void GetFromPool(PoolKind kind);
    // The same by the kind's text, for callers that hold one. A text of no kind finds no object,
    // as a kind with none free: a floor spawner still lays its tile.
    void GetFromPool(std::string_view kind);
    // Puts a pooled object that is on the track back into the free list at this spawner. An
    // object that is not on the track (already returned in the same step, or never pooled) is
    // left as it is, so no object can ever be handed out twice.
    void ReturnToPool(Object* instance);

    // Read-only views of the pool, for the report and checks.
    static const std::vector<Object*>& freeList() { return PoolFree; }
    static const std::vector<Object*>& usedList() { return PoolUsed; }
    // Takes and returns since the pool was last made.
    static inline std::uint64_t takes = 0;
    static inline std::uint64_t returns = 0;

    static constexpr int poolSize = 58;
    static_assert(track_kinds_detail::copiesInAll() == poolSize);

    // The pool's class-wide lists and counts as they stand, and put back: for whoever plays
    // another world in between (a ghost's replay) and must leave this one's pool as it was.
    struct PoolState {
        std::vector<Object*> free, used;
        std::uint64_t takes = 0, returns = 0;
        bool lamp2spawned = false;
    };
    static PoolState savePool() { return {PoolFree, PoolUsed, takes, returns, lamp2spawned}; }
    static void restorePool(PoolState s) {
        PoolFree = std::move(s.free);
        PoolUsed = std::move(s.used);
        takes = s.takes;
        returns = s.returns;
        lamp2spawned = s.lamp2spawned;
    }

private:
    void populatePool();
    RunState* run() const;
    // A take of a kind, or (none) of a kind the pool holds no object of.
    void place(std::optional<PoolKind> kind);
    Object* firstFree(std::optional<PoolKind> kind, const std::vector<Object*>& skip = {}) const;
    void take(Object* o);
    void placeAt(Object& o, Object& anchor);
    // Whether a take of this kind on a floor spawner rides the tile laid for it (its mover off).
    bool ridesATile(std::optional<PoolKind> kind) const;

    bool cancelnextblocker = false;
    // All zero by declaration; taken and returned objects stand unrotated, so it is applied as
    // the identity rotation.
    platform::Quat resetrot{0, 0, 0, 0};
    static inline std::vector<Object*> PoolFree;
    static inline std::vector<Object*> PoolUsed;
    float lastfloorPosition = 0;
    bool ownsPool_ = false;
    // The run state on maingame, looked up once (see CachedGet).
    platform::CachedGet<RunState> runOf_;
};

}  // namespace hoofbeat
