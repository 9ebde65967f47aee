// The screen canvas service: lays out every canvas, builds the quads the renderer draws over the
// world, hit-tests pointer presses and delivers clicks to buttons and toggles.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/service.hpp"
#include "platform/render/screen_draw.hpp"
#include "platform/ui/rect_transform.hpp"

namespace platform {

class Canvas;
class FontCache;
class Object;
class World;

// Pointer presses come from the Input service (mouse and touch) and from injectPointerPress,
// both in window pixels with (0,0) the window's top left. Each press of a frame is hit-tested and
// delivered in the screen-control stage, in order, against the hierarchy as the previous press
// left it. A press goes to the topmost element under it that takes presses (a Graphic with
// raycastTarget, a Button or a Toggle) among active objects only: an inactive object and all
// its descendants are never hit. The press then reaches the nearest Button or Toggle on that
// element or its ancestors; if there is none (a panel), it is swallowed. The window size is what
// the renderer last passed to buildScreen, or 1280x720 when nothing draws (headless).
class ScreenCanvas : public Service, public ScreenLayer {
public:
    explicit ScreenCanvas(World& world);
    ~ScreenCanvas() override;

    // Creates the service and adds it to the world; returns the service the world now owns.
    static ScreenCanvas& install(World& world);

    // Called by a Canvas's creation hook.
    void registerCanvas(Canvas& canvas);

    // The window size that layout and hit testing use.
    Vec2 windowPixels() const { return windowPixels_; }
    void setWindowPixels(Vec2 pixels);

    // A press at this window position, delivered in the next screen-control stage.
    void injectPointerPress(Vec2 windowPixels);
    // Clicks this object's Button or Toggle as a press on it would, in the next screen-control
    // stage: nothing happens if by then the object is inactive in the hierarchy or the control is
    // not interactable or not enabled. Returns false (with a warning) if it carries neither.
    bool click(Object& object);

    // The element a press at this window position would hit now, or nullptr.
    Object* hitTest(Vec2 windowPixels) const;
    // The object's rectangle corners in window pixels (top-left, top-right, bottom-right,
    // bottom-left), as drawn now. False when it is not on an active canvas.
    bool screenCorners(const Object& object, Vec2 out[4]) const;
    // Where the glyphs of the object's Text fall against its rectangle, as laid out now and
    // whether or not the object is shown (at full opacity, whatever its fade): plates are sized by
    // it, and tests use it to find labels whose text runs out of its rectangle. Boxes in window
    // pixels (least and greatest corner), the outline included. Measured from the font's measures:
    // it bakes no glyph atlas, so headless runs never draw a glyph.
    struct TextFit {
        Vec2 textLeast, textGreatest;
        Vec2 rectLeast, rectGreatest;
    };
    // Nothing without a Text, a canvas above it, a font or any glyph.
    std::optional<TextFit> textFit(const Object& object) const;

    // Every press delivered so far (hit or not), for tests and the headless report.
    std::uint64_t pressesDelivered() const { return pressesDelivered_; }

    // ScreenLayer: lays out for this window size and appends every visible element's quads.
    void buildScreen(ScreenDrawList& out, Vec2 windowPixels) override;

    void uiEvents(World& world) override;
    void sceneUnloading(World& world) override;

private:
    struct Pending {
        bool byObject;
        Vec2 position;
        Object* object;
    };
    void deliver(const Pending& press);
    // The root canvases to draw, in drawing order, into sorted_ (kept from frame to frame).
    const std::vector<Canvas*>& sortedCanvases() const;

    World& world_;
    Vec2 windowPixels_{1280.0f, 720.0f};
    std::vector<Canvas*> canvases_;
    std::vector<Pending> pending_;
    // Scratch, kept so that a frame allocates nothing: the canvases in drawing order and the
    // presses being delivered.
    mutable std::vector<Canvas*> sorted_;
    std::vector<Pending> delivering_;
    std::unique_ptr<FontCache> fonts_;
    std::uint64_t pressesDelivered_ = 0;
};

}  // namespace platform
