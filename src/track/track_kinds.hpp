// Every kind of object the spawners lay on the track, in one table. A row holds the kind's text
// (the tag of its pooled copies, and its name in the bot's hits, the run's JSON line and the
// reports), the template its copies are made from, what it is to the runner, and how many copies
// the pool holds. The scene registers the templates, the pool makes its copies, the contact
// rules, the bot and the reports read the roles and texts, all from here: a new kind is one row
// (and, for a coin or a pickup, its contact rule).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace hoofbeat {

// What a spawn tick may take from the pool; "empty" takes nothing.
enum class PoolKind {
    Empty,
    Gold,
    BadGold,
    Diamond,
    Health,
    Ghost,
    Lamp,
    Lamp2,
    Barrel,
    Cactus,
    Trunk,
    Floor,
    Ufo,
    Pumpkin,
    Shurikan
};

// What touching a kind does, in broad strokes; the contact rules hold the details.
enum class KindRole {
    Nothing,   // "empty": no object at all
    Obstacle,  // takes a life or ends the run, unless a power passes through or smashes it
    Coin,      // adds to the score or takes from it
    Pickup,    // gives points, lives, a power or the next wave
    Sight,     // travels past, touching nothing
    Tile,      // a floor tile: solid, it carries the floor spawner's items and the runner
};

struct TrackKind {
    PoolKind kind;
    std::string_view text;
    // The world's template of its copies, which are named after it plus "(Clone)"; "" for none.
    std::string_view templateName;
    KindRole role;
    // Once taken it goes back to its spawner and travels by its own mover, never riding a tile.
    bool travelsAlone;
    // Copies in the pool.
    int copies;
    // Its name where the balance report shows it to a person.
    std::string_view shown;
};

// One row per kind, in the order of the enumeration, which is also the order in which the pool
// makes its copies.
inline constexpr TrackKind trackKinds[] = {
    {PoolKind::Empty, "empty", "", KindRole::Nothing, false, 0, "empty"},
    {PoolKind::Gold, "gold", "coinprefab", KindRole::Coin, false, 19, "gold"},
    {PoolKind::BadGold, "badgold", "badcoinprefab", KindRole::Coin, false, 5, "badgold"},
    {PoolKind::Diamond, "diamond", "diamondprefab", KindRole::Pickup, false, 5, "diamond"},
    {PoolKind::Health, "health", "heartprefab", KindRole::Pickup, false, 1, "health"},
    {PoolKind::Ghost, "ghost", "ghostprefab", KindRole::Obstacle, true, 1, "ghost"},
    {PoolKind::Lamp, "lamp", "lampprefab", KindRole::Pickup, false, 1, "lamp"},
    {PoolKind::Lamp2, "lamp2", "lamp2prefab", KindRole::Pickup, false, 1, "lamp2"},
    {PoolKind::Barrel, "barrel", "barrelprefab", KindRole::Obstacle, false, 4, "barrel"},
    {PoolKind::Cactus, "cactus", "cactusprefab", KindRole::Obstacle, false, 4, "cactus"},
    {PoolKind::Trunk, "trunk", "trunkprefab", KindRole::Obstacle, false, 4, "trunk"},
    {PoolKind::Floor, "floor", "floor", KindRole::Tile, false, 9, "floor"},
    {PoolKind::Ufo, "ufo", "ufoprefab", KindRole::Sight, true, 1, "ufo"},
    {PoolKind::Pumpkin, "pumpkin", "pumpkinprefab", KindRole::Pickup, true, 1, "pumpkin"},
    {PoolKind::Shurikan, "shurikan", "shurikanprefab", KindRole::Obstacle, true, 2, "throwing star"},
};

constexpr const TrackKind& trackKind(PoolKind k) { return trackKinds[static_cast<int>(k)]; }
constexpr std::string_view text(PoolKind k) { return trackKind(k).text; }
constexpr KindRole roleOf(PoolKind k) { return trackKind(k).role; }

// The row with exactly this text, if any.
constexpr const TrackKind* trackKindByText(std::string_view text) {
    for (const TrackKind& row : trackKinds)
        if (row.text == text) return &row;
    return nullptr;
}
constexpr std::optional<PoolKind> kindByText(std::string_view text) {
    const TrackKind* row = trackKindByText(text);
    return row ? std::optional<PoolKind>(row->kind) : std::nullopt;
}

// The kind of a pooled copy by the copy's name (its template's plus "(Clone)"), if any.
inline constexpr std::string_view copySuffix = "(Clone)";
constexpr bool isCopyOf(std::string_view objectName, PoolKind k) {
    const std::string_view t = trackKind(k).templateName;
    return !t.empty() && objectName.size() == t.size() + copySuffix.size() && objectName.starts_with(t) &&
           objectName.ends_with(copySuffix);
}
constexpr const TrackKind* trackKindOfCopy(std::string_view objectName) {
    for (const TrackKind& row : trackKinds)
        if (isCopyOf(objectName, row.kind)) return &row;
    return nullptr;
}

// Whether a list names every kind of this role exactly once, and no kind of another role: for
// whoever keeps the kinds of one role in an order of its own.
template <std::size_t N>
constexpr bool namesEachOnce(const PoolKind (&list)[N], KindRole role) {
    for (const TrackKind& row : trackKinds) {
        int times = 0;
        for (PoolKind k : list) times += k == row.kind;
        if (times != (row.role == role ? 1 : 0)) return false;
    }
    return true;
}

namespace track_kinds_detail {
constexpr bool rowsInOrder() {
    int i = 0;
    for (const TrackKind& row : trackKinds)
        if (static_cast<int>(row.kind) != i++) return false;
    return i == static_cast<int>(PoolKind::Shurikan) + 1;
}
constexpr bool textsAndTemplatesDistinct() {
    for (const TrackKind& a : trackKinds)
        for (const TrackKind& b : trackKinds)
            if (&a != &b &&
                (a.text == b.text || (!a.templateName.empty() && a.templateName == b.templateName)))
                return false;
    return true;
}
constexpr int copiesInAll() {
    int n = 0;
    for (const TrackKind& row : trackKinds) n += row.copies;
    return n;
}
}  // namespace track_kinds_detail
static_assert(track_kinds_detail::rowsInOrder(), "one row per kind, in the enumeration's order");
static_assert(track_kinds_detail::textsAndTemplatesDistinct(), "a text or template names one kind");

}  // namespace hoofbeat
