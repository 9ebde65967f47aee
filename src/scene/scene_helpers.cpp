/*
 * Builds the recurring pieces of a scene: it loads assets through the world's services and
 * assembles objects with their components. The screen builders stack on one another: element
 * places a bare rectangle, image and label add a picture or text to it, and shadowedLabel and
 * labelledButton combine those. The new objects belong to the world, and callers get references or
 * pointers to adjust afterwards.
 */
#include "scene/scene_helpers.hpp"

#include "platform/audio/audio_service.hpp"
#include "platform/core/later_loads.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"

namespace hoofbeat::scene {

// The cache belongs to this object, so two Textures share nothing; the world is held by reference
// and must outlive it.
Textures::Textures(platform::World& world)
    : world_(world), cache_(std::make_unique<platform::TextureCache>(world.resources())) {}
Textures::~Textures() = default;
platform::TexturePtr Textures::operator()(std::string_view path) { return cache_->load(path); }
// Shares the cache with the immediate load. The LaterLoads service is looked up on each call and
// passed on even when it is null.
platform::TexturePtr Textures::later(std::string_view path) {
    return cache_->loadLater(path, world_.service<platform::LaterLoads>());
}

Object& element(platform::World& world, const char* name, Object& parent, const Place& place) {
    Object& o = world.createObject(name, &parent);
    auto& rect = o.add<platform::RectTransform>();
    // With both anchors on one point, sizeDelta is the element's full size instead of an addition
    // to a stretched area.
    rect.anchorMin = rect.anchorMax = place.anchor;
    // The offset therefore leads to the element's centre: anchor {1, 1}, offset -58 and width 76
    // span 96 to 20 units left of the parent's right edge.
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = place.size;
    rect.anchoredPosition = place.offset;
    return o;
}

Object& image(platform::World& world, const char* name, Object& parent, const Place& place,
              platform::TexturePtr texture, platform::Colour colour) {
    Object& o = element(world, name, parent, place);
    auto& img = o.add<platform::Image>();
    img.sprite = std::move(texture);
    img.colour = colour;
    img.raycastTarget = false;
    return o;
}

Object& label(platform::World& world, const char* name, Object& parent, const Place& place, const char* text,
              float fontSize, platform::Colour colour, platform::TextAnchor alignment) {
    Object& o = element(world, name, parent, place);
    auto& t = o.add<platform::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.colour = colour;
    t.alignment = alignment;
    // A label only shows: a press on it goes to the control beneath (a button it sits on, or the
    // tap area under the score and the banner).
    t.raycastTarget = false;
    return o;
}

ShadowedLabel shadowedLabel(platform::World& world, const char* name, const char* shadowName, Object& parent,
                            const Place& place, const char* text, float fontSize, platform::Colour colour) {
    Place under = place;
    // The shift grows with the font: size 72 gives 4.32 units right and, as y points up, 4.32
    // down.
    under.offset += Vec2(fontSize * 0.06f, -fontSize * 0.06f);
    // Created first so that it lies beneath the front text. Nothing links the two afterwards: a
    // change of text or size must be made to both.
    Object& shadow = label(world, shadowName, parent, under, text, fontSize, {0, 0, 0, 0.55f});
    Object& front = label(world, name, parent, place, text, fontSize, colour);
    return {&front, &shadow};
}

Object& labelledButton(platform::World& world, const char* name, Object& parent, const Place& place,
                       platform::TexturePtr background, const char* text, float fontSize,
                       std::function<void()> onClick) {
    Object& o = image(world, name, parent, place, std::move(background));
    // image() turned this off; the button needs it to receive presses.
    o.get<platform::Image>()->raycastTarget = true;
    o.add<platform::Button>().onClick = std::move(onClick);
    label(world, "label", o, {{0.5f, 0.5f}, {0, 0}, place.size}, text, fontSize);
    return o;
}

platform::AudioClipPtr clip(platform::World& world, std::string_view path) {
    if (auto* audio = world.service<platform::AudioService>()) return audio->loadClip(path);
    return nullptr;
}

platform::AudioClipPtr laterClip(platform::World& world, std::string_view path) {
    if (auto* audio = world.service<platform::AudioService>())
        return audio->loadClipLater(path, world.service<platform::LaterLoads>());
    return nullptr;
}

void burst(platform::ParticleSystem& p, int count, float radius, platform::ParticleRange speed,
           platform::ParticleRange size, platform::ParticleRange life) {
    p.duration = 1.0f;
    // Replaces any earlier list with a single burst at time zero.
    p.bursts = {{0.0f, count}};
    // A caller wanting another shape must set it after this call, as it is overwritten here;
    // looping, material and colours are left alone.
    p.shape = platform::ParticleShape::Sphere;
    p.shapeRadius = radius;
    p.startSpeed = speed;
    p.startSize = size;
    p.startLifetime = life;
}

}  // namespace hoofbeat::scene
