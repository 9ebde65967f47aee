/*
 * Reads and changes the text, colour, fade and active state of scene objects on behalf of callers
 * that may hold a null pointer. Two private lookups turn an object into its Text or Graphic
 * component. When a lookup finds nothing, the text and fade setters do nothing and the matching
 * readers return a neutral default. Key queries go through the world's Input service instead.
 */
#include "run/look.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/text.hpp"

namespace hoofbeat::look {

namespace {
platform::Text* label(const Object* o) { return o ? o->get<platform::Text>() : nullptr; }
platform::Graphic* graphic(const Object* o) { return o ? o->get<platform::Graphic>() : nullptr; }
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

// A duration of zero makes the change immediate, which gives a following crossFade its starting
// alpha.
void setCrossFadeAlpha(Object* o, float alpha) {
    if (platform::Graphic* g = graphic(o)) g->crossFadeAlpha(alpha, 0);
}

void crossFade(Object* o, float alpha, float seconds) {
    if (platform::Graphic* g = graphic(o)) g->crossFadeAlpha(alpha, seconds);
}

// Without a graphic the answer is 1, the same as for one that is fully shown.
float crossFadeAlpha(const Object* o) {
    const platform::Graphic* g = graphic(o);
    return g ? g->canvasAlpha() : 1.0f;
}

void playParticles(Object*) {}
void stopParticles(Object*) {}
void setMainTexture(Object*, const platform::TexturePtr&) {}
platform::TexturePtr mainTexture(const Object*) { return nullptr; }
void setMaterialFloat(Object*, std::string_view, float) {}
void setMaterialColour(const std::shared_ptr<platform::Material>&, platform::Colour) {}
void setLight(Object*, float, platform::Colour) {}

// A world without an Input service reports the button as not pressed.
bool buttonDown(platform::World& world, std::string_view name) {
    const platform::Input* input = world.service<platform::Input>();
    return input && input->getKeyDown(name);
}

}  // namespace hoofbeat::look
