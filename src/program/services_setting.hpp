// The game-services server a game in a window plays against, remembered between launches in a
// table of its own inside the data folder's settings file.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class Database;
class Log;
}  // namespace platform

namespace hoofbeat {

// What --services takes, besides a server's address, to forget the remembered one.
inline constexpr std::string_view servicesOff = "off";

// The server a launch plays against ("" for the local profile alone), from what --services
// asked ("" when it was not given). Only play in a window (`playInWindow`) reads or changes what
// is remembered: an address asked for is remembered and used, "off" forgets it and plays locally,
// and nothing asked uses the remembered one. A remembered value that is not a server's address
// (a damaged or hand-edited file) is ignored with one warning and left as it is. Headless runs,
// screenshots and replays always get "", whatever is remembered or asked. The browser build
// finds its server in the page's address and remembers nothing here.
std::string launchServer(platform::Database& db, platform::Log& log, const std::string& asked,
                         bool playInWindow);

}  // namespace hoofbeat
