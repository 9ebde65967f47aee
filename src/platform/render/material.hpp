// How a surface looks: colour with alpha, main texture with offset and scale (the scrolling world
// textures), named float properties ("_Shininess" sets the specular highlight), and how it blends.
// Materials are shared through MaterialPtr: many renderers may draw with one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/render/texture.hpp"

namespace platform {

enum class RenderMode {
    Opaque,       // depth-tested and depth-written, no blending
    Transparent,  // alpha-blended, drawn after the opaque ones, back to front
    Additive,     // added onto what is behind (glows, sparks), drawn last
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    explicit Material(std::string name = "Material", Colour colour = colours::white,
                      TexturePtr texture = nullptr);

    // A new shared material.
    static MaterialPtr create(std::string name = "Material", Colour colour = colours::white,
                              TexturePtr texture = nullptr);
    // A copy with the same values (a renderer's own material); named after this one with " (Instance)".
    MaterialPtr clone() const;

    std::string name;
    // Multiplies the texture; its alpha is the surface's opacity in Transparent and Additive modes.
    Colour colour = colours::white;
    // nullptr (or a texture that failed to load): the surface shows the colour alone.
    TexturePtr mainTexture;
    // Texture coordinates are uv * mainTextureScale + mainTextureOffset (with repeat: scrolling).
    Vec2 mainTextureOffset{0.0f};
    Vec2 mainTextureScale{1.0f};
    RenderMode renderMode = RenderMode::Opaque;
    // Lit by the scene's lights and ambient term; false shows colour times texture as they are.
    bool lit = true;
    // Lit at the mesh's vertices and the light carried across its triangles, not at each pixel:
    // for a large one-sided surface split finely enough that it looks the same (the ground),
    // whose pixels then cost what unlit ones do.
    bool litPerVertex = false;
    // Draws both faces (leaves, flat signs seen from behind).
    bool twoSided = false;

    // Named float properties. "_Shininess" (0 to 1, from broad to tight) turns on a specular
    // highlight; "_Specular" (default 0.5 when a shininess is set) is its strength.
    void setFloat(std::string_view property, float value);
    // The value, or fallback when it was never set.
    float getFloat(std::string_view property, float fallback = 0.0f) const;
    bool hasFloat(std::string_view property) const;

    // Bumped by every setFloat.
    std::uint64_t floatsVersion() const { return floatsVersion_; }

    // The shading values the named properties come to, resolved at each setFloat so that
    // drawing never looks a name up: the highlight's exponent (0: no highlight) and strength.
    float specularExponent() const { return specularExponent_; }
    float specularStrength() const { return specularStrength_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::uint64_t floatsVersion_ = 0;
    float specularExponent_ = 0.0f;
    float specularStrength_ = 0.5f;
};

}  // namespace platform
