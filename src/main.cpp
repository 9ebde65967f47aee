// The hoofbeat program: play in a window, run headless for tests and simulation, or take a
// screenshot without a display.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "assets/manifest.hpp"
#include "common/daily.hpp"
#include "platform/app/log.hpp"
#include "platform/app/quoted.hpp"
#include "platform/app/resources.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/online_client.hpp"
#include "program/modes.hpp"
#include "program/options.hpp"
#include "program/services_setting.hpp"
#include "program/simulation.hpp"
#include "program/version.hpp"

namespace fs = std::filesystem;
using hoofbeat::fail;

// A number option's check: finite and within [least, most]; NaN and infinities are refused (the
// library's own number checks let them through).
CLI::Validator finiteIn(double least, double most) {
    // The check returns its complaint as text, and the library takes an empty text as acceptance.
    // The conversion is tested first, so value is compared only once it holds a number. With
    // finiteIn(0, 3600), "3600" passes because both ends are included, while "3601" and "inf" are
    // refused.
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < least ||
                value > most)
                return "wants a number from " + CLI::detail::to_string(least) + " to " +
                       CLI::detail::to_string(most) + ", not " + platform::quotedText(text);
            return {};
        },
        "from " + CLI::detail::to_string(least) + " to " + CLI::detail::to_string(most));
}

// A whole number from 0 to 2^64 - 1 written in digits alone: the library's own conversion turns
// -1 into 2^64 - 1 and an empty text into 0 without a word.
CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // strtoull sets errno on overflow but never clears it, so a leftover ERANGE from an
            // earlier call would refuse a good number.
            errno = 0;
            char* end = nullptr;
            // This also rules out signs, spaces and trailing letters, which strtoull would skip,
            // accept or stop at.
            const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            // The converted number is dropped: the call is made for its overflow signal alone.
            // 18446744073709551616, one past the largest, sets ERANGE. The option's own variable
            // is filled by the library afterwards.
            if (digits) std::strtoull(text.c_str(), &end, 10);
            if (!digits || errno == ERANGE)
                return "wants a whole number from 0 to 18446744073709551615, not " +
                       platform::quotedText(text);
            return {};
        },
        "from 0 to 18446744073709551615");
}

// A text option that must not be empty: an empty file or folder name would quietly mean none
// (an empty --screenshot opened a window instead).
CLI::Validator nonEmpty(const char* what) {
    // The lambda keeps the pointer, not a copy of the words, so what must outlive the parsing. The
    // callers pass string literals, which do.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            return text.empty() ? std::string("wants ") + what + ", not an empty text" : "";
        },
        "not empty");
}

// A choice among the texts of a table: the option's value is named by them ("a|b|c") in the help
// and the usage, and any other text is refused.
template <class E, std::size_t N>
CLI::Option* choiceOf(CLI::Option* option, const platform::Named<E> (&table)[N]) {
    // One pass over the table fills both the list that the check compares with and the text that
    // the help shows, so a row added to the table reaches both.
    std::vector<std::string> texts;
    std::string shown;
    for (const platform::Named<E>& row : table) {
        texts.emplace_back(row.text);
        // The bar goes in only when something stands before it: "success" first, then
        // "success|failure", with no bar at either end.
        shown += (shown.empty() ? "" : "|") + texts.back();
    }
    // The check's own description is blanked because the type name already lists the choices;
    // otherwise the help would show them twice.
    return option->type_name(shown)->check(CLI::IsMember(texts).description(""));
}

// The usage line: every option the command line knows, in the order they were added, each with
// the name of its value.
std::string usageOf(const CLI::App& cli) {
    std::string usage = "usage: hoofbeat";
    for (const CLI::Option* option : cli.get_options()) {
        // Both are written at the end of the line instead, without brackets.
        if (option == cli.get_help_ptr() || option == cli.get_version_ptr()) continue;
        std::string value = option->get_type_name();
        // The library joins each check's description to the type name after a colon, as in "N:from
        // 0 to 18446744073709551615". Cutting at the first colon leaves "N"; without a colon, find
        // gives npos and the whole name stays.
        value = value.substr(0, value.find(':'));
        // An option that can take no items is a flag and is shown by its name alone: "
        // [--headless]" against " [--seed N]".
        usage += " [" + option->get_name() + (option->get_items_expected_max() == 0 ? "" : " " + value) + "]";
    }
    return usage + " | --help | --version";
}

