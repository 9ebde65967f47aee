#include "track/spawner.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

#include "common/colours.hpp"
#include "common/game_state.hpp"
#include "common/run_state.hpp"
#include "common/sound.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "track/mover.hpp"

namespace hoofbeat {

namespace {

bool contains(const std::vector<Object*>& list, const Object* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

void removeFirst(std::vector<Object*>& list, const Object* o) {
    auto it = std::find(list.begin(), list.end(), o);
    if (it != list.end()) list.erase(it);
}

void setMoverEnabled(Object& o, bool on) {
    if (auto* m = o.get<mover>()) m->setEnabled(on);
}

void playOwnSound(Object& o) { sound::play(o.getInChildren<platform::AudioSource>(true)); }

// --- what a spawn tick takes -------------------------------------------------------------------
// A tick that is not a gold rush's is a blocker tick or an item tick. A blocker tick draws a face
// from 1 to 4; an item tick a face from 1 to 20, then a second draw from 1 to 2. The face picks
// a row of the tick's table (the first of that face whose theme test holds), and the row's kind
// is taken when the rest of its conditions hold; a face with no row takes nothing. An item row
// either comes before the wave lamp (taken even while the lamp is due) or waits for it: while
// the lamp is due, the floor spawner lays the lamp instead and the ground spawner nothing.

enum class Where { Either, Ground, Floor };
enum class InTheDark { Either, Only, Never };
constexpr int anyCount = std::numeric_limits<int>::min();

// The faces of a row, as bits 1 to 20 of a mask.
constexpr std::uint32_t faces(std::initializer_list<int> list) {
    std::uint32_t mask = 0;
    for (int f : list) mask |= 1u << f;
    return mask;
}

struct SpawnRow {
    std::uint32_t faces;
    PoolKind kind;
    int fromTick = anyCount;  // the spawner's counter at least this
    int fromWave = anyCount;
    Where where = Where::Either;
    InTheDark dark = InTheDark::Either;
    bool secondDrawOne = false;  // an item tick's second draw came up 1
    // A draw of the row's own, from 1 to luckBelow - 1, made once the row is picked and before
    // its other conditions are looked at; the row holds only when it comes up luckyFace.
    int luckBelow = 0;
    int luckyFace = 0;
    bool beforeLamp = false;
};

constexpr SpawnRow blockerRows[] = {
    {.faces = faces({1}), .kind = PoolKind::Barrel, .fromTick = 2},
    {.faces = faces({2}), .kind = PoolKind::Trunk, .fromTick = 41},
    {.faces = faces({3}), .kind = PoolKind::Cactus, .fromTick = 81},
    {.faces = faces({4}), .kind = PoolKind::Ufo, .dark = InTheDark::Only},
    // Out of the dark, the fourth face makes a draw of its own: one in 29 lays the pumpkin.
    {.faces = faces({4}),
     .kind = PoolKind::Pumpkin,
     .fromWave = 5,
     .dark = InTheDark::Never,
     .luckBelow = 30,
     .luckyFace = 11},
};

constexpr SpawnRow itemRows[] = {
    // Before the wave lamp.
    {.faces = faces({11}), .kind = PoolKind::BadGold, .fromTick = 11, .beforeLamp = true},
    {.faces = faces({14}),
     .kind = PoolKind::Shurikan,
     .fromTick = 51,
     .where = Where::Ground,
     .beforeLamp = true},
    {.faces = faces({15}),
     .kind = PoolKind::Shurikan,
     .fromTick = 76,
     .where = Where::Floor,
     .beforeLamp = true},
    {.faces = faces({19}), .kind = PoolKind::Empty, .beforeLamp = true},
    {.faces = faces({20}),
     .kind = PoolKind::Ghost,
     .fromTick = 101,
     .where = Where::Floor,
     .secondDrawOne = true,
     .beforeLamp = true},
    // Only while the wave lamp is not due.
    {.faces = faces({1, 2, 9, 17, 18}), .kind = PoolKind::Gold},
    {.faces = faces({3, 4, 5, 6, 7}), .kind = PoolKind::Gold, .where = Where::Ground},
    {.faces = faces({8}), .kind = PoolKind::Gold, .where = Where::Floor},
    {.faces = faces({10}), .kind = PoolKind::Diamond, .fromTick = 21, .fromWave = 2, .where = Where::Floor},
    {.faces = faces({12}), .kind = PoolKind::Lamp, .fromTick = 26, .fromWave = 3, .secondDrawOne = true},
    {.faces = faces({16}), .kind = PoolKind::Health, .fromTick = 31, .fromWave = 4, .secondDrawOne = true},
};

// Two rows of one face would make the first one's failing conditions hide the second, unless
// their theme tests leave no theme to both.
template <std::size_t N>
constexpr bool oneRowAFace(const SpawnRow (&rows)[N]) {
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b) {
            const bool apart = rows[a].dark != InTheDark::Either && rows[b].dark != InTheDark::Either &&
                               rows[a].dark != rows[b].dark;
            if ((rows[a].faces & rows[b].faces) && !apart) return false;
        }
    return true;
}
static_assert(oneRowAFace(blockerRows) && oneRowAFace(itemRows));

// What a tick's rows are tested against.
struct Tick {
    int counter;
    int wave;
    bool floorSpawner;
    bool dark;
    bool secondDrawOne = false;
};

template <std::size_t N>
const SpawnRow* rowOf(const SpawnRow (&rows)[N], int face, bool dark) {
    for (const SpawnRow& row : rows)
        if ((row.faces >> face & 1u) &&
            (row.dark == InTheDark::Either || (row.dark == InTheDark::Only) == dark))
            return &row;
    return nullptr;
}

bool holds(const SpawnRow& row, const Tick& t, platform::Random& rnd) {
    if (row.luckBelow && rnd.range(1, row.luckBelow) != row.luckyFace) return false;
    return t.counter >= row.fromTick && t.wave >= row.fromWave &&
           (row.where == Where::Either || (row.where == Where::Floor) == t.floorSpawner) &&
           (!row.secondDrawOne || t.secondDrawOne);
}

}  // namespace

spawner::~spawner() {
    // The lists outlive the scene; the objects do not. Forget them with the scene that held them
    // rather than keep pointers to destroyed objects until the next scene makes its pool.
    if (ownsPool_) {
        PoolFree.clear();
        PoolUsed.clear();
    }
}

RunState* spawner::run() const { return runOf_(maingame); }

void spawner::start() {
    counter = 1;
    cancelnextblocker = false;
    populatePool();
    goldrushmode = false;
    lamp2spawned = false;
}

void spawner::populatePool() {
    if (!popuplatePool) return;
    PoolFree = {};
    PoolUsed = {};
    PoolFree.reserve(poolSize);
    PoolUsed.reserve(poolSize);
    takes = 0;
    returns = 0;
    ownsPool_ = true;
    Object& self = object();
    const platform::Vec3 here = self.transform().position();
    for (const TrackKind& k : trackKinds) {
        for (int i = 0; i < k.copies; ++i) {
            Object& copy = world().instantiate(k.templateName);
            copy.transform().setPosition(here);
            copy.setParent(&self, true);
            copy.transform().setRotation(platform::Quat(1, 0, 0, 0));
            copy.setActive(false);
            copy.setTag(std::string(k.text));
            PoolFree.push_back(&copy);
        }
    }
}

bool spawner::ridesATile(std::optional<PoolKind> kind) const {
    // These go back to the spawner and travel by their own mover.
    const bool traveller =
        (kind && trackKind(*kind).travelsAlone) || (kind == PoolKind::Gold && goldrushmode);
    return !traveller;
}

Object* spawner::firstFree(std::optional<PoolKind> kind, const std::vector<Object*>& skip) const {
    if (!kind) return nullptr;
    const std::string_view tag = text(*kind);
    for (Object* o : PoolFree)
        if (o->tag() == tag && !contains(skip, o)) return o;
    return nullptr;
}

void spawner::take(Object* o) {
    removeFirst(PoolFree, o);
    PoolUsed.push_back(o);
    ++takes;
}

// The item copies the anchor's position as it is now, so a tile must have its final height before
// anything is placed on it.
void spawner::placeAt(Object& o, Object& anchor) {
    o.transform().setPosition(anchor.transform().position());
    o.setParent(&anchor, true);
    o.transform().setRotation(platform::Quat(1, 0, 0, 0));
}

void spawner::GetFromPool(PoolKind kind) { place(kind); }

void spawner::GetFromPool(std::string_view kind) { place(kindByText(kind)); }

void spawner::place(std::optional<PoolKind> type) {
    if (type == PoolKind::Empty) return;
    RunState* g = run();
    platform::Random& rnd = world().random();
    Object& self = object();
    Object* anchor = &self;

    if (level == 1) {
        if (type == PoolKind::Lamp2 && lamp2spawned) return;
        if (Object* tile = firstFree(PoolKind::Floor)) {
            placeAt(*tile, self);
            tile->setActive(true);
            platform::Vec3 p = tile->transform().position();
            float height;
            if (g && g->lamp2ready && g->level <= 3) {
                height = std::clamp(lastfloorPosition - 1.0f, 7.3f, 9.0f);
            } else {
                height = p.y + static_cast<float>(rnd.range(0, 5));
            }
            tile->transform().setPosition({p.x, height, p.z});
            lastfloorPosition = height;
            tile->transform().localScale = {rnd.range(0.4f, 0.6f), 1.0f, 1.0f};
            take(tile);
            anchor = tile;
        } else if (ridesATile(type)) {
            // Placed at the spawner with its mover off, the item would stand there for the rest
            // of the run, out of the pool (a wave lamp so lost would hold back every later
            // wave): with no tile to ride, this take places nothing, as for a kind with no free
            // object.
            return;
        }
    }

    if (type == PoolKind::Gold && !goldrushmode) {
        const int c = rnd.range(1, 4);
        const int h = (3 * c - 3) / 2;
        std::vector<Object*> row;
        row.reserve(3);
        for (int i = 0; i < c; ++i) {
            Object* coin = firstFree(PoolKind::Gold, row);
            if (!coin) continue;
            placeAt(*coin, *anchor);
            setMoverEnabled(*coin, level == 0);
            coin->setActive(true);
            row.push_back(coin);
            coin->transform().translate({static_cast<float>(3 * i - h), 0, 0}, platform::Space::World);
        }
        for (Object* coin : row) take(coin);
        return;
    }

    Object* o = firstFree(type);
    if (!o) return;
    placeAt(*o, *anchor);
    setMoverEnabled(*o, level == 0);
    o->setActive(true);
    take(o);

    const platform::Vec3 here = self.transform().position();
    auto backToSpawner = [&] {
        setMoverEnabled(*o, true);
        o->transform().setPosition(here);
        o->setParent(&self, true);
    };
    if (goldrushmode && type == PoolKind::Gold) {
        o->transform().setPosition(here);
        o->setParent(&self, true);
        if (auto* m = o->get<mover>()) {
            m->homeinmode = true;
            m->target = g ? g->horse : nullptr;
        }
        const int dy = rnd.range(0, 10);
        const int dx = rnd.range(-5, 5);
        const platform::Vec3 p = o->transform().position();
        o->transform().setPosition({p.x + dx, p.y + dy, p.z});
        setMoverEnabled(*o, true);
    }
    if (type == PoolKind::Lamp2 && level == 1) lamp2spawned = true;
    if (type == PoolKind::Shurikan) {
        playOwnSound(*o);
        if (g) g->PushMessage("DANGER !!", colours::dangerRed);
    }
    if (type == PoolKind::Ghost) playOwnSound(*o);
    if (trackKind(*type).travelsAlone) backToSpawner();
}

void spawner::ReturnToPool(Object* instance) {
    // Two returns of one object can come in one physics step (its volume reaching a gate while
    // the runner touches it). Only an object on the track goes back, so the free list never
    // holds an object twice and no object is handed out twice.
    if (!instance || !contains(PoolUsed, instance)) return;
    instance->setActive(false);
    Object& self = object();
    instance->transform().setPosition(self.transform().position());
    instance->setParent(&self, true);
    instance->transform().setRotation(platform::Quat(1, 0, 0, 0));
    if (auto* m = instance->get<mover>()) m->homeinmode = false;
    if (instance->tag() == text(PoolKind::Lamp2)) lamp2spawned = false;
    PoolFree.push_back(instance);
    removeFirst(PoolUsed, instance);
    ++returns;
}

void spawner::Spawn() {
    if (gamestate::paused) return;
    RunState* g = run();
    platform::Random& rnd = world().random();
    const bool floorSpawner = level == 1;
    const bool lampDue = g && g->lamp2ready;
    Tick tick{counter, g ? g->level : 1, floorSpawner, g && g->backgroundname == Theme::Dark};

    const int d = floorSpawner ? rnd.range(0, 3) : 0;
    const int upper = counter <= 50 ? 4 : (counter <= 100 ? 3 : 2);
    int r = rnd.range(1, upper);
    while (r == 1 && cancelnextblocker) r = rnd.range(1, 3);
    const bool blockerDue = r == 1;

    if (goldrushmode) {
        for (int i = 0; i < 6; ++i) GetFromPool(PoolKind::Gold);
        if (rnd.range(1, 3) == 1) GetFromPool(PoolKind::BadGold);
    } else if (d == 0 && blockerDue) {
        const SpawnRow* row = rowOf(blockerRows, rnd.range(1, 5), tick.dark);
        if (row && holds(*row, tick, rnd)) GetFromPool(row->kind);
        cancelnextblocker = true;
    } else {
        const int face = rnd.range(1, 21);
        tick.secondDrawOne = rnd.range(1, 3) == 1;
        const SpawnRow* row = rowOf(itemRows, face, tick.dark);
        if (row && row->beforeLamp && holds(*row, tick, rnd)) {
            GetFromPool(row->kind);
        } else if (lampDue) {
            if (floorSpawner) GetFromPool(PoolKind::Lamp2);
        } else if (row && !row->beforeLamp && holds(*row, tick, rnd)) {
            GetFromPool(row->kind);
        }
        cancelnextblocker = false;
    }
    ++counter;
}

}  // namespace hoofbeat
