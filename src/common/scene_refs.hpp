// A component's references to scene objects, declared once as a table of where the object sits in
// the scene and the member it fills: the scene wires the component by it, and the tests check the
// wiring and build their small worlds from it.
#pragma once

#include <span>
#include <string_view>

namespace platform {
class Object;
class World;
}  // namespace platform

namespace hoofbeat {

template <class C>
struct SceneRef {
    // The object's name, or a path "parent/child" where the name alone is not unique.
    std::string_view name;
    platform::Object* C::*field;
};

// The object at a path: the first object of the first name, then the first descendant of each
// next name. Null when there is none.
platform::Object* findByPath(const platform::World& world, std::string_view path);

// Points every reference of the component still empty at the object at its path.
template <class C>
void wireSceneRefs(const platform::World& world, C& component) {
    for (const SceneRef<C>& ref : C::sceneRefs())
        if (!(component.*ref.field)) component.*ref.field = findByPath(world, ref.name);
}

}  // namespace hoofbeat
