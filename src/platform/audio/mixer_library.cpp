#include "platform/audio/mixer_library.hpp"

#if defined(HOOFBEAT_MIXER_OPENED_LATE)
#include <dlfcn.h>
#endif

namespace platform {

#if defined(HOOFBEAT_MIXER_OPENED_LATE)

namespace {
// The library's run-time name (its soname), as the linker would have recorded it.
constexpr const char* libraryName = "libSDL2_mixer-2.0.so.0";

MixerLibrary openLibrary(std::string& error) {
    MixerLibrary calls;
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("cannot open ") + libraryName + (why ? std::string(": ") + why : std::string());
        return calls;
    }
    // Kept open for the life of the process: a chunk or a callback may outlive any one backend.
#define HOOFBEAT_MIXER_FIND(name)                                              \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(handle, #name)); \
    if (!calls.name) {                                                         \
        error = std::string(libraryName) + " lacks " #name;                    \
        return MixerLibrary{};                                                 \
    }
    HOOFBEAT_MIXER_CALLS(HOOFBEAT_MIXER_FIND)
#undef HOOFBEAT_MIXER_FIND
    return calls;
}
}  // namespace

const MixerLibrary* mixerLibrary(std::string& error) {
    static std::string why;
    static const MixerLibrary calls = openLibrary(why);
    if (!calls.Mix_Init) {
        error = why;
        return nullptr;
    }
    return &calls;
}

#else

const MixerLibrary* mixerLibrary(std::string&) {
    static const MixerLibrary calls = [] {
        MixerLibrary c;
#define HOOFBEAT_MIXER_LINKED(name) c.name = &::name;
        HOOFBEAT_MIXER_CALLS(HOOFBEAT_MIXER_LINKED)
#undef HOOFBEAT_MIXER_LINKED
        return c;
    }();
    return &calls;
}

#endif

}  // namespace platform
