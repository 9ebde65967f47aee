#include "presentation/plated_text.hpp"

#include <algorithm>

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"

namespace hoofbeat {

void PlatedText::lateUpdate() {
    platform::Image* picture = pictureOf_(&object());
    if (!picture || !label) return;
    const bool shown = label->activeInHierarchy();
    picture->setEnabled(shown);
    if (!shown) return;
    const auto* text = label->get<platform::Text>();
    platform::Transform& mine = object().transform();
    const platform::Transform& theirs = label->transform();
    mine.localPosition = theirs.localPosition;
    mine.localScale = theirs.localScale;
    // Fades with the label: its cross-fade and its colour's alpha over the plate's own.
    if (text) picture->crossFadeAlpha(text->canvasAlpha(), 0);
    // As wide as the text, measured once per text.
    if (text && (!fitted_ || fittedTo_ != text->text)) {
        auto* rect = object().get<platform::RectTransform>();
        const auto* canvasService = world().service<platform::ScreenCanvas>();
        const platform::Canvas* root = nullptr;
        for (const platform::Object* o = label; o && !root; o = o->parent())
            root = o->get<platform::Canvas>();
        if (rect && canvasService && root) {
            const auto fit = canvasService->textFit(*label);
            const platform::Vec2 window = canvasService->windowPixels();
            const float perUnit = root->scaleFactor(window);
            if (fit && perUnit > 0) {
                // The label's own pop scale is in the box measured; the plate's is its own.
                const float scale = std::max(theirs.localScale.x, 1e-3f);
                const float width = (fit->textGreatest.x - fit->textLeast.x) / perUnit / scale;
                const float height =
                    (fit->textGreatest.y - fit->textLeast.y) / perUnit / std::max(theirs.localScale.y, 1e-3f);
                rect->sizeDelta = {width + 2 * padding.x, height + 2 * padding.y};
                fittedTo_ = text->text;
                fitted_ = true;
            }
        }
    }
}

}  // namespace hoofbeat
