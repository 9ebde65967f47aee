// A component lookup kept between frames, for the references an update hook follows every time
// it runs: `CachedGet<T> runOf_; ... runOf_(maingame)` answers as `maingame->get<T>()` would.
#pragma once

#include "platform/core/object.hpp"

namespace platform {

// Remembers the component found on the object it was last asked about. It looks again when asked
// about another object (a reference set after set-up, or moved) and while none was found (one
// may be added later). Once found, the answer holds for that object's life: components are never
// taken off an object, and one added later goes after it, so the first of its kind stays first.
template <class T>
class CachedGet {
public:
    T* operator()(const Object* on) const {
        if (on != from_ || !found_) {
            from_ = on;
            found_ = on ? on->get<T>() : nullptr;
        }
        return found_;
    }

private:
    mutable const Object* from_ = nullptr;
    mutable T* found_ = nullptr;
};

}  // namespace platform
