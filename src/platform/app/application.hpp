// The application as the game sees it: quit, load a scene, open a link, the platform it runs on,
// keeping the screen awake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Log;

enum class PlatformIdentity { Desktop, Android, IPhone };

// What the application asks of the world that owns it; given as calls so that this layer needs
// nothing of the world's.
struct ApplicationHost {
    std::function<void(std::string_view scene, std::optional<std::uint64_t> runSeed)> loadScene;
    std::function<void(int fps)> setTargetFrameRate;
};

class Application {
public:
    Application(Log& log, ApplicationHost host) : log_(log), host_(std::move(host)) {}

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Where the program cannot end by itself (a page in a browser), the platform takes the
    // request back once it has told the player, and the game goes on.
    void withdrawQuit() { quitRequested_ = false; }

    // Loads the scene at the start of the next frame. The load starts a run from the seed given,
    // or from the next seed of the launch's own (see World::loadScene).
    void loadScene(std::string_view name, std::optional<std::uint64_t> runSeed = std::nullopt);

    // Today's date in UTC as a whole number, 20270104 for the 4th of January 2027: the day whose
    // track the daily run plays. The program sets it at launch (a replay sets the recorded day);
    // 0 when nobody has.
    int today() const { return today_; }
    void setToday(int day) { today_ = day; }

    // Opens a link with the platform's opener. A link it cannot open, and any link without an
    // opener (headless), gives one log line saying why.
    void openLink(std::string_view url);
    // The opener answers empty when the link is on its way, else the reason it is not.
    using LinkOpener = std::function<std::string(const std::string& url)>;
    void setLinkOpener(LinkOpener opener) { linkOpener_ = std::move(opener); }
    const std::string& lastLink() const { return lastLink_; }

    PlatformIdentity platform() const { return platform_; }
    void setPlatform(PlatformIdentity identity) { platform_ = identity; }
    bool isPhone() const { return platform_ != PlatformIdentity::Desktop; }

    // The screen never dims while the game asks for it.
    void setKeepScreenAwake(bool awake) { keepScreenAwake_ = awake; }
    bool keepScreenAwake() const { return keepScreenAwake_; }

    // Frame-rate target the window backend paces to; also kept by Time.
    void setTargetFrameRate(int fps);

private:
    Log& log_;
    ApplicationHost host_;
    bool quitRequested_ = false;
    LinkOpener linkOpener_;
    std::string lastLink_;
    PlatformIdentity platform_ = PlatformIdentity::Desktop;
    bool keepScreenAwake_ = false;
    int today_ = 0;
};

}  // namespace platform
