#include "common/look.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/text.hpp"

namespace hoofbeat::look {

namespace {
platform::Text* label(const Object* o) { return o ? o->get<platform::Text>() : nullptr; }
platform::Graphic* graphic(const Object* o) { return o ? o->get<platform::Graphic>() : nullptr; }
platform::MeshRenderer* renderer(const Object* o) { return o ? o->get<platform::MeshRenderer>() : nullptr; }
}  // namespace

void setActive(Object* o, bool active) {
    if (o) o->setActive(active);
}

void setText(Object* o, std::string text) {
    if (platform::Text* t = label(o)) t->text = std::move(text);
}

std::string text(const Object* o) {
    const platform::Text* t = label(o);
    return t ? t->text : std::string();
}

void setTextColour(Object* o, platform::Colour colour) {
    if (platform::Text* t = label(o)) t->colour = colour;
}

platform::Colour textColour(const Object* o) {
    const platform::Text* t = label(o);
    return t ? t->colour : platform::colours::white;
}

void setCrossFadeAlpha(Object* o, float alpha) {
    if (platform::Graphic* g = graphic(o)) g->crossFadeAlpha(alpha, 0);
}

void crossFade(Object* o, float alpha, float seconds) {
    if (platform::Graphic* g = graphic(o)) g->crossFadeAlpha(alpha, seconds);
}

float crossFadeAlpha(const Object* o) {
    const platform::Graphic* g = graphic(o);
    return g ? g->canvasAlpha() : 1.0f;
}

void playParticles(Object* o) {
    if (auto* p = o ? o->get<platform::ParticleSystem>() : nullptr) p->play();
}

void stopParticles(Object* o) {
    if (auto* p = o ? o->get<platform::ParticleSystem>() : nullptr) p->stop();
}
void setMainTexture(Object* o, const platform::TexturePtr& texture) {
    if (platform::MeshRenderer* r = renderer(o)) r->material()->mainTexture = texture;
}

platform::TexturePtr mainTexture(const Object* o) {
    platform::MeshRenderer* r = renderer(o);
    return r && r->sharedMaterial() ? r->sharedMaterial()->mainTexture : nullptr;
}

void setMaterialFloat(Object* o, std::string_view property, float value) {
    if (platform::MeshRenderer* r = renderer(o)) r->material()->setFloat(property, value);
}

void setMaterialColour(const std::shared_ptr<platform::Material>& material, platform::Colour colour) {
    if (material) material->colour = colour;
}

void setLight(Object* o, float intensity, platform::Colour colour) {
    if (platform::Light* l = o ? o->get<platform::Light>() : nullptr) {
        l->intensity = intensity;
        l->colour = colour;
    }
}

bool buttonDown(platform::World& world, platform::Input::Key button) {
    const platform::Input* input = world.service<platform::Input>();
    return input && input->getKeyDown(button);
}

}  // namespace hoofbeat::look
