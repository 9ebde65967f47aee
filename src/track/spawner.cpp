#include "track/spawner.hpp"

#include <algorithm>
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
    const int wave = g ? g->level : 1;
    const bool lampDue = g && g->lamp2ready;

    const int d = floorSpawner ? rnd.range(0, 3) : 0;
    const int upper = counter <= 50 ? 4 : (counter <= 100 ? 3 : 2);
    int r = rnd.range(1, upper);
    while (r == 1 && cancelnextblocker) r = rnd.range(1, 3);
    const bool blockerDue = r == 1;

    if (goldrushmode) {
        for (int i = 0; i < 6; ++i) GetFromPool(PoolKind::Gold);
        if (rnd.range(1, 3) == 1) GetFromPool(PoolKind::BadGold);
    } else if (d == 0 && blockerDue) {
        switch (rnd.range(1, 5)) {
            case 1:
                if (counter >= 2) GetFromPool(PoolKind::Barrel);
                break;
            case 2:
                if (counter >= 41) GetFromPool(PoolKind::Trunk);
                break;
            case 3:
                if (counter >= 81) GetFromPool(PoolKind::Cactus);
                break;
            default:
                if (g && g->backgroundname == Theme::Dark) {
                    GetFromPool(PoolKind::Ufo);
                } else if (rnd.range(1, 30) == 11 && wave >= 5) {
                    GetFromPool(PoolKind::Pumpkin);
                }
                break;
        }
        cancelnextblocker = true;
    } else {
        const int f = rnd.range(1, 21);
        const int gg = rnd.range(1, 3);
        std::optional<PoolKind> special;
        if (f == 11 && counter >= 11)
            special = PoolKind::BadGold;
        else if (f == 14 && counter >= 51 && !floorSpawner)
            special = PoolKind::Shurikan;
        else if (f == 15 && counter >= 76 && floorSpawner)
            special = PoolKind::Shurikan;
        else if (f == 19)
            special = PoolKind::Empty;
        else if (f == 20 && floorSpawner && gg == 1 && counter >= 101)
            special = PoolKind::Ghost;

        if (special) {
            GetFromPool(*special);
        } else if (lampDue) {
            if (floorSpawner) GetFromPool(PoolKind::Lamp2);
        } else {
            switch (f) {
                case 1:
                case 2:
                case 9:
                case 17:
                case 18:
                    GetFromPool(PoolKind::Gold);
                    break;
                case 3:
                case 4:
                case 5:
                case 6:
                case 7:
                    if (!floorSpawner) GetFromPool(PoolKind::Gold);
                    break;
                case 8:
                    if (floorSpawner) GetFromPool(PoolKind::Gold);
                    break;
                case 10:
                    if (counter >= 21 && wave >= 2 && floorSpawner) GetFromPool(PoolKind::Diamond);
                    break;
                case 12:
                    if (gg == 1 && counter >= 26 && wave >= 3) GetFromPool(PoolKind::Lamp);
                    break;
                case 16:
                    if (gg == 1 && counter >= 31 && !lampDue && wave >= 4) GetFromPool(PoolKind::Health);
                    break;
                default:
                    break;
            }
        }
        cancelnextblocker = false;
    }
    ++counter;
}

}  // namespace hoofbeat
