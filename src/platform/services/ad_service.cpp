/*
 * Plays a test video as a timed state rather than real media. A show that is accepted records the
 * real start time, the callback and its owner; each end of frame compares the clock with the
 * configured length, and closing passes the result to tell, which posts it to the world. The
 * overlay is built on the first show that finds a screen canvas, hidden on close and reused, until
 * a scene unload drops the pointers to it.
 */
#include "platform/services/ad_service.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"

namespace platform {

namespace {

// Above every canvas of the game, so that the video covers the whole screen and takes every press.
constexpr int overlaySortingOrder = 1000;
constexpr float barWidth = 900.0f;

// Both anchors sit on one point, so the size given is the rectangle's own size and does not
// stretch with the parent.
RectTransform& place(Object& o, Vec2 anchor, Vec2 offset, Vec2 size) {
    auto& r = o.add<RectTransform>();
    r.anchorMin = anchor;
    r.anchorMax = anchor;
    r.sizeDelta = size;
    r.anchoredPosition = offset;
    return r;
}

Text& text(World& w, const char* name, Object& parent, Vec2 offset, Vec2 size, const char* words,
           float fontSize) {
    Object& o = w.createObject(name, &parent);
    place(o, {0.5f, 0.5f}, offset, size);
    auto& t = o.add<Text>();
    t.text = words;
    t.fontSize = fontSize;
    t.alignment = TextAnchor::MiddleCenter;
    return t;
}

}  // namespace

AdService::AdService(World& world, AdServiceConfig config) : world_(world), config_(config) {}

AdService::~AdService() = default;

AdService& AdService::install(World& world, AdServiceConfig config) {
    return world.addService(std::make_unique<AdService>(world, config));
}

void AdService::initialize(std::string_view gameId, bool testMode) {
    if (!config_.supported) {
        world_.log().warning("ads: not supported on this device; not initialised");
        return;
    }
    if (gameId.empty()) {
        world_.log().warning("ads: refused to initialise without a game id");
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    if (!testMode) world_.log().info("ads: the local service has test videos only");
}

// Being false while a video plays is what protects the playing one: a second show is refused
// before it can overwrite callback_ and owner_.
bool AdService::isReady(std::string_view placement) const {
    return initialized_ && !showing_ && (placement == rewardedVideo || placement == video);
}

void AdService::show(std::string_view placement, ShowOptions options, const Component* owner) {
    if (!isReady(placement)) {
        world_.log().warning("ads: placement \"" + std::string(placement) + "\" is not ready");
        tell(ShowResult::Failed, std::move(options.resultCallback), owner);
        return;
    }
    // A chosen failure is settled before any playing state is set, so no overlay appears and
    // videosShown_ stays as it was, though resultsTold_ still goes up.
    if (config_.outcome == ShowResult::Failed) {
        tell(ShowResult::Failed, std::move(options.resultCallback), owner);
        return;
    }
    showing_ = true;
    placement_ = placement;
    startedAt_ = world_.time().realTime();
    callback_ = std::move(options.resultCallback);
    owner_ = owner;
    ++videosShown_;
    if (world_.service<ScreenCanvas>()) {
        if (!overlay_) buildOverlay();
        overlay_->setActive(true);
        // Drawn at once, because a reused overlay still holds the full bar of the video before it.
        refreshOverlay();
    }
}

void AdService::skip() {
    if (showing_) close(ShowResult::Skipped);
}

// Counts the result even when no callback was given, so resultsTold_ follows outcomes and not
// calls made.
void AdService::tell(ShowResult result, std::function<void(ShowResult)> callback, const Component* owner) {
    ++resultsTold_;
    if (callback) world_.post([callback = std::move(callback), result] { callback(result); }, owner);
}

void AdService::close(ShowResult result) {
    showing_ = false;
    placement_.clear();
    if (overlay_) overlay_->setActive(false);
    auto callback = std::move(callback_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    callback_ = nullptr;
    tell(result, std::move(callback), owner_);
    owner_ = nullptr;
}

// The small tolerance lets a sum that falls just short through rounding still end the video: with
// 3 seconds configured, 2.9999995 elapsed closes it.
void AdService::endOfFrame(World& world) {
    if (!showing_) return;
    // The frame of the show counts too: a video of S seconds ends once S real seconds have passed.
    if (world.time().realTime() - startedAt_ + 1e-6 >= config_.videoSeconds) {
        close(config_.outcome);
        return;
    }
    refreshOverlay();
}

void AdService::sceneUnloading(World&) {
    // The overlay goes with the scene. A video cut short by a scene load did not finish: its
    // caller (if it outlives the scene) hears so.
    overlay_ = progress_ = countdown_ = nullptr;
    // The pointers are cleared first, so close finds no overlay and does not touch objects that go
    // with the scene.
    if (showing_) close(ShowResult::Failed);
}

void AdService::buildOverlay() {
    World& w = world_;
    Object& root = w.createObject("adOverlay");
    root.add<Canvas>().sortingOrder = overlaySortingOrder;

    Object& screen = w.createObject("video", &root);
    auto& full = screen.add<RectTransform>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    // Opaque, so nothing of the game (the end panel's numbers) shows through the video's text;
    // it takes every press under it.
    screen.add<Image>().colour = {0.02f, 0.03f, 0.08f, 1.0f};

    text(w, "title", screen, {0, 90}, {1000, 100}, "TEST VIDEO", 84);
    text(w, "note", screen, {0, 10}, {1000, 50}, "A video would play here", 32);
    countdown_ = &text(w, "countdown", screen, {0, -70}, {1000, 50}, "", 30).object();

    Object& bar = w.createObject("bar", &screen);
    place(bar, {0.5f, 0.5f}, {0, -140}, {barWidth, 16});
    bar.add<Image>().colour = {1, 1, 1, 0.2f};
    progress_ = &w.createObject("progress", &bar);
    auto& p = place(*progress_, {0, 0.5f}, {0, 0}, {0, 16});
    // Anchor and pivot are both at the left edge, so refreshOverlay only has to change the width
    // for the bar to grow rightwards.
    p.pivot = {0, 0.5f};
    progress_->add<Image>().colour = {0.42f, 0.85f, 0.58f, 1};

    Object& skipButton = w.createObject("skip", &screen);
    place(skipButton, {1, 1}, {-120, -70}, {180, 72});
    skipButton.add<Image>().colour = {1, 1, 1, 0.25f};
    skipButton.add<Button>().onClick = [this] { skip(); };
    Object& label = w.createObject("label", &skipButton);
    place(label, {0.5f, 0.5f}, {0, 0}, {180, 72});
    auto& t = label.add<Text>();
    t.text = "SKIP";
    t.fontSize = 36;
    t.alignment = TextAnchor::MiddleCenter;

    overlay_ = &root;
}

// With 3 seconds configured and 1.2 elapsed, the fraction is 0.4, the bar 360 of 900 wide, and the
// 1.8 seconds left read as 2. A length of zero or less counts as a full bar, which avoids a
// division by zero.
void AdService::refreshOverlay() {
    if (!overlay_) return;
    const float seconds = std::max(config_.videoSeconds, 0.0f);
    const float elapsed = static_cast<float>(world_.time().realTime() - startedAt_);
    const float fraction = seconds > 0 ? std::clamp(elapsed / seconds, 0.0f, 1.0f) : 1.0f;
    if (auto* r = progress_ ? progress_->get<RectTransform>() : nullptr) r->sizeDelta.x = barWidth * fraction;
    if (auto* t = countdown_ ? countdown_->get<Text>() : nullptr) {
        const int left = static_cast<int>(std::ceil(std::max(seconds - elapsed, 0.0f)));
        t->text = "ENDS IN " + std::to_string(left);
    }
}

}  // namespace platform
