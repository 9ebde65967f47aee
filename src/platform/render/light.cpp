/*
 * Lists a light in its world's registry on awake; the destructor unlists it, unless awake never
 * ran.
 */
#include "platform/render/light.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_registry.hpp"

namespace platform {

Light::~Light() {
    if (registry_) RenderRegistry::remove(registry_->lights, this);
}

void Light::awake() {
    registry_ = &RenderRegistry::of(world());
    registry_->lights.push_back(this);
}

}  // namespace platform
