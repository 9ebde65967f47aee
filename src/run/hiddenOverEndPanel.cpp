#include "run/hiddenOverEndPanel.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/graphic.hpp"
#include "run/game.hpp"

namespace hoofbeat {

void hiddenOverEndPanel::lateUpdate() {
    if (!run) return;
    const bool over = run->Panel && run->Panel->activeInHierarchy();
    // A pass that changed nothing left every picture as this one would set it: with the same
    // answer, the same objects, and no component added, gone, enabled, disabled or moved under
    // another parent since, this one would change nothing either.
    const Seen now{
        run,
        over,
        world().structureChanges(),
        {run->pausebutton, run->chakrabutton, run->chakrabuttonClone, run->chakra2button, run->tap2},
        {run->intromsg1, run->intromsg2, run->intromsg3, run->guiCoin2}};
    if (settled_ && now == seen_) return;
    // Every frame: no list of the pictures is made.
    const auto show = [over](platform::Graphic& g) { g.setEnabled(!over); };
    for (platform::Object* o : now.controls) {
        if (!o) continue;
        o->forEach<platform::Graphic>(show);
    }
    for (platform::Object* o : now.messages) {
        if (!o) continue;
        o->forEach<platform::Graphic>(show);
        for (platform::Object* child : o->children()) child->forEach<platform::Graphic>(show);
    }
    settled_ = world().structureChanges() == now.changes;
    seen_ = now;
}

}  // namespace hoofbeat
