// A scene object: a named, tagged, activatable node with a transform, children and components.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

class Collider;
class Component;
class Object;
class World;

enum class Space { Self, World };

namespace detail {
// What one component class is, asked once for each kind looked up: whether it is a T (the class
// itself, one of its bases, or an interface it implements). The answer is the same for every
// component of the class, so a lookup by kind costs a byte read where it cost a dynamic_cast.
struct ComponentKind {
    // Whether the class has a trigger-enter hook of its own (the physics world skips pairs of
    // colliders whose objects have none).
    bool hearsTriggers = false;
    // The frame hooks the class has of its own, by bit: update, physics step, after update (in
    // the order of World's live lists). The world calls no other.
    std::uint8_t frameHooks = 0;
    // Kinds past this many fall back to a cast per component.
    static constexpr std::size_t capacity = 256;
    enum Answer : std::uint8_t { Unasked, Is, IsNot };
    std::atomic<std::uint8_t> answers[capacity]{};
};
// A number for each kind looked up, the same in every world of the process.
std::size_t newKindQuery();
template <class T>
std::size_t kindQuery() {
    static const std::size_t query = newKindQuery();
    return query;
}
template <class T>
ComponentKind& kindOf() {
    // A class that leaves the base's hook names it with the base's type.
    using Hook = void (Component::*)();
    static ComponentKind kind{
        .hearsTriggers = !std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>,
        .frameHooks = static_cast<std::uint8_t>((std::is_same_v<decltype(&T::update), Hook> ? 0 : 1) |
                                                (std::is_same_v<decltype(&T::fixedUpdate), Hook> ? 0 : 2) |
                                                (std::is_same_v<decltype(&T::lateUpdate), Hook> ? 0 : 4))};
    return kind;
}
}  // namespace detail

// Local position, rotation and scale relative to the parent; world values are derived on demand.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Vec3 localPosition{0.0f};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1.0f};

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    // The world scale, ignoring any shear a rotated parent with uneven scale would add.
    Vec3 lossyScale() const;

    Vec3 localEulerAngles() const { return eulerDegreesFromQuat(localRotation); }
    void setLocalEulerAngles(const Vec3& degrees) { localRotation = quatFromEulerDegrees(degrees); }
    Vec3 eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEulerDegrees(degrees)); }

    // Moves by delta, measured along the object's own axes (Self) or the world's.
    void translate(const Vec3& delta, Space space = Space::Self);
    // Rotates by Euler angles in degrees around the object's own axes (Self) or the world's.
    void rotate(const Vec3& degrees, Space space = Space::Self);

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

private:
    Object& owner_;
};

class Object {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    // Own flag, and whether the object and all its ancestors are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Object* parent() const { return parent_; }
    std::span<Object* const> children() const { return children_; }
    // Re-parents (nullptr: the scene root). With keepWorld the world position, rotation and
    // scale stay as they were; otherwise the local values stay.
    void setParent(Object* parent, bool keepWorld = true);
    bool isDescendantOf(const Object& ancestor) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Adds a component; its creation hook runs when the world next flushes new components
    // (the end of a scene build or of instantiate, or the next frame), after the fields are set.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned), detail::kindOf<T>());
        return ref;
    }

    // The first component of kind T (or implementing interface T), or nullptr. While the
    // object's components go, those already gone are empty places: they are passed over.
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (T* t = c ? as<T>(*c) : nullptr) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        forEach<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls visit(T&) for each component of kind T, in order, without making a list (for code
    // that runs every frame).
    template <class T, class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& c : components_)
            if (T* t = c ? as<T>(*c) : nullptr) visit(*t);
    }
    // This object first, then its ancestors.
    template <class T>
    T* getInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = get<T>()) return t;
        for (Object* child : children_)
            if (T* t = child->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    std::span<const std::unique_ptr<Component>> components() const { return components_; }
    // Whether a component of the object has a trigger-enter hook of its own.
    bool hearsTriggers() const { return triggerListeners_ > 0; }

    // A descendant with this name, depth-first, or nullptr.
    Object* findChild(std::string_view name) const;

    // Offers a named message to each component, in order; returns whether any answered.
    bool sendMessage(std::string_view message, float value = 0.0f) const;

private:
    friend class World;
    void attach(std::unique_ptr<Component> component, detail::ComponentKind& kind);
    // The component as a T, or nullptr: its class's answer, asked of a cast the first time.
    // While the object's components go, a cast each time (one being destroyed is no longer
    // wholly its class, and must not answer for it).
    template <class T>
    T* as(Component& c) const {
        if constexpr (std::is_same_v<T, Component>) {
            return &c;
        } else {
            const std::size_t query = detail::kindQuery<T>();
            detail::ComponentKind* kind = kindOf(c);
            if (!kind || clearing_ || query >= detail::ComponentKind::capacity) return dynamic_cast<T*>(&c);
            std::uint8_t answer = kind->answers[query].load(std::memory_order_relaxed);
            if (answer == detail::ComponentKind::Unasked) {
                answer = dynamic_cast<T*>(&c) ? detail::ComponentKind::Is : detail::ComponentKind::IsNot;
                kind->answers[query].store(answer, std::memory_order_relaxed);
            }
            if (answer == detail::ComponentKind::IsNot) return nullptr;
            if constexpr (requires(Component * p) { static_cast<T*>(p); })
                return static_cast<T*>(&c);
            else
                return dynamic_cast<T*>(&c);  // an interface beside Component
        }
    }
    static detail::ComponentKind* kindOf(const Component& c);
    void clearComponents();
    void refreshActive(bool parentActive);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    bool clearing_ = false;
    int triggerListeners_ = 0;  // components whose class hears trigger enters
};

}  // namespace platform
