/*
 * Builds and copies materials, and keeps their named floats in a map from which setFloat derives
 * the highlight values.
 */
#include "platform/render/material.hpp"

#include <algorithm>

namespace platform {

Material::Material(std::string name, Colour colour, TexturePtr texture)
    : name(std::move(name)), colour(colour), mainTexture(std::move(texture)) {}

MaterialPtr Material::create(std::string name, Colour colour, TexturePtr texture) {
    return std::make_shared<Material>(std::move(name), colour, std::move(texture));
}

MaterialPtr Material::clone() const {
    // The copy shares the texture but has its own floats, so later setFloat calls on either leave
    // the other alone.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

void Material::setFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end())
        floats_.emplace(std::string(property), value);
    else
        it->second = value;
    ++floatsVersion_;
    // A shininess of 0.5 gives exponent 64. A stored 0 gives 1, not 0, so the highlight stays on
    // once the property is set.
    specularExponent_ = hasFloat("_Shininess") ? std::max(1.0f, getFloat("_Shininess") * 128.0f) : 0.0f;
    specularStrength_ = getFloat("_Specular", 0.5f);
}

float Material::getFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

bool Material::hasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

}  // namespace platform
