#include "run/hidden_over_end_panel.hpp"

#include <initializer_list>

#include "platform/core/object.hpp"
#include "platform/ui/graphic.hpp"
#include "run/game.hpp"

namespace hoofbeat {

void HiddenOverEndPanel::lateUpdate() {
    if (!run) return;
    const bool over = run->Panel && run->Panel->activeInHierarchy();
    // Every frame, whatever turned a picture back on since: no list of the pictures is made.
    const auto show = [over](platform::Graphic& g) { g.setEnabled(!over); };
    for (platform::Object* o :
         {run->pausebutton, run->chakrabutton, run->chakrabuttonClone, run->chakra2button, run->tap2}) {
        if (!o) continue;
        o->forEach<platform::Graphic>(show);
    }
    for (platform::Object* o : {run->intromsg1, run->intromsg2, run->intromsg3, run->guiCoin2}) {
        if (!o) continue;
        o->forEach<platform::Graphic>(show);
        for (platform::Object* child : o->children()) child->forEach<platform::Graphic>(show);
    }
}

}  // namespace hoofbeat
