/*
 * Resolves a slash-separated path one name at a time, and a name that isn't found ends the walk
 * with null.
 */
#include "common/scene_refs.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

platform::Object* findByPath(const platform::World& world, std::string_view path) {
    std::size_t slash = path.find('/');
    // Without a slash, substr(0, npos) takes the whole path.
    platform::Object* o = world.find(path.substr(0, slash));
    while (o && slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        o = o->findChild(path.substr(0, slash));
    }
    return o;
}

}  // namespace hoofbeat
