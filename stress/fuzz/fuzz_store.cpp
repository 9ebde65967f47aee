// The settings store opened on a file of any bytes: it opens, or moves the file aside and starts
// afresh, or refuses it and leaves it as it was. Whatever it does, the bytes are never lost, and
// a store that opened takes a save that a second open reads back.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "platform/app/log.hpp"
#include "platform/store/settings_store.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = stress::scratchDir() / "store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.db";
    const std::vector<std::uint8_t> original(data, data + size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    platform::Log log;
    log.setEcho(false);
    using Result = platform::SettingsStore::OpenResult;
    Result result;
    {
        platform::SettingsStore store(log);
        result = store.open(file);
        if (result == Result::Failed) {
            stress::fuzzCheck(bytesOf(file) == original, "a refused store's file was changed");
            stress::fuzzCheck(
                log.count(platform::LogLevel::Error) + log.count(platform::LogLevel::Warning) > 0,
                "a refused store was not reported");
            return 0;
        }
        if (result == Result::Recovered) {
            stress::fuzzCheck(!store.movedAside().empty() && bytesOf(store.movedAside()) == original,
                              "a store moved aside did not keep the file's bytes");
        }
        // Whatever was read, every value reads back as it was loaded.
        for (const auto& [key, value] : store.values())
            stress::fuzzCheck(store.hasKey(key) && store.get(key) == value,
                              "a loaded key does not read back");
        store.set("FuzzProbe", 12345);
        stress::fuzzCheck(store.save(), "an opened store refused a save");
    }
    platform::SettingsStore again(log);
    const Result second = again.open(file);
    stress::fuzzCheck(second == Result::Opened, "a store that took a save does not open again as it is");
    stress::fuzzCheck(again.get("FuzzProbe") == 12345, "a saved value was not read back");
    return 0;
}