int main(int argc, char** argv) {
    CLI::App cli{"Hoofbeat: a horse, a floating track, and as many waves as you can last."};
    hoofbeat::ProgramOptions opt;
    cli.set_version_flag("--version", std::string("hoofbeat ") + hoofbeat::programVersion());
    // Flags take no value: "--headless=false" started a window where a run without one was meant.
    cli.option_defaults()->disable_flag_override();
    cli.add_flag("--headless", opt.headless,
                 "Run without a window or sound and print one JSON line of figures");
    auto* framesOpt = cli.add_option("--frames", opt.frames,
                                     "Frames to run: headless 600 by default; screenshot: frames before it "
                                     "(default 60); a window quits after them")
                          ->type_name("N")
                          ->check(finiteIn(0, 1e8));
    // Frames and seconds both set the length of a run, so only one of them may be given. At 60
    // frames a second, 10 seconds is 600 frames.
    cli.add_option("--seconds", opt.seconds, "Headless: seconds of game time to run, at 60 frames a second")
        ->type_name("S")
        ->check(finiteIn(0, 1e6))
        ->excludes(framesOpt);
    // Both checks must pass: the range alone would let 0 through, and an interval of 0 gives no
    // time between taps.
    cli.add_option("--tap-every", opt.tapEvery,
                   "Tap (controller button 0) every S seconds of game time from the first")
        ->type_name("S")
        ->check(CLI::PositiveNumber & finiteIn(0, 1e6));
    cli.add_flag("--signed-in", opt.services.startSignedIn,
                 "Start signed in to the game services (default: out)");
    // Choices are parsed into plain text and turned into enum values after the parse. The default
    // must itself be a text of the table, since that later lookup is dereferenced without a test.
    std::string outcomeText = "success";
    choiceOf(cli.add_option("--sign-in-outcome", outcomeText,
                            "How game-services sign-ins end: success (default), failure or cancelled"),
             platform::signInOutcomeNames);
    // The word that forgets the server is let through before the address check, as it is not an
    // address. For anything else, checkAddress supplies the reason shown in the refusal.
    cli.add_option("--services", opt.services.server,
                   "The game-services server, http://HOST[:PORT] or https://HOST[:PORT], for a game in a "
                   "window, remembered for later launches; off forgets it (default: the remembered one, "
                   "else the local profile; headless runs and replays always use the local profile)")
        ->type_name("URL|off")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text == hoofbeat::servicesOff) return "";
                std::string why;
                return platform::OnlineClient::checkAddress(text, &why) ? "" : why + " (or off)";
            },
            "http or https"));
    std::string adOutcomeText = "finished";
    choiceOf(cli.add_option("--ad-outcome", adOutcomeText,
                            "How test videos end when left to run: finished (default), skipped or failed"),
             platform::showResultNames);
    cli.add_option("--ad-seconds", opt.ads.videoSeconds, "Length of a test video in real seconds (default 3)")
        ->type_name("S")
        ->check(finiteIn(0, 3600));
    // The option is worded as a negative, so it is read into a local and stored inverted as
    // opt.ads.supported after the parse.
    bool noAds = false;
    cli.add_flag("--no-ads", noAds, "Run as on a device without ad support");
    std::string logLevelText = "info";
    choiceOf(
        cli.add_option("--log-level", logLevelText,
                       "The least level of the log lines written to stderr: error, warn, info (default) or "
                       "debug"),
        platform::logLevelOptions);
    auto* seedOpt =
        cli.add_option("--seed", opt.seed,
                       "Seed of the game's random draws (default 1; in a window, a new one each launch)")
            ->type_name("N")
            ->check(wholeNumber());
    cli.add_option("--screenshot", opt.screenshot,
                   "Render without a display and write the last frame as a PNG")
        ->type_name("FILE.png")
        ->check(nonEmpty("a file name"))
        ->excludes(cli.get_option("--headless"));
    cli.add_option("--pose", opt.pose,
                   "Screenshot: the state to show (intro, run-duneday, ..., power-fire, crash, end, store, "
                   "pause, video, leaderboard, achievements, wave, unsaved)")
        ->type_name("POSE")
        ->check(nonEmpty("a pose"));
    // The text has no check here; its form is tested after the parse, where a bad one ends the
    // program with code 2.
    std::string sizeText;
    cli.add_option("--size", sizeText, "Window or screenshot size in pixels, WxH (default 1280x720)")
        ->type_name("WxH");
    cli.add_option("--data-dir", opt.dataDir,
                   "Folder of the saved settings (default $XDG_DATA_HOME/hoofbeat)")
        ->type_name("DIR")
        ->check(nonEmpty("a folder"));
    cli.add_option("--record", opt.record,
                   "Write the run's seed, options, frame lengths and every input to FILE, to replay it")
        ->type_name("FILE");
    auto* replayOpt =
        cli.add_option("--replay", opt.replay,
                       "Play back a recording: in a window at its pace, headless at full speed, or as a "
                       "screenshot; --frames runs on past its end, idle")
            ->type_name("FILE");
    // get_option throws for a name not yet added, so --tap-every has to be defined above this
    // option.
    cli.add_flag("--bot", opt.bot,
                 "The autoplayer plays: in a window an attract mode that any key or press stops, "
                 "headless at full speed")
        ->excludes(cli.get_option("--tap-every"));
    std::string dailyText;
    auto* dailyOpt = cli.add_option("--daily", dailyText,
                                    "Play the daily run of this day (YYYY-MM-DD, in UTC) from the start")
                         ->type_name("YYYY-MM-DD")
                         ->excludes(seedOpt);
    cli.add_option("--ghost", opt.ghost,
                   "Race the first run of this recording on its track: its horse runs beside yours, "
                   "see-through, touching nothing")
        ->type_name("FILE")
        ->check(nonEmpty("a file name"))
        ->excludes(seedOpt)
        ->excludes(dailyOpt);
    hoofbeat::SimulationOptions sim;
    // The range starts at 1, so an accepted --simulate always makes sim.runs positive, which is
    // what selects the simulation further down.
    auto* simulateOpt =
        cli.add_option("--simulate", sim.runs,
                       "Run the bot N times from fresh installations (seeds from --seed, default 1) "
                       "over worker processes and write the balancing report")
            ->type_name("N")
            ->check(CLI::Range(std::uint64_t(1), std::uint64_t(1000000)));
    auto* jobsOpt = cli.add_option("--jobs", sim.jobs, "Simulation: worker processes (default: one per core)")
                        ->type_name("J")
                        ->check(CLI::Range(1u, 1024u))
                        ->needs(simulateOpt);
    auto* reportOpt = cli.add_option("--report", sim.report, "Simulation: the HTML report to write")
                          ->type_name("FILE.html")
                          ->needs(simulateOpt);
    // The library's needs works one way only, so this second call makes --simulate and --report
    // require each other. --jobs needs --simulate, but a simulation runs without it.
    simulateOpt->needs(reportOpt);
    (void)jobsOpt;
    // What a recording fixes cannot be asked for again beside it.
    for (const char* fixed :
         {"--record", "--bot", "--simulate", "--seed", "--daily", "--ghost", "--tap-every", "--signed-in",
          "--sign-in-outcome", "--services", "--ad-outcome", "--ad-seconds", "--no-ads"})
        replayOpt->excludes(cli.get_option(fixed));
    // Help and version requests are also thrown, as kinds of ParseError, so their handlers must
    // come first: otherwise --help would print the usage line and return 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // This prints the library's message; its own exit code is dropped, so that every
        // command-line error ends with 2.
        cli.exit(e);
        std::cerr << usageOf(cli) << "\n";
        return 2;
    }

    // The count is asked rather than the value, because --seed 1 leaves the same number as the
    // default of 1.
    opt.seedGiven = seedOpt->count() > 0;
    if (dailyOpt->count() > 0) {
        // parseDate gives 0 for a text that is no date, so 0 can never stand for a real day in
        // opt.daily.
        const int day = hoofbeat::parseDate(dailyText);
        if (day == 0) {
            fail("--daily wants a date YYYY-MM-DD, e.g. 2027-01-04, not " + platform::quotedText(dailyText));
            return 2;
        }
        opt.daily = day;
    }
    // The choices' checks above took only texts of these tables.
    opt.services.signInOutcome = *platform::valueOf(platform::signInOutcomeNames, outcomeText);
    opt.ads.outcome = *platform::valueOf(platform::showResultNames, adOutcomeText);
    opt.ads.supported = !noAds;
    opt.logLevel = *platform::valueOf(platform::logLevelOptions, logLevelText);
    // An absent --size leaves opt.size as it was; only a text that was given can be refused.
    if (!sizeText.empty()) {
        opt.size = platform::parseWindowSize(sizeText);
        if (!opt.size) {
            fail("--size wants WxH, e.g. 1280x720, not " + platform::quotedText(sizeText));
            return 2;
        }
    }
    // A missing file is named at start rather than found missing in the middle of a run.
    const fs::path assetsDir = platform::Resources::defaultRoot();
