/*
 * Turns the registered canvases into quads for drawing and pointer presses into button and toggle
 * presses. Drawing and hit testing share one path: sortedCanvases picks and orders the root
 * canvases, then walk visits each tree parent first, handing every object its layout. Because both
 * use that same order and the stored window size, a press lands on what was drawn last at that
 * point. Presses from input, injection and click are gathered into one batch in uiEvents and
 * passed one by one to deliver. Canvases and queued presses are held as bare pointers, so
 * sceneUnloading must drop them.
 */
#include "platform/ui/screen_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/font_cache.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/text_mesh.hpp"
#include "platform/ui/toggle.hpp"

namespace platform {

namespace {
Colour withAlpha(Colour c, float alpha) {
    c.a *= alpha;
    return c;
}

// Checks every enabled component, since a graphic with raycastTarget off does not rule out a
// button or toggle on the same object. Opacity plays no part: a fully faded graphic still takes
// presses.
bool takesPresses(const Object& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get())) return true;
    }
    return false;
}

// Whether a window-pixel point falls inside the element's rectangle (any rotation or scale).
bool contains(const ElementLayout& layout, Vec2 point) {
    const Mat4& m = layout.toPixels;
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // The division by det below needs this guard.
    if (std::abs(det) < 1e-12f) return false;  // scaled to nothing
    // An element of no width or height covers no point, not even its own edge or centre.
    if (!(layout.rect.width > 0 && layout.rect.height > 0)) return false;
    // Columns 0 and 1 of the matrix hold the linear part and column 3 the origin in pixels. For
    // example, with scale 2, y flipped and the origin at (640, 360), det is -4 and the point (660,
    // 340) gives d = (20, -20) and local = (10, 10), up and right of the pivot.
    const Vec2 d = point - Vec2(m[3][0], m[3][1]);
    // Inverse of the 2x2 linear part, applied to the offset from the element's origin.
    const Vec2 local{(m[1][1] * d.x - m[1][0] * d.y) / det, (-m[0][1] * d.x + m[0][0] * d.y) / det};
    return layout.rect.contains(local);
}

// Depth-first over active objects in drawing order.
template <class Visit>
void walk(const Object& object, const ElementLayout& layout, Visit& visit) {
    // Covers the root object; children are tested before the recursive call so that no layout is
    // worked out for an inactive one.
    if (!object.activeInHierarchy()) return;
    visit(object, layout);
    for (const Object* child : object.children())
        if (child->activeInHierarchy()) walk(*child, childLayout(*child, layout), visit);
}
}  // namespace

ScreenCanvas::ScreenCanvas(World& world)
    : world_(world), fonts_(std::make_unique<FontCache>(world.resources(), world.log())) {
    // Canvases made before the service was added.
    for (const auto& o : world.objects())
        for (Canvas* c : o->getAll<Canvas>()) registerCanvas(*c);
}

ScreenCanvas::~ScreenCanvas() = default;

ScreenCanvas& ScreenCanvas::install(World& world) {
    return world.addService(std::make_unique<ScreenCanvas>(world));
}

// Ignores a canvas already in the list, which would otherwise be drawn twice.
void ScreenCanvas::registerCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

// A size with a zero or negative side is ignored and the last usable one stays in force, so layout
// never divides up an empty window.
void ScreenCanvas::setWindowPixels(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) windowPixels_ = pixels;
}

// The returned reference is to sorted_, which the next call rebuilds, so code looping over the
// result must not call this again, directly or through hitTest.
const std::vector<Canvas*>& ScreenCanvas::sortedCanvases() const {
    std::vector<Canvas*>& roots = sorted_;
    roots.clear();
    for (Canvas* c : canvases_) {
        // A canvas inside another is drawn as part of the outer one.
        if (rootCanvasOf(c->object()) != c) continue;
        if (!c->isActiveAndEnabled()) continue;
        roots.push_back(c);
    }
    // By sorting order, ties in creation order. By insertion, in place: there are a handful of
    // canvases, and std::stable_sort would take a buffer from the heap every frame.
    for (std::size_t i = 1; i < roots.size(); ++i) {
        Canvas* c = roots[i];
        std::size_t j = i;
        // Strictly less keeps equal orders as they were registered. Orders 0, 2, 1: at i = 2 the
        // canvas of order 1 shifts the 2 right and stops at the 0, giving 0, 1, 2.
        for (; j > 0 && c->sortingOrder < roots[j - 1]->sortingOrder; --j) roots[j] = roots[j - 1];
        roots[j] = c;
    }
    return roots;
}

