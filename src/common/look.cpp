/*
 * Applies small visual changes to scene objects and reads them back, tolerating absent targets.
 * Each helper that takes an object passes it through checked(), which notes a null one in a dev
 * build, then looks up the component it needs and acts only if that exists. Setters quietly do
 * nothing otherwise, and getters return a neutral value. The list of noted call sites is shared by
 * the whole process and guarded by a mutex.
 */
#include "common/look.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>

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

std::mutex sitesLock;
std::vector<std::string> sites;

// The object, after telling a null one once per call site in the dev build.
template <class O>
O* checked(O* o, const Site& at) {
#if !defined(NDEBUG)
    if (!o) {
        std::string where = at.file_name();
        if (const auto src = where.rfind("src/"); src != std::string::npos) where.erase(0, src);
        where += ":" + std::to_string(at.line());
        const std::lock_guard<std::mutex> hold(sitesLock);
        // The key is file and line, so two calls written on one line share a single report. The
        // search and the insertion stay under one lock, or two threads could both report the same
        // site.
        if (std::find(sites.begin(), sites.end(), where) == sites.end()) {
            sites.push_back(where);
            std::fprintf(stderr, "hoofbeat: a look helper was handed a null reference at %s (in %s)\n",
                         where.c_str(), at.function_name());
        }
    }
#endif
    return o;
}

// Only a null object is reported; an object that merely lacks the component gives null without a
// word. The two lookups below follow the same rule.
platform::Text* label(const Object* o, const Site& at) {
    return checked(o, at) ? o->get<platform::Text>() : nullptr;
}
platform::Graphic* graphic(const Object* o, const Site& at) {
    return checked(o, at) ? o->get<platform::Graphic>() : nullptr;
}
platform::MeshRenderer* renderer(const Object* o, const Site& at) {
    return checked(o, at) ? o->get<platform::MeshRenderer>() : nullptr;
}

}  // namespace

std::vector<std::string> nullReferenceSites() {
    // The copy is made while the lock is held, so the caller's list is unaffected by later
    // reports.
    const std::lock_guard<std::mutex> hold(sitesLock);
    return sites;
}

void setActive(Object* o, bool active, Site at) {
    if (checked(o, at)) o->setActive(active);
}

void setText(Object* o, std::string text, Site at) {
    if (platform::Text* t = label(o, at)) t->text = std::move(text);
}

std::string text(const Object* o, Site at) {
    const platform::Text* t = label(o, at);
    return t ? t->text : std::string();
}

void setTextColour(Object* o, platform::Colour colour, Site at) {
    if (platform::Text* t = label(o, at)) t->colour = colour;
}

platform::Colour textColour(const Object* o, Site at) {
    const platform::Text* t = label(o, at);
    // White stands for a missing label, so a caller cannot tell it from a label that is white.
    return t ? t->colour : platform::colours::white;
}

void setCrossFadeAlpha(Object* o, float alpha, Site at) {
    if (platform::Graphic* g = graphic(o, at)) g->crossFadeAlpha(alpha, 0);
}

void crossFade(Object* o, float alpha, float seconds, Site at) {
    if (platform::Graphic* g = graphic(o, at)) g->crossFadeAlpha(alpha, seconds);
}

float crossFadeAlpha(const Object* o, Site at) {
    const platform::Graphic* g = graphic(o, at);
    // A missing graphic reads as fully opaque.
    return g ? g->canvasAlpha() : 1.0f;
}

void playParticles(Object* o, Site at) {
    if (auto* p = checked(o, at) ? o->get<platform::ParticleSystem>() : nullptr) p->play();
}

void stopParticles(Object* o, Site at) {
    if (auto* p = checked(o, at) ? o->get<platform::ParticleSystem>() : nullptr) p->stop();
}
void setMainTexture(Object* o, const platform::TexturePtr& texture, Site at) {
    if (platform::MeshRenderer* r = renderer(o, at)) r->material()->mainTexture = texture;
}

platform::TexturePtr mainTexture(const Object* o, Site at) {
    platform::MeshRenderer* r = renderer(o, at);
    // Unlike the setters, this reads through sharedMaterial() and accepts a renderer that has
    // none.
    return r && r->sharedMaterial() ? r->sharedMaterial()->mainTexture : nullptr;
}

void setMaterialFloat(Object* o, std::string_view property, float value, Site at) {
    if (platform::MeshRenderer* r = renderer(o, at)) r->material()->setFloat(property, value);
}

// Takes the material itself, so the colour changes for everything that shares it. A null one is
// ignored without a report, as there is no call site to name.
void setMaterialColour(const std::shared_ptr<platform::Material>& material, platform::Colour colour) {
    if (material) material->colour = colour;
}

void setLight(Object* o, float intensity, platform::Colour colour, Site at) {
    if (platform::Light* l = checked(o, at) ? o->get<platform::Light>() : nullptr) {
        l->intensity = intensity;
        l->colour = colour;
    }
}

bool buttonDown(platform::World& world, platform::Input::Key button) {
    const platform::Input* input = world.service<platform::Input>();
    // A world without an input service reads as no button pressed.
    return input && input->getKeyDown(button);
}

}  // namespace hoofbeat::look
