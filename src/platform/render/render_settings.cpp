/*
 * Finds a world's render settings and its registry of drawables among its services, adding a
 * default-built one when there is none yet.
 */
#include "platform/render/render_settings.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_registry.hpp"

namespace platform {

RenderSettings& RenderSettings::of(World& world) {
    if (auto* s = world.service<RenderSettings>()) return *s;
    return world.addService(std::make_unique<RenderSettings>());
}

RenderRegistry& RenderRegistry::of(World& world) {
    if (auto* r = world.service<RenderRegistry>()) return *r;
    return world.addService(std::make_unique<RenderRegistry>());
}

}  // namespace platform
