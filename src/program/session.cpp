#include "program/session.hpp"

#include <cstdio>

#include "common/daily.hpp"
#include "common/game_state.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "presentation/score.hpp"
#include "program/report.hpp"
#include "run/game.hpp"

namespace hoofbeat {

Session::Session(platform::World& world) : world_(world) {
    if (auto* input = world_.service<platform::Input>())
        input->setEventObserver([this](const platform::Input::Event& e) { observe(e); });
    world_.setRunObserver([this](std::uint64_t seed) { runStarted(seed); });
}

Session::~Session() {
    if (auto* input = world_.service<platform::Input>()) input->setEventObserver(nullptr);
    world_.setRunObserver(nullptr);
}

void Session::replay(const Recording& recording) { replay_ = &recording; }

std::uint64_t Session::recordedFrames() const { return replay_ ? replay_->frames.size() : 0; }

bool Session::record(const std::string& file, const RecordingHeader& header, std::string* error) {
    auto writer = std::make_unique<RecordingWriter>();
    if (!writer->open(file, header, error)) return false;
    // Taken over only once the file is open: after a failure the session goes on without a
    // recorder.
    recorder_ = std::move(writer);
    return true;
}

void Session::addPlayer(Player player) { players_.push_back(std::move(player)); }

void Session::keepDailyRuns(const RecordingHeader& header, std::function<void(const std::string&)> kept) {
    keepHeader_ = header;
    kept_ = std::move(kept);
}

void Session::endDailyRun() {
    std::unique_ptr<RecordingWriter> writer = std::move(runWriter_);
    if (!writer || writer->overflowed()) return;
    writer->finish({});
    const platform::Object* controller = world_.find("maingame");
    const game* run = controller ? controller->get<game>() : nullptr;
    const platform::Object* display = run ? run->currentscore : nullptr;
    const score* s = display ? display->get<score>() : nullptr;
    DailyBest now{runDay_, s ? s->currentscore : 0, writer->text()};
    const auto best = dailyBest(world_.store(), runDay_, false);
    if (best && best->score >= now.score) return;
    if (keepDailyBest(world_.store(), now) && kept_) kept_(now.recording);
}

void Session::submitRuns(const RecordingHeader& header) { submitHeader_ = header; }

void Session::endSentRun() {
    std::unique_ptr<RecordingWriter> writer = std::move(sentWriter_);
    auto* services = world_.service<platform::GameServices>();
    if (!writer || !services) return;
    if (writer->overflowed()) {
        world_.log().info("game services: a run longer than the server takes is not sent");
        return;
    }
    // The run's own line: its frames, time and seed, not the launch's.
    RunFigures figures;
    figures.frames = sentFrames_;
    figures.seconds = double(sentUnits_) / frameUnitsPerSecond;
    figures.seed = sentSeed_;
    Json document = headlessFigures(world_, figures);
    document.erase("wall_seconds");
    if (!writer->finish(jsonLine(document)) || writer->overflowed()) return;
    services->endRun(writer->text());
}

void Session::watchInputs(std::function<void(const platform::Input::Event&)> watcher) {
    watchers_.push_back(std::move(watcher));
}

std::uint32_t Session::nextFrameUnits(std::uint32_t otherwise) const {
    if (replay_ && framesRun_ < replay_->frames.size()) return replay_->frames[framesRun_];
    return otherwise;
}

void Session::observe(const platform::Input::Event& event) {
    Happening h;
    h.frame = framesRun_;
    h.event = event;
    if (recorder_) recorder_->happening(h);
    if (runWriter_) runWriter_->happening(h);
    if (sentWriter_) sentWriter_->happening(h);
    for (const auto& watch : watchers_) watch(event);
}

void Session::runStarted(std::uint64_t seed) {
    // Written down with what it starts from, so that the run can be cut out of the file and
    // replayed alone.
    Happening h;
    h.frame = framesRun_;
    h.kind = Happening::Kind::Run;
    h.runSeed = seed;
    if (auto* services = world_.service<platform::GameServices>()) h.signedIn = services->isSignedIn();
    h.settings = settingsOf(world_);
    if (recorder_) recorder_->happening(h);
    // A run written down in memory from here on, on its own: its seed, sign-in and settings as
    // its header, its scene load and screen size its first lines.
    const auto runAlone = [&](const RecordingHeader& from, std::size_t limit) {
        RecordingHeader header = from;
        header.seed = seed;
        header.day = runDay_ ? runDay_ : from.day;
        header.services.startSignedIn = h.signedIn;
        header.settings = h.settings;
        auto writer = std::make_unique<RecordingWriter>();
        writer->openInMemory(header, limit);
        Happening load = h;
        load.frame = 0;
        writer->happening(load);
        if (auto* canvas = world_.service<platform::ScreenCanvas>()) {
            Happening size;
            size.kind = Happening::Kind::Size;
            size.size = canvas->windowPixels();
            writer->happening(size);
        }
        return writer;
    };
    // A daily run is kept from here on, in memory, until it ends.
    runWriter_.reset();
    runDay_ = dailyDayOf(world_);
    if (keepHeader_ && runDay_ && !replay_) runWriter_ = runAlone(*keepHeader_, largestKeptRun);
    // And every run, for the server, when there is one.
    sentWriter_.reset();
    auto* services = world_.service<platform::GameServices>();
    if (submitHeader_ && !replay_ && services && services->online()) {
        sentWriter_ = runAlone(*submitHeader_, largestSentRun);
        sentSeed_ = seed;
        sentFrames_ = 0;
        sentUnits_ = 0;
        services->beginRun();
    }
    // The game draws each run's seed as it did when recording: a seed unlike the recorded one
    // is a replay gone its own way.
    if (replay_) {
        const auto& list = replay_->happenings;
        while (nextRun_ < list.size() && list[nextRun_].kind != Happening::Kind::Run) ++nextRun_;
        const bool recorded = nextRun_ < list.size();
        if (replay_->header.format >= 2 && (!recorded || list[nextRun_].runSeed != seed) && !warnedRun_) {
            warnedRun_ = true;
            std::fprintf(stderr,
                         "hoofbeat: warning: this replay started a run unlike its recording at frame %llu\n",
                         static_cast<unsigned long long>(framesRun_));
        }
        if (recorded) ++nextRun_;
    }
}

void Session::runFrame(std::uint32_t units) {
    world_.time().setLongestFrame(longestStepSeconds);
    auto* canvas = world_.service<platform::ScreenCanvas>();
    if (replay_) {
        auto* input = world_.service<platform::Input>();
        const auto& list = replay_->happenings;
        for (; nextHappening_ < list.size() && list[nextHappening_].frame == framesRun_; ++nextHappening_) {
            const Happening& h = list[nextHappening_];
            if (h.kind == Happening::Kind::Size) {
                replaySize_ = h.size;
            } else if (h.kind == Happening::Kind::Run) {
                // Checked as the run starts (see runStarted).
            } else if (input) {
                input->injectEvent(h.event);
            }
        }
        // On screen the renderer lays the canvas out for the real window after every frame; the
        // presses of the next one must meet the layout they met when they were recorded.
        if (replaySize_ && canvas) canvas->setWindowPixels(*replaySize_);
    } else {
        for (const Player& play : players_) play(world_);
    }
    // The screen size the coming frame lays out for and hit-tests presses against.
    if ((recorder_ || runWriter_ || sentWriter_) && canvas && canvas->windowPixels() != lastSize_) {
        lastSize_ = canvas->windowPixels();
        Happening h;
        h.frame = framesRun_;
        h.kind = Happening::Kind::Size;
        h.size = lastSize_;
        if (recorder_) recorder_->happening(h);
        if (runWriter_) runWriter_->happening(h);
        if (sentWriter_) sentWriter_->happening(h);
    }
    world_.frame(frameSeconds(units));
    if (recorder_) recorder_->frame(units);
    if (runWriter_) {
        runWriter_->frame(units);
        // The run is over: kept if it is the day's best.
        if (gamestate::ended) endDailyRun();
    }
    if (sentWriter_) {
        sentWriter_->frame(units);
        ++sentFrames_;
        sentUnits_ += units;
        if (gamestate::ended) endSentRun();
    }
    ++framesRun_;
}

std::string Session::finish(double wallSeconds) {
    RunFigures figures;
    figures.frames = world_.time().frameCount();
    figures.seconds = world_.time().unscaledTime();
    figures.seed = world_.config().seed;
    figures.wallSeconds = wallSeconds;
    Json document = headlessFigures(world_, figures);
    const std::string line = jsonLine(document);
    // What a replay must give again: the line less what depends on the machine.
    document.erase("wall_seconds");
    const std::string result = jsonLine(document);
    if (recorder_) {
        if (!recorder_->finish(result)) {
            std::fprintf(stderr, "hoofbeat: the recording could not be written in full\n");
            recordingFailed_ = true;
        }
        recorder_.reset();
    }
    // A run cut from a launch counts its frames and the pool's moves from its own start: only
    // what the run did is held against the recording.
    if (replay_ && !replay_->result.empty() && framesRun_ == replay_->frames.size() &&
        runResultOf(result) != runResultOf(replay_->result))
        std::fprintf(
            stderr,
            "hoofbeat: warning: this replay ended unlike its recording\n  recorded %s\n  replayed %s\n",
            replay_->result.c_str(), result.c_str());
    return line;
}

std::vector<std::pair<std::string, int>> settingsOf(platform::World& world) {
    const auto& values = world.store().values();
    return {values.begin(), values.end()};
}

void restoreSettings(platform::World& world, const std::vector<std::pair<std::string, int>>& settings) {
    if (settings.empty()) return;
    // Keys that are not in the list keep the values they have.
    for (const auto& [key, value] : settings) world.store().set(key, value);
    world.store().save();
}

}  // namespace hoofbeat
