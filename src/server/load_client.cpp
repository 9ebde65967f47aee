// hoofbeat-server-load: the server's load client, for the benchmarks and the kill test. Each
// connection is a thread with one kept-alive connection; readers ask for a board over and over,
// submitters make an account and then submit runs (a ticket, then the recording). It stops
// after --seconds or --count requests and prints one JSON line: requests a second and latency
// percentiles of each kind. With --journal every answered account and run is written down, one
// line each, as soon as the answer is in; --check-journal then asks the server whether it still
// knows every one of them (the kill test's check).
#include <sys/socket.h>
#include <sys/time.h>

// Asio's headers use std::exchange without including its header.
#include <utility>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

// A status of 0 means that no answer came at all.
struct Reply {
    int status = 0;
    std::string body;
};

// One kept-alive connection, opened again after the server closes it.
class Connection {
public:
    Connection(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}

    // Sends the request and waits for the whole answer. Any exception, whether from connecting,
    // writing or reading, drops the connection and sends the same request once more on a new one;
    // after a second failure the caller gets a Reply with status 0. An HTTP error such as 500 is
    // an answer like any other and is not retried.
    Reply request(http::verb verb, const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& headers,
                  const std::string& body = "") {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!stream_) open();
                http::request<http::string_body> req(verb, target, 11);
                req.set(http::field::host, host_);
                req.keep_alive(true);
                for (const auto& [k, v] : headers) req.set(k, v);
                req.body() = body;
                req.prepare_payload();
                http::write(*stream_, req);
                beast::flat_buffer buffer;
                http::response<http::string_body> res;
                http::read(*stream_, buffer, res);
                Reply r{static_cast<int>(res.result_int()), std::move(res.body())};
                // The server has said it will close, so the next request opens a new connection
                // instead of failing on this one first.
                if (!res.keep_alive()) stream_.reset();
                return r;
            } catch (const std::exception&) {
                stream_.reset();  // the server closed a kept connection: once more on a new one
            }
        }
        return {};
    }

private:
    // Called inside request()'s try, so a refused connection or a host that is not a numeric
    // address uses up one of the two attempts.
    void open() {
        stream_ = std::make_unique<beast::tcp_stream>(ioc_);
        stream_->connect(tcp::endpoint(asio::ip::make_address(host_), port_));
        timeval limit{30, 0};
        ::setsockopt(stream_->socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(stream_->socket().native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Without this, small writes could be held back waiting for an acknowledgement, which
        // would show up in the latencies.
        stream_->socket().set_option(tcp::no_delay(true));
    }
    std::string host_;
    std::uint16_t port_;
    asio::io_context ioc_;
    std::unique_ptr<beast::tcp_stream> stream_;
};

// Returns a string value as it is and any other value as JSON text, so {"queued":0} gives "0",
// which the --wait-idle loop compares with. Text that is not JSON, not an object or lacks the key
// gives an empty string; the false argument makes the parser report bad input without throwing.
std::string field(const std::string& body, const char* key) {
    const json j = json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains(key)) return "";
    return j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
}

// Sorts the caller's vector in place and picks one measured value, without interpolating. With 10
// values, p = 0.5 gives index 5, the sixth smallest; with 50 values, p = 0.99 gives 49.5, cut to
// index 49, the largest. The min keeps p = 1 inside the vector.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