#if defined(__ANDROID__)
    // The assets are inside the app's package, which only the resources can look into.
    platform::Log checkLog;
    const platform::Resources packaged(assetsDir, checkLog);
    const std::string missing =
        hoofbeat::assets::firstMissing([&](const std::string& file) { return packaged.present(file, {""}); });
#else
    const std::string missing = hoofbeat::assets::firstMissing(assetsDir);
#endif
    // The exit code is 1 here, for an incomplete installation, and 2 for a mistake on the command
    // line.
    if (!missing.empty()) {
        fail("missing asset " + (assetsDir / missing).string() + " (rebuild, or set HOOFBEAT_ASSETS)");
        return 1;
    }

    // The modes are tried in a fixed order: simulation, screenshot, headless, then the window.
    // Each returns its own exit code, so a later block can count on the earlier modes not having
    // been asked for.
    if (sim.runs > 0) {
        // These options parse without complaint beside --simulate, so the clash is caught here,
        // before any worker starts.
        if (opt.headless || !opt.screenshot.empty() || opt.bot || !opt.record.empty() || opt.frames ||
            opt.tapEvery) {
            fail(
                "--simulate runs the bot headless itself: it takes --seed, --jobs, --seconds and --report "
                "only");
            return 2;
        }
        // The value of --seed becomes the seed the simulation starts from, not the seed of a
        // single game.
        sim.firstSeed = opt.seed;
        // Without --seconds, the length already set in SimulationOptions stays.
        if (opt.seconds) sim.seconds = *opt.seconds;
        return hoofbeat::runSimulation(sim);
    }
    if (!opt.screenshot.empty()) {
        // The parser only keeps --seconds apart from --frames, so its use with a screenshot has to
        // be refused here.
        if (opt.seconds) {
            fail("--screenshot takes --frames, not --seconds");
            return 2;
        }
        return hoofbeat::runScreenshot(opt);
    }
    if (opt.headless) return hoofbeat::runHeadless(opt);
    // Headless runs and screenshots have returned by now, so only a window is left, and it takes
    // neither option.
    if (opt.seconds || opt.tapEvery) {
        fail("--seconds and --tap-every need --headless or --screenshot");
        return 2;
    }
    return hoofbeat::runWindow(opt);
}
