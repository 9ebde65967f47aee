#include "menu/social_screens.hpp"

#include <iterator>
#include <optional>
#include <string>

#include "common/colours.hpp"
#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/image.hpp"
#include "runner/achievements.hpp"
#include "runner/gpgs_ids.hpp"

namespace hoofbeat {

static std::string boardText(const platform::GameServices& client);

namespace {
constexpr platform::Colour unlockedMark{0.2f, 0.62f, 0.3f, 1};
constexpr platform::Colour lockedMark{0.18f, 0.2f, 0.28f, 1};
constexpr platform::Colour lockedTitle{0.62f, 0.64f, 0.7f, 1};
constexpr platform::Colour lockedRule{0.72f, 0.68f, 0.5f, 1};
}  // namespace

std::span<const SceneRef<SocialScreens>> SocialScreens::sceneRefs() {
    static constexpr SceneRef<SocialScreens> rows[] = {
        {"leaderboardPanel", &SocialScreens::leaderboardPanel},
        {"leaderboardPanel/lines", &SocialScreens::leaderboardText},
        {"achievementsPanel", &SocialScreens::achievementsPanel},
        {"achievementsPanel/pagecaption", &SocialScreens::achievementsCaption}};
    return rows;
}

void SocialScreens::start() {
    if (auto* client = world().service<platform::GameServices>()) {
        // Requests made before this scene are not this scene's to answer.
        leaderboardsSeen_ = client->leaderboardScreensShown();
        achievementsSeen_ = client->achievementsScreensShown();
    }
    closeScreens();
}

void SocialScreens::update() {
    auto* client = world().service<platform::GameServices>();
    if (!client) return;
    if (client->leaderboardScreensShown() != leaderboardsSeen_) {
        leaderboardsSeen_ = client->leaderboardScreensShown();
        openLeaderboard();
    }
    // The server's board drawn again when an answer changes it while the screen shows.
    if (client->online() && client->boardVersion() != boardSeen_ && leaderboardPanel &&
        leaderboardPanel->activeSelf()) {
        boardSeen_ = client->boardVersion();
        look::setText(leaderboardText, boardText(*client));
    }
    if (client->achievementsScreensShown() != achievementsSeen_) {
        achievementsSeen_ = client->achievementsScreensShown();
        openAchievements();
    }
}

// The server's board as lines: its top rows, then the player's rank and the rows around it.
static std::string boardText(const platform::GameServices& client) {
    const platform::GameServices::Board& b = client.board();
    const std::optional<platform::OnlineAccount> me = client.account();
    std::string text;
    if (b.offline) text += "OFFLINE" + std::string(b.loaded ? ": THE LAST BOARD" : "") + "\n";
    if (!b.loaded) return text.empty() ? "LOADING..." : text;
    const auto line = [&](const platform::GameServices::BoardRow& r) {
        const bool you = me && r.player == me->player;
        text +=
            std::to_string(r.rank) + ".   " + (you ? "YOU" : r.name) + "   " + std::to_string(r.score) + "\n";
    };
    for (const auto& r : b.top) line(r);
    if (b.top.empty()) text += "NO SCORE YET\n";
    if (b.rank > static_cast<int>(b.top.size())) {
        text += "...\n";
        for (const auto& r : b.around) line(r);
    }
    return text;
}

void SocialScreens::openLeaderboard() {
    closeScreens();
    auto* client = world().service<platform::GameServices>();
    if (client && client->online()) {
        boardSeen_ = client->boardVersion();
        look::setText(leaderboardText, boardText(*client));
        look::setActive(leaderboardPanel, true);
        return;
    }
    const auto best = client ? client->bestScore(GPGSIds::leaderboard_topscore) : std::nullopt;
    // The local profile holds one player: the board is that player's best.
    look::setText(leaderboardText, best ? "1.   YOU   " + std::to_string(*best) : "NO SCORE YET");
    look::setActive(leaderboardPanel, true);
}

namespace {

// Each achievement as a player reads it: its title, what earns it (the rule as the game checks
// it), and the page it is shown on with others of its kind. The identifiers stay the service's.
struct Shown {
    const char* id;
    const char* title;
    const char* rule;
};

constexpr Shown shown[] = {
    {GPGSIds::achievement_money_grows_on_spirit_trees, "MONEY GROWS ON SPIRIT TREES", "SCORE 100 IN ONE RUN"},
    {GPGSIds::achievement_money_money_money, "MONEY MONEY MONEY", "SCORE 300 IN ONE RUN"},
    {GPGSIds::achievement_young_blood, "YOUNG BLOOD", "SCORE 500 IN ONE RUN"},
    {GPGSIds::achievement_youll_probably_get_fired_from_work, "YOU'LL PROBABLY GET FIRED FROM WORK",
     "SCORE 800 IN ONE RUN"},
    {GPGSIds::achievement_dont_drive_while_playing_this_award, "DON'T DRIVE WHILE PLAYING THIS AWARD",
     "SCORE 1000 IN ONE RUN"},
    {GPGSIds::achievement_mobile_master_race_award, "MOBILE MASTER RACE AWARD", "SCORE 10000 IN ONE RUN"},
    {GPGSIds::achievement_starving_artist, "STARVING ARTIST", "NO POINTS IN A RUN, NO NEW BEST"},
    {GPGSIds::achievement_pumpkin_pie, "PUMPKIN PIE", "TAKE THE PUMPKIN"},
    {GPGSIds::achievement_lepricon_gold, "LEPRECHAUN GOLD", "1000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_you_deserve_a_snack, "YOU DESERVE A SNACK",
     "5000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_gold_plate, "GOLD PLATE", "10000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_business_class_soul, "BUSINESS CLASS SOUL",
     "20000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_bank_man, "BANK MAN", "30000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_zorbax_level, "ZORBAX LEVEL", "50000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_quimbly_pimpin, "QUIMBLY PIMPIN'", "100000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_scroodge_award, "SCROOGE AWARD", "1000000 COINS AS A RUN ENDS, NO NEW BEST"},
    {GPGSIds::achievement_wave_man, "WAVE MAN", "REACH WAVE 5"},
    {GPGSIds::achievement_spirit_runner, "SPIRIT RUNNER", "REACH WAVE 10"},
    {GPGSIds::achievement_wave_musician, "WAVE MUSICIAN", "REACH WAVE 20"},
    {GPGSIds::achievement_zombie_apocalypse_survivor, "ZOMBIE APOCALYPSE SURVIVOR", "REACH WAVE 50"},
    {GPGSIds::achievement_buffer_overflow, "BUFFER OVERFLOW", "REACH WAVE 100"},
    {GPGSIds::achievement_coin_doubler, "COIN DOUBLER", "DOUBLE A RUN'S COINS WITH A VIDEO"},
    {GPGSIds::achievement_one_punch_man, "ONE PUNCH MAN", "BUY ALL THREE BOOSTS FOR ONE RUN"},
};

// The pages: where each begins in the list above, and what its achievements are for.
struct Page {
    int first, count;
    const char* kind;
};
constexpr Page pages[] = {{0, 8, "SCORES"}, {8, 8, "COINS"}, {16, 7, "WAVES AND MORE"}};

const Shown* find(const char* id) {
    if (!id) return nullptr;
    for (const Shown& s : shown)
        if (std::string_view(s.id) == id) return &s;
    return nullptr;
}

}  // namespace

std::string SocialScreens::achievementTitle(const char* id) {
    const Shown* s = find(id);
    return s ? s->title : "";
}

std::string SocialScreens::achievementRule(const char* id) {
    const Shown* s = find(id);
    return s ? s->rule : "";
}

int SocialScreens::pageCount() { return static_cast<int>(std::size(pages)); }

void SocialScreens::openAchievements() {
    closeScreens();
    page_ = 0;
    showPage();
    look::setActive(achievementsPanel, true);
}

void SocialScreens::turnPage(int by) {
    page_ = ((page_ + by) % pageCount() + pageCount()) % pageCount();
    showPage();
}

void SocialScreens::showPage() {
    if (!achievementsPanel) return;
    auto* client = world().service<platform::GameServices>();
    int unlocked = 0;
    for (const AchievementRow& row : achievementRows())
        if (client && client->unlocked(row.id)) ++unlocked;
    const Page& p = pages[page_];
    look::setText(achievementsCaption, std::string(p.kind) + "   " + std::to_string(page_ + 1) + " OF " +
                                           std::to_string(pageCount()) + "   " + std::to_string(unlocked) +
                                           " OF " + std::to_string(std::size(shown)) + " UNLOCKED");
    Object* list = achievementsPanel->findChild("panel");
    for (int i = 0; i < rowsPerPage; ++i) {
        const std::string name = "row" + std::to_string(i + 1);
        Object* row = list ? list->findChild(name) : nullptr;
        if (!row) continue;
        const bool used = i < p.count;
        look::setActive(row, used);
        if (!used) continue;
        const Shown& s = shown[p.first + i];
        const bool done = client && client->unlocked(s.id);
        look::setActive(row->findChild("tick"), done);
        if (Object* mark = row->findChild("mark"))
            if (auto* look = mark->get<platform::Image>()) look->colour = done ? unlockedMark : lockedMark;
        look::setText(row->findChild("title"), s.title);
        look::setTextColour(row->findChild("title"), done ? platform::colours::white : lockedTitle);
        look::setText(row->findChild("rule"), s.rule);
        look::setTextColour(row->findChild("rule"), done ? colours::yellow : lockedRule);
    }
}

void SocialScreens::closeScreens() {
    look::setActive(leaderboardPanel, false);
    look::setActive(achievementsPanel, false);
}

}  // namespace hoofbeat
