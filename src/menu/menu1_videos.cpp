// The two video placements: the rewarded video after a run pays the run's coins a second time,
// and one restart in three shows a video before the scene loads again.
#include <string>

#include "common/coins.hpp"
#include "common/game_state.hpp"
#include "common/look.hpp"
#include "common/saturating.hpp"
#include "common/sound.hpp"
#include "menu/menu1.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/achievements.hpp"

namespace hoofbeat {

namespace {

constexpr float coinVolume = 0.5f;

}  // namespace

void menu1::watchAd() {
    platform::World& w = world();
    w.log().info("watchAd");
    platform::ShowOptions options;
    options.resultCallback = [this](platform::ShowResult r) { HandleShowResult(r); };
    auto* ads = w.service<platform::AdService>();
    if (!ads || !ads->isReady(platform::AdService::rewardedVideo)) {
        w.log().info("NOT Ready");
        return;
    }
    w.log().info("Ready");
    ads->show(platform::AdService::rewardedVideo, std::move(options), this);
}

void menu1::HandleShowResult(platform::ShowResult result) {
    platform::Log& log = world().log();
    log.info("HandleShowResult");
    switch (result) {
        case platform::ShowResult::Failed:
            log.error("Video failed to show.");
            return;
        case platform::ShowResult::Skipped:
            log.warning("Video was skipped.");
            return;
        case platform::ShowResult::Finished:
            log.info("Video completed. User rewarded credits.");
            doCoinMagic();
            return;
    }
}

void menu1::doCoinMagic() {
    platform::World& w = world();
    score* shown = scoreIn ? scoreIn->get<score>() : nullptr;
    const int runScore = shown ? shown->currentscore : 0;

    const game* g = run();
    bankCoins(w.store(), g ? g->coinsbox : nullptr, runScore);

    // The doubled score stops at the largest 32-bit value rather than wrap.
    const int doubled = saturate(static_cast<long long>(runScore) * 2);
    if (shown) shown->currentscore = doubled;
    look::setText(scoreOut, std::to_string(doubled));
    look::setTextColour(scoreOut, bonusColour);

    look::setActive(doublecoinsButton, false);
    look::setActive(bonusCoinsScore, true);
    look::setText(bonusCoinsScore, std::to_string(gamestate::allcoins));

    sound::oneShot(w, coinSplah, camera, coinVolume);
    // Signed in and "achv22" still 0: reported once, then the key is saved.
    evaluateCoinDoublerAchievement(w);
}

void menu1::watchAd2() {
    platform::World& w = world();
    w.log().info("watchAd2");
    platform::ShowOptions options;
    options.resultCallback = [this](platform::ShowResult r) { HandleShowResult2(r); };
    const int draw = w.random().range(1, 4);
    auto* ads = w.service<platform::AdService>();
    const bool ready = ads && ads->isReady(platform::AdService::video);
    if (draw != 1 || !ready) {
        LoadLevel1Button();
        return;
    }
    w.log().info("Ready");
    ads->show(platform::AdService::video, std::move(options), this);
}

void menu1::HandleShowResult2(platform::ShowResult) {
    world().log().info("HandleShowResult");
    LoadLevel1Button();
}

}  // namespace hoofbeat
