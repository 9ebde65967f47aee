// The menu: the music and sound toggles, credits, rate-us, quit and restart; the run-boost store;
// the rewarded video that pays a run's coins twice and the occasional video on restart; and the
// game-services sign-in with its leaderboard and achievements screens. One per scene "main".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/scene_refs.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/services/ad_service.hpp"

namespace hoofbeat {

using platform::Object;

class game;
class SocialScreens;

class menu1 : public platform::Component {
public:
    // --- scene references, all set by the scene ------------------------------------------
    // Store and bonus sounds play at its position; its audio source is the music.
    Object* camera = nullptr;
    Object* maingame = nullptr;
    // The run's score display (a `score` component) and the label showing the doubled value.
    Object* scoreIn = nullptr;
    Object* scoreOut = nullptr;
    Object* doublecoinsButton = nullptr;
    Object* bonusCoinsScore = nullptr;
    Object* creditPanel = nullptr;
    Object* toggleMusicObj = nullptr;
    Object* toggleSFXObj = nullptr;
    Object* lifeCheckSprite = nullptr;
    Object* lifeParticle = nullptr;
    Object* lifeObject = nullptr;
    Object* lifeObjectRef = nullptr;
    Object* chakraCheckSprite = nullptr;
    Object* chakraParticle = nullptr;
    Object* tapCheckSprite = nullptr;
    Object* tapParticle = nullptr;
    Object* coinsParticle = nullptr;
    Object* storeMessage = nullptr;
    Object* powerupStar = nullptr;
    platform::AudioClipPtr coinSplah;
    Object* loginToggle = nullptr;
    // The intro's menu (settings and store): offered until the first tap, hidden while paused.
    Object* intromenu = nullptr;
    // The object references above, each with the scene object it points at (see SceneRef).
    static std::span<const SceneRef<menu1>> sceneRefs();

    // The store message's colours as the scene set them, taken at creation.
    platform::Colour backupmessageboxcolor = platform::colours::white;
    platform::Colour backupmessageoutlinecolor = platform::colours::black;

    int lifecost = 300;
    int chakracost = 600;
    int tapcost = 900;

    // The ad service's game id for this app, and the one in use (copied at set-up).
    std::string gameIdAndroid;
    std::string gameId;
    bool enableTestMode = true;
    // The app's own package, for the app store's page that rate-us opens.
    std::string packageId;

    // --- hooks ------------------------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;

    // --- main menu and settings (menu1.cpp) ---------------------------------------------------
    void LoadLevel1Button();
    void rateUs();
    void QuitMe();
    void openCreditPanel();
    void closeCreditPanel();
    void toggleMusic();
    void toggleSFX();
    // The rate-us link for a package: "market://details?id=<package>".
    static std::string rateUsLink(const std::string& package);

    // --- run boosts store (menu1_store.cpp) ---------------------------------------------------
    void lifeButton();
    void chakraButton();
    void tapButton();
    void hideMessage(float delay);
    static constexpr std::string_view hideMessageRoutine = "hideMessage";
    static constexpr float hideMessageDelay = 1.0f;
    static constexpr float messageFadeTime = 0.3f;

    // --- rewarded videos and the coin bonus (menu1_videos.cpp) --------------------------------
    void watchAd();
    void doCoinMagic();
    void watchAd2();
    // The bonus's text colour: (106, 216, 147, 255) as 8-bit values.
    static constexpr platform::Colour bonusColour{106.0f / 255.0f, 216.0f / 255.0f, 147.0f / 255.0f, 1.0f};

    // --- game services (menu1_social.cpp) -----------------------------------------------------
    void SocialLogin0();
    void SocialLogin();
    void showLeaderboards();
    void showAchievements();

private:
    game* run() const;
    void checkAll3Powerups();
    void showStoreMessage();
    void HandleShowResult(platform::ShowResult result);
    void HandleShowResult2(platform::ShowResult result);
    void signedInCallback(bool success);

    struct Item;
    void buy(const Item& item);

    // The match had started at the last frame: the intro's panels close once, as it starts.
    bool matchWasOn_ = false;
    // The run controller on maingame and the screens beside this menu, looked up once.
    platform::CachedGet<game> runOf_;
    platform::CachedGet<SocialScreens> screensOf_;
};

}  // namespace hoofbeat
