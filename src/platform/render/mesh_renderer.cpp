/*
 * Lists a mesh renderer in its world's registry from awake until destruction, and copies a shared
 * material only once material() or setAlpha() needs one to change.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_registry.hpp"

namespace platform {

MeshRenderer::MeshRenderer(MeshPtr mesh, MaterialPtr material)
    : mesh_(std::move(mesh)), material_(std::move(material)) {}

MeshRenderer::~MeshRenderer() {
    // Still null if awake never ran, and then there is no entry to take out.
    if (registry_) RenderRegistry::remove(registry_->meshRenderers, this);
}

void MeshRenderer::awake() {
    registry_ = &RenderRegistry::of(world());
    registry_->meshRenderers.push_back(this);
}

void MeshRenderer::setSharedMaterial(MaterialPtr material) {
    material_ = std::move(material);
    owned_ = false;
}

const MaterialPtr& MeshRenderer::material() {
    if (!owned_) {
        // From here on, changes to the former shared material no longer reach this renderer.
        material_ = material_ ? material_->clone() : Material::create();
        owned_ = true;
    }
    return material_;
}

float MeshRenderer::alpha() const { return material_ ? material_->colour.a : 1.0f; }

void MeshRenderer::setAlpha(float alpha) { material()->colour.a = alpha; }

}  // namespace platform
