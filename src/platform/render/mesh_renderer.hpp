// Draws a mesh at its object's transform with a material. The material is shared until the
// renderer is asked for material(), which gives it its own copy (so one coin can fade alone).
#pragma once

#include "platform/core/component.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"

namespace platform {

class RenderRegistry;

class MeshRenderer : public Component, public AlphaTarget {
public:
    explicit MeshRenderer(MeshPtr mesh = nullptr, MaterialPtr material = nullptr);
    ~MeshRenderer() override;

    const MeshPtr& mesh() const { return mesh_; }
    void setMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

    // The material as set, possibly shared with other renderers (nullptr draws nothing).
    const MaterialPtr& sharedMaterial() const { return material_; }
    // Sets a (possibly shared) material; a later material() copies it again.
    void setSharedMaterial(MaterialPtr material);
    // This renderer's own material: on the first call the shared one is replaced by a copy of
    // it (a new default material when none was set), which later calls return.
    const MaterialPtr& material();
    // Whether material() has made this renderer's own copy.
    bool ownsMaterial() const { return owned_; }

    // AlphaTarget: the material's colour alpha; setting it goes through material().
    float alpha() const override;
    void setAlpha(float alpha) override;

    void awake() override;

private:
    MeshPtr mesh_;
    MaterialPtr material_;
    bool owned_ = false;
    RenderRegistry* registry_ = nullptr;
};

}  // namespace platform