// An append-only list that the connection threads share. open() has to be called before they
// start, as line() looks at the file's state before it takes the lock.
class Journal {
public:
    bool open(const std::string& file) {
        // No --journal was given: this counts as success, the file stays closed and line() does
        // nothing.
        if (file.empty()) return true;
        out_.open(file, std::ios::app);
        return bool(out_);
    }
    void line(const std::string& text) {
        if (!out_.is_open()) return;
        // Keeps lines from different threads whole. The flush hands each line to the system at
        // once, so it is not lost with this process's buffer.
        std::lock_guard lock(mutex_);
        out_ << text << '\n';
        out_.flush();
    }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

// The kill test's question: does the server still know everything it answered for?
int checkJournal(const std::string& host, std::uint16_t port, const std::string& file) {
    std::ifstream in(file);
    Connection c(host, port);
    std::string kind, a, b, c3;
    int players = 0, runs = 0, lost = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> kind >> a >> b;
        if (kind == "player") {
            ++players;
            // Uses the journalled token to ask for a run ticket. Anything but 201 counts the
            // account as lost, a status of 0 for no answer included.
            const Reply r = c.request(http::verb::post, "/v1/runs/start", {{"Authorization", "Bearer " + b}});
            if (r.status != 201) {
                ++lost;
                std::fprintf(stderr, "lost: the account %s (answered 201 at its making) now gets %d\n",
                             a.c_str(), r.status);
            }
        } else if (kind == "run") {
            ++runs;
            // a: the run, b: the status it was answered with
            std::string status;
            const auto until = Clock::now() + std::chrono::seconds(120);
            // A run still queued is asked about again every 100 ms, for at most 120 seconds per
            // run. The test comes at the end, so each run is asked about at least once.
            do {
                const Reply r = c.request(http::verb::get, "/v1/runs/" + a, {});
                status = r.status == 200 ? field(r.body, "status") : "missing";
                if (status != "queued") break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } while (Clock::now() < until);
            // A run journalled as "queued" may have either verdict by now, but it must have one:
            // still "queued" at the deadline is lost. Any other status must be unchanged, so
            // "accepted" that has become "refused" is lost, as is "missing".
            const bool ok = b == "queued" ? (status == "accepted" || status == "refused") : status == b;
            if (!ok) {
                ++lost;
                std::fprintf(stderr, "lost: the run %s (answered %s) is now %s\n", a.c_str(), b.c_str(),
                             status.c_str());
            }
        }
    }
    std::printf("{\"players\":%d,\"runs\":%d,\"lost\":%d}\n", players, runs, lost);
    return lost == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"hoofbeat-server-load: drives a hoofbeat-server on this machine"};
    std::string host = "127.0.0.1", readPath = "/v1/leaderboards/topscore?limit=10", recordingFile,
                journalFile, check;
    unsigned port = 8080, connections = 8, submitters = 0;
    double seconds = 5;
    std::uint64_t count = 0;
    bool idle = false;
    app.add_option("--host", host, "the server's address (loopback only, by default)");
    app.add_option("--port", port)->check(CLI::Range(1u, 65535u));
    app.add_option("--connections", connections, "connections, each on its own thread")
        ->check(CLI::Range(1u, 4096u));
    app.add_option("--submitters", submitters, "how many of them submit runs instead of reading")
        ->check(CLI::Range(0u, 4096u));
    app.add_option("--recording", recordingFile, "the recording the submitters send");
    app.add_option("--read", readPath, "the path the readers ask for");
    app.add_option("--seconds", seconds, "how long to run")->check(CLI::Range(0.1, 3600.0));
    app.add_option("--count", count, "stop after this many requests in all");
    app.add_option("--journal", journalFile, "write down every answered account and run");
    app.add_option("--check-journal", check, "ask the server for everything a journal holds, then exit");
    app.add_flag("--wait-idle", idle, "wait until the server has no run waiting for its verdict, then exit");
    CLI11_PARSE(app, argc, argv);
    // Stands before every mode, so the journal check and the idle wait are held to loopback as
    // well.
    if (host != "127.0.0.1" && host != "::1") {
        std::fprintf(stderr, "hoofbeat-server-load: loopback only (127.0.0.1 or ::1)\n");
        return 2;
    }
    if (!check.empty()) return checkJournal(host, static_cast<std::uint16_t>(port), check);
    // Here --seconds is the longest wait. The exit status is 0 once the health answer shows
    // nothing queued and 1 when time runs out; a failed request just means another try.
    if (idle) {
        Connection c(host, static_cast<std::uint16_t>(port));
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            const Reply r = c.request(http::verb::get, "/v1/health", {});
            if (r.status == 200 && field(r.body, "queued") == "0") return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 1;
    }
    std::string recording;
    // Read once, before any thread starts; the submitters then share the text without a lock
    // because nothing changes it.
    if (submitters > 0) {
        std::ifstream in(recordingFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "hoofbeat-server-load: submitters need --recording FILE\n");
            return 2;
        }
        recording.assign(std::istreambuf_iterator<char>(in), {});
    }
    // With 8 connections and 20 submitters all 8 submit and none reads.
    submitters = std::min(submitters, connections);
    Journal journal;
    if (!journal.open(journalFile)) {
        std::fprintf(stderr, "hoofbeat-server-load: cannot write %s\n", journalFile.c_str());
        return 2;
    }

    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> errors{0};
    std::mutex merge;
    std::vector<double> reads, submits;
    const auto start = Clock::now();
    // The cast is needed because seconds is a double, while the clock counts in whole ticks.
    const auto until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Asked before a request starts, so --count can be overshot by those already under way: with a
    // count of 100, 99 done and 8 threads free, all 8 may start and the total reaches 107. A count
    // of 0 leaves only the time limit.
    const auto more = [&] { return Clock::now() < until && (count == 0 || done.load() < count); };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < connections; ++i) {
        // i is copied because the loop goes on changing it. The rest is taken by reference, which
        // holds because main joins every thread before those variables go.
        threads.emplace_back([&, i] {
            Connection c(host, static_cast<std::uint16_t>(port));
            std::vector<double> mine;
            const bool submitter = i < submitters;
            std::string token;
            // Making the account is neither timed nor counted in done. If it fails, this thread
            // ends with one error and the others carry on.
            if (submitter) {
                const Reply r = c.request(http::verb::post, "/v1/players", {});
                if (r.status != 201) {
                    ++errors;
                    return;
                }
                token = field(r.body, "token");
                journal.line("player " + field(r.body, "id") + " " + token);
            }
            for (std::uint64_t n = 0; more(); ++n) {
                // For a submitter this spans both requests, the ticket and the recording, which
                // together count as one submission.
                const auto t0 = Clock::now();
                bool ok = false;
                if (submitter) {
                    const Reply t =
                        c.request(http::verb::post, "/v1/runs/start", {{"Authorization", "Bearer " + token}});
                    if (t.status == 201) {
                        // The third thread's first submission has the key "load-2-0". n grows on
                        // every pass, failed ones too, so no key is used twice in one run of the
                        // program.
                        const std::string key = "load-" + std::to_string(i) + "-" + std::to_string(n);
                        const Reply r = c.request(http::verb::post, "/v1/runs?wait=0",
                                                  {{"Authorization", "Bearer " + token},
                                                   {"Idempotency-Key", key},
                                                   {"Run-Ticket", field(t.body, "ticket")},
                                                   {"Content-Type", "text/plain"}},
                                                  recording);
                        ok = r.status == 200 || r.status == 202;
                        // The status written down may be "queued", the case checkJournal() waits
                        // out.
                        if (ok) journal.line("run " + field(r.body, "id") + " " + field(r.body, "status"));
                    }
                } else {
                    ok = c.request(http::verb::get, readPath, {}).status == 200;
                }
                ++done;
                // A failed request still counts towards --count, but its time is left out, so the
                // rates and percentiles cover successes only.
                if (!ok) {
                    ++errors;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            // Each thread gathers its times in mine and takes the lock once at the end, so
            // measuring never waits for another thread.
            std::lock_guard lock(merge);
            (submitter ? submits : reads)
                .insert((submitter ? submits : reads).end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    // The time really taken, including requests that ran past the deadline, so the rates are not
    // flattered by dividing by --seconds.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const std::size_t nReads = reads.size(), nSubmits = submits.size();
    std::printf(
        "{\"connections\":%u,\"seconds\":%.2f,\"reads\":%zu,\"reads_per_second\":%.0f,\"read_p50_ms\":%.2f,"
        "\"read_p99_ms\":%.2f,\"submissions\":%zu,\"submissions_per_second\":%.1f,\"submit_p50_ms\":%.2f,"
        "\"submit_p99_ms\":%.2f,\"errors\":%llu}\n",
        connections, elapsed, nReads, double(nReads) / elapsed, percentile(reads, 0.5),
        percentile(reads, 0.99), nSubmits, double(nSubmits) / elapsed, percentile(submits, 0.5),
        percentile(submits, 0.99), static_cast<unsigned long long>(errors.load()));
    // Failed requests show in the printed errors field and do not change the exit status.
    return 0;
}
