/*
 * Each late update shows this object's picture while other is active; null hides it.
 */
#include "presentation/shownWith.hpp"

#include "platform/ui/image.hpp"

namespace hoofbeat {

void shownWith::lateUpdate() {
    if (auto* picture = pictureOf_(&object())) picture->setEnabled(other && other->activeInHierarchy());
}

}  // namespace hoofbeat
