// What the server's tests share: the real hoofbeat-server started on a loopback port with a
// fresh store (a SQLite file, or a database of its own in the throwaway PostgreSQL cluster the
// test run starts), a plain HTTP client, and recordings made by the real game.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hoofbeat::test {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One request on a connection of its own; status 0 when the server could not be reached.
HttpReply http(std::uint16_t port, const std::string& method, const std::string& target,
               const std::map<std::string, std::string>& headers = {}, const std::string& body = "");
// Raw bytes to the port, and what came back before the server closed (or 2 s passed).
std::string rawExchange(std::uint16_t port, const std::string& bytes);

// Where the throwaway PostgreSQL cluster is: its connection URL for a new empty database, or
// nullopt with why there is none in *why.
std::optional<std::string> freshPostgresDatabase(std::string* why);

class ServerProcess {
public:
    // Starts hoofbeat-server with `args` on a free loopback port and waits until it serves.
    // The store: "sqlite" (a file in `folder`) or "postgres" (a fresh database). `folder` is
    // kept, so that a test can start a server again on the same store.
    bool start(const std::string& store, const std::vector<std::string>& args, std::string* why);
    // Starts again with the same store and arguments.
    bool restart(std::string* why);
    void kill(int signal);
    ~ServerProcess();
    std::uint16_t port() const { return port_; }
    std::string log() const;  // what the server wrote on stderr

private:
    bool launch(std::string* why);
    std::filesystem::path folder_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    int launches_ = 0;
};

// A made-up player: id and bearer token.
struct Player {
    std::string id;
    std::string token;
    std::map<std::string, std::string> auth() const { return {{"Authorization", "Bearer " + token}}; }
};
Player newPlayer(std::uint16_t port, const std::string& name = "");
// A ticket for a run of `player`.
std::string ticket(std::uint16_t port, const Player& player);
// Submits `recording` under `key` with a fresh ticket; the reply to POST /v1/runs.
HttpReply submit(std::uint16_t port, const Player& player, const std::string& key,
                 const std::string& recording, const std::map<std::string, std::string>& extra = {});

// A reply of "queued" (202) followed up until the run has its verdict.
HttpReply settled(std::uint16_t port, HttpReply reply);

// A recording made by the real game: `hoofbeat --headless` with these arguments (a tapper or
// the bot playing), made to look like play in a window with a keyboard: the shape a tool that
// types computed presses would send, which a replay cannot tell from a player.
std::string gameRecording(const std::vector<std::string>& args);
// The same recording as the game wrote it (headless, injected presses).
std::string rawGameRecording(const std::vector<std::string>& args);
// The game's JSON line for a replay of `recording` by `hoofbeat --headless --replay`.
std::string replayLine(const std::string& recording);
// The value of a key of a JSON object's text (numbers and strings as they stand).
std::string jsonField(const std::string& json, const std::string& key);

}  // namespace hoofbeat::test