void ScreenCanvas::buildScreen(ScreenDrawList& out, Vec2 windowPixels) {
    setWindowPixels(windowPixels);
    fonts_->nextFrame();
    for (Canvas* canvas : sortedCanvases()) {
        // Uses the stored size, not the argument, which setWindowPixels may have turned down.
        const float pixelsPerUnit = canvas->scaleFactor(windowPixels_);
        auto visit = [&](const Object& o, const ElementLayout& layout) {
            for (const auto& c : o.components()) {
                auto* g = dynamic_cast<const Graphic*>(c.get());
                if (!g || !g->enabled()) continue;
                const float alpha = g->canvasAlpha();
                if (auto* text = dynamic_cast<const Text*>(g)) {
                    // Text gets the cross-fade alpha unmultiplied because appendText combines it
                    // with the text's own colour and outline.
                    appendText(*text, layout, pixelsPerUnit, alpha, *fonts_, out);
                    continue;
                }
                ScreenQuad q;
                pixelCorners(layout, q.corners);
                q.colour = withAlpha(g->colour, alpha);
                if (q.colour.a <= 0) continue;
                if (auto* image = dynamic_cast<const Image*>(g)) {
                    q.texture = image->sprite;
                } else if (auto* raw = dynamic_cast<const RawImage*>(g)) {
                    q.texture = raw->texture;
                    // uvRect has (0,0) at the texture's bottom left; quads at its top left.
                    const Rect& uv = raw->uvRect;
                    // A uvRect of y 0.25 and height 0.5 gives top 0.25 and bottom 0.75. The four
                    // uv entries follow the corner order of pixelCorners, starting at the top
                    // left.
                    const float top = 1.0f - (uv.y + uv.height), bottom = 1.0f - uv.y;
                    q.uv[0] = {uv.x, top};
                    q.uv[1] = {uv.x + uv.width, top};
                    q.uv[2] = {uv.x + uv.width, bottom};
                    q.uv[3] = {uv.x, bottom};
                } else {
                    // Other kinds of graphic draw nothing, yet can still take presses in hitTest.
                    continue;
                }
                out.add(std::move(q));
            }
        };
        walk(canvas->object(), rootLayout(*canvas, windowPixels_), visit);
    }
}

Object* ScreenCanvas::hitTest(Vec2 point) const {
    const Object* hit = nullptr;
    for (Canvas* canvas : sortedCanvases()) {
        auto visit = [&](const Object& o, const ElementLayout& layout) {
            // Later visits are drawn on top, so each match replaces the one before and the last
            // one standing is the topmost.
            if (takesPresses(o) && contains(layout, point)) hit = &o;
        };
        walk(canvas->object(), rootLayout(*canvas, windowPixels_), visit);
    }
    return const_cast<Object*>(hit);
}

bool ScreenCanvas::screenCorners(const Object& object, Vec2 out[4]) const {
    ElementLayout layout;
    if (!object.activeInHierarchy() || !layoutOf(object, windowPixels_, layout)) return false;
    pixelCorners(layout, out);
    return true;
}

std::optional<ScreenCanvas::TextFit> ScreenCanvas::textFit(const Object& object) const {
    const Text* text = object.get<Text>();
    const Canvas* root = rootCanvasOf(object);
    ElementLayout layout;
    if (!text || !root || !layoutOf(object, windowPixels_, layout)) return std::nullopt;
    const auto grow = [](Vec2& least, Vec2& greatest, const Vec2(&corners)[4]) {
        for (const Vec2& c : corners) {
            least = glm::min(least, c);
            greatest = glm::max(greatest, c);
        }
    };
    // Starting from inverted infinities lets the first corner set both bounds. The rectangle's box
    // is axis-aligned, so for a turned element it is larger than the element itself.
    TextFit fit{Vec2(INFINITY), Vec2(-INFINITY), Vec2(INFINITY), Vec2(-INFINITY)};
    if (!measureText(*text, layout, root->scaleFactor(windowPixels_), *fonts_, fit.textLeast,
                     fit.textGreatest))
        return std::nullopt;
    Vec2 rect[4];
    pixelCorners(layout, rect);
    grow(fit.rectLeast, fit.rectGreatest, rect);
    return fit;
}

void ScreenCanvas::injectPointerPress(Vec2 windowPixels) {
    pending_.push_back({false, windowPixels, nullptr});
}

bool ScreenCanvas::click(Object& object) {
    for (const Object* o = &object; o; o = o->parent()) {
        if (o->get<Button>() || o->get<Toggle>()) {
            // Queues the object that was asked for, not the control found above it; deliver
            // repeats the climb and tests active and enabled state at that time.
            pending_.push_back({true, Vec2(0.0f), &object});
            return true;
        }
    }
    world_.log().warning("click on " + object.name() + " does nothing: it has no button or toggle");
    return false;
}

void ScreenCanvas::deliver(const Pending& press) {
    // Counted before the target is looked up, so misses count too.
    ++pressesDelivered_;
    Object* target = press.byObject ? press.object : hitTest(press.position);
    if (!target || !target->activeInHierarchy()) return;
    // The nearest control at or above the element takes the press; a panel without one swallows it.
    for (Object* o = target; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            // A disabled control does not swallow the press: the search moves on to the next
            // component, then to the parent.
            if (!c->enabled()) continue;
            if (auto* button = dynamic_cast<Button*>(c.get())) {
                button->press();
                return;
            }
            if (auto* toggle = dynamic_cast<Toggle*>(c.get())) {
                toggle->press();
                return;
            }
        }
        // Ends the climb at the outermost canvas; a nested canvas lets it go on.
        if (o->get<Canvas>() && rootCanvasOf(*o) == o->get<Canvas>()) return;
    }
}

void ScreenCanvas::uiEvents(World& world) {
    std::vector<Pending>& presses = delivering_;
    presses.clear();
    if (const Input* input = world.service<Input>())
        for (const Input::PointerPress& p : input->pointerPresses())
            presses.push_back({false, p.position, nullptr});
    // Presses injected during this batch's clicks wait for the next frame.
    presses.insert(presses.end(), pending_.begin(), pending_.end());
    // Must come after the copy and before delivery, or presses queued by a handler would be lost.
    pending_.clear();
    for (std::size_t i = 0; i < presses.size(); ++i) deliver(presses[i]);
}

void ScreenCanvas::sceneUnloading(World&) {
    canvases_.clear();
    pending_.clear();
}

}  // namespace platform
