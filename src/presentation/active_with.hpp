// Shows one set of objects while another object is active and a second set while it is not: a
// store item's price while it is for sale and its "NEXT RUN" mark once its tick shows.
#pragma once

#include <vector>

#include "platform/core/component.hpp"

namespace hoofbeat {

class ActiveWith : public platform::Component {
public:
    // The object whose being active decides.
    platform::Object* other = nullptr;
    std::vector<platform::Object*> whileActive;
    std::vector<platform::Object*> whileInactive;

    void lateUpdate() override;
};

}  // namespace hoofbeat
