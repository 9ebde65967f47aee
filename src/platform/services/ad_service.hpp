// The rewarded-video ad service, local: it only has test videos. A shown video plays as an
// overlay over every screen canvas for a few real seconds with a skip control (or just runs its
// time when there is no screen canvas), then reports failed, skipped or finished. The result
// callback is handed to the game thread with World::post, so it runs in a later frame and never
// inside the call that started the video. Tests and the program's flags choose how videos end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/named.hpp"
#include "platform/core/service.hpp"

namespace platform {

class Component;
class Object;
class World;

// How a video closed: only Finished earns a reward.
enum class ShowResult { Failed, Skipped, Finished };
// As the command line and a recording spell them (--ad-outcome).
inline constexpr Named<ShowResult> showResultNames[] = {
    {ShowResult::Finished, "finished"}, {ShowResult::Skipped, "skipped"}, {ShowResult::Failed, "failed"}};
inline std::string_view toString(ShowResult result) { return textOf(showResultNames, result); }
// The result named by text (as toString spells it); nullopt for anything else.
inline std::optional<ShowResult> parseShowResult(std::string_view text) {
    return valueOf(showResultNames, text);
}

// How the local service behaves: chosen by tests and by the program's flags.
struct AdServiceConfig {
    // Whether the device supports ads at all; the game does not initialise an unsupported service.
    bool supported = true;
    // How a video ends when the player lets it run to its end: Finished, or Skipped as if the
    // player had closed it. Failed videos never start: the failure is told in the next frame.
    ShowResult outcome = ShowResult::Finished;
    // How long a test video runs, in real (unscaled) seconds: game time is often stopped while
    // one plays (after a run, in the pause menu).
    float videoSeconds = 3.0f;
};

// What the game hands over with a show: where the outcome goes.
struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class AdService : public Service {
public:
    // The placements the local service knows.
    static constexpr const char* rewardedVideo = "rewardedVideo";
    static constexpr const char* video = "video";

    explicit AdService(World& world, AdServiceConfig config = {});
    ~AdService() override;
    // Creates the service and adds it to the world; returns the service the world now owns.
    static AdService& install(World& world, AdServiceConfig config = {});

    bool isSupported() const { return config_.supported; }
    // Initialises with the app's game id; refused (with a warning) for an empty id or on an
    // unsupported device. The local service has test videos only, whatever testMode says.
    void initialize(std::string_view gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // A video can be shown now: initialised, a known placement, and no video already playing.
    bool isReady(std::string_view placement) const;
    // Plays the placement's video; its result goes to options.resultCallback in a later frame.
    // A placement that is not ready reports Failed (with a warning). A result posted for an owner
    // is dropped if the owner's scene is unloaded first.
    void show(std::string_view placement, ShowOptions options, const Component* owner = nullptr);

    // A video is playing, and which placement it is.
    bool showing() const { return showing_; }
    const std::string& placementShowing() const { return placement_; }
    // The skip control: closes the playing video at once as Skipped.
    void skip();
    // The overlay of the playing video (nullptr without a screen canvas or when none plays).
    Object* overlay() const { return showing_ ? overlay_ : nullptr; }

    void setOutcome(ShowResult outcome) { config_.outcome = outcome; }
    void setVideoSeconds(float seconds) { config_.videoSeconds = seconds; }
    // Videos started (shown to the player) since the service was made, and results told.
    int videosShown() const { return videosShown_; }
    int resultsTold() const { return resultsTold_; }

    void endOfFrame(World& world) override;
    void sceneUnloading(World& world) override;

private:
    void close(ShowResult result);
    void tell(ShowResult result, std::function<void(ShowResult)> callback, const Component* owner);
    void buildOverlay();
    void refreshOverlay();

    World& world_;
    AdServiceConfig config_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = true;

    bool showing_ = false;
    std::string placement_;
    double startedAt_ = 0;
    std::function<void(ShowResult)> callback_;
    const Component* owner_ = nullptr;
    int videosShown_ = 0;
    int resultsTold_ = 0;

    // The overlay lives in the loaded scene; rebuilt after a scene load.
    Object* overlay_ = nullptr;
    Object* progress_ = nullptr;
    Object* countdown_ = nullptr;
};

}  // namespace platform
