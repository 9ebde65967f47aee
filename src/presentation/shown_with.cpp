/*
 * Each late update shows this object's picture while other is active; null hides it.
 */
#include "presentation/shown_with.hpp"

#include "platform/ui/image.hpp"

namespace hoofbeat {

void ShownWith::lateUpdate() {
    if (auto* picture = pictureOf_(&object())) picture->setEnabled(other && other->activeInHierarchy());
}

}  // namespace hoofbeat
