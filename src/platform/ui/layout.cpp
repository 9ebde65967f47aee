/*
 * Places canvas elements on the window: each gets a rectangle about its own origin and a matrix
 * from there to pixels. The root canvas supplies the first layout, and every level below is
 * derived from its parent's, so a lookup climbs to the outermost canvas and composes on the way
 * back. Nothing is cached here.
 */
#include "platform/ui/layout.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/screen_canvas.hpp"

namespace platform {

ElementLayout rootLayout(const Canvas& canvas, Vec2 windowPixels) {
    const float s = canvas.scaleFactor(windowPixels);
    ElementLayout out;
    // Canvas units with y up to pixels with y down.
    out.toPixels = Mat4(1.0f);
    out.toPixels[0][0] = s;
    out.toPixels[1][1] = -s;
    // At scale 1.5 in a window 720 high, y 0 lands on pixel row 720 and y 480 on row 0.
    out.toPixels[3][1] = windowPixels.y;
    out.rect = canvas.rectFor(windowPixels);
    return out;
}

ElementLayout childLayout(const Object& child, const ElementLayout& parent) {
    ElementLayout out;
    const Mat4 own = child.transform().localMatrix();
    const RectTransform* rt = child.get<RectTransform>();
    // Without a RectTransform the object passes its parent's rectangle on, moved by its own
    // matrix.
    if (!rt) {
        out.toPixels = parent.toPixels * own;
        out.rect = parent.rect;
        return out;
    }
    const Vec2 parentSize = parent.rect.size();
    const Vec2 span = (rt->anchorMax - rt->anchorMin) * parentSize;
    const Vec2 size = span + rt->sizeDelta;
    const Vec2 pivotAt =
        parent.rect.min() + rt->anchorMin * parentSize + span * rt->pivot + rt->anchoredPosition;
    // The own matrix applies first, so it turns and scales about the pivot. In a 400x200 parent at
    // 0,0, anchors and pivot of 0.5 with sizeDelta 100x40 put the pivot at 200,100 and the
    // rectangle at -50,-20.
    out.toPixels = parent.toPixels * glm::translate(Mat4(1.0f), Vec3(pivotAt, 0.0f)) * own;
    out.rect = Rect{-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    return out;
}

const Canvas* rootCanvasOf(const Object& object) {
    const Canvas* root = nullptr;
    // No early exit: the outermost canvas must win over nested ones.
    for (const Object* o = &object; o; o = o->parent())
        if (const Canvas* c = o->get<Canvas>()) root = c;
    return root;
}

namespace {
bool layoutDown(const Object& object, const Canvas& root, Vec2 windowPixels, ElementLayout& out) {
    if (&object == &root.object()) {
        out = rootLayout(root, windowPixels);
        return true;
    }
    if (!object.parent()) return false;
    ElementLayout parent;
    if (!layoutDown(*object.parent(), root, windowPixels, parent)) return false;
    out = childLayout(object, parent);
    return true;
}
}  // namespace

// On false, out is left unwritten.
bool layoutOf(const Object& object, Vec2 windowPixels, ElementLayout& out) {
    const Canvas* root = rootCanvasOf(object);
    return root && layoutDown(object, *root, windowPixels, out);
}

Vec2 layoutWindow(const World& world) {
    const ScreenCanvas* canvas = world.service<ScreenCanvas>();
    return canvas ? canvas->windowPixels() : Vec2(1280.0f, 720.0f);
}

void pixelCorners(const ElementLayout& layout, Vec2 out[4]) {
    const Rect& r = layout.rect;
    // Top left first, then clockwise, with y up.
    const Vec2 local[4] = {
        {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}, {r.x, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec2(layout.toPixels * Vec4(local[i], 0.0f, 1.0f));
}

}  // namespace platform
