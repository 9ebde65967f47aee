#include "platform/core/object.hpp"

#include <algorithm>

#include "platform/core/component.hpp"
#include "platform/core/world.hpp"

namespace platform {

// --- Transform -----------------------------------------------------------------------------

Mat4 Transform::localMatrix() const {
    // Built so that a point is scaled first, then rotated, then moved; in another order the scale
    // or rotation would also distort the offset.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::localToWorld() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().localToWorld() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
    const Object* parent = owner_.parent();
    return parent ? Vec3(parent->transform().localToWorld() * Vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::setPosition(const Vec3& world) {
    const Object* parent = owner_.parent();
    localPosition = parent ? Vec3(parent->transform().worldToLocal() * Vec4(world, 1.0f)) : world;
}

Quat Transform::rotation() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().rotation() * localRotation : localRotation;
}

void Transform::setRotation(const Quat& world) {
    const Object* parent = owner_.parent();
    // Solves parent rotation * local = world for the local part.
    localRotation = parent ? glm::normalize(glm::inverse(parent->transform().rotation()) * world) : world;
}

// Multiplied axis by axis with rotation left out, so under a rotated parent with uneven scale it
// is an approximation.
Vec3 Transform::lossyScale() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().lossyScale() * localScale : localScale;
}

namespace {

// Where the object's origin is in the world when neither it nor any object above it rotates or
// scales: its local position plus its parent's offset, summed from the root down, which is
// exactly what the product of their matrices holds in its last column. False for any other
// chain.
bool offsetOfMovingChain(const Object& o, Vec3& offset) {
    const Transform& t = o.transform();
    if (t.localRotation != Quat(1, 0, 0, 0) || t.localScale != Vec3(1.0f)) return false;
    const Object* parent = o.parent();
    if (!parent) {
        offset = t.localPosition;
        return true;
    }
    if (!offsetOfMovingChain(*parent, offset)) return false;
    offset = t.localPosition + offset;
    return true;
}

}  // namespace

void Transform::translate(const Vec3& delta, Space space) {
    const Object* parent = owner_.parent();
    if (!parent) {
        localPosition += space == Space::Self ? localRotation * delta : delta;
        return;
    }
    // The track's movers call this for every object every frame, under spawners and tiles that
    // only ever move: there the parent's matrix is a translation and its inverse a subtraction.
    // The sums are the ones the matrices below would make, in their order, so the result is the
    // same to the bit.
    if (Vec3 offset; offsetOfMovingChain(*parent, offset)) {
        // An object that does not turn moves along the world's axes (turned skips the product).
        const Vec3 at = localPosition + offset;
        const Vec3 to = space == Space::Self ? at + turned(localRotation, delta) : at + delta;
        localPosition = to - offset;
        return;
    }
    // What setPosition(position() + ...) computes, with the parent's matrix made once, not twice.
    const Mat4 parentToWorld = parent->transform().localToWorld();
    const Vec3 at = Vec3(parentToWorld * Vec4(localPosition, 1.0f));
    const Vec3 to =
        space == Space::Self ? at + parent->transform().rotation() * localRotation * delta : at + delta;
    localPosition = Vec3(glm::inverse(parentToWorld) * Vec4(to, 1.0f));
}

void Transform::rotate(const Vec3& degrees, Space space) {
    const Quat q = quatFromEulerDegrees(degrees);
    // Multiplied on the right, q turns about the object's own axes; on the left, as below, about
    // the world's.
    if (space == Space::Self)
        localRotation = glm::normalize(localRotation * q);
    else
        setRotation(glm::normalize(q * rotation()));
}

// --- Object --------------------------------------------------------------------------------

Object::Object(World& world, std::string name) : world_(world), name_(std::move(name)) {}

namespace detail {
std::size_t newKindQuery() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
}  // namespace detail

Object::~Object() { clearComponents(); }

void Object::clearComponents() {
    clearing_ = true;
    // One at a time, first to last, each held in its place while it goes and its place emptied
    // after: a lookup made meanwhile passes over those gone and never meets freed memory. (A
    // vector's clear leaves that order and the places to the library: an optimizer may drop the
    // emptying of a place whose pointer is being destroyed.)
    for (auto& c : components_) {
        delete c.get();
        (void)c.release();
    }
    components_.clear();
    triggerListeners_ = 0;
    clearing_ = false;
}

void Object::attach(std::unique_ptr<Component> component, detail::ComponentKind& kind) {
    component->object_ = this;
    component->kind_ = &kind;
    if (kind.hearsTriggers) ++triggerListeners_;
    Component& ref = *component;
    components_.push_back(std::move(component));
    world_.registerComponent(ref);
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    // With no change here nothing below can change either, so the whole branch is skipped, as when
    // a child of an inactive parent is switched on.
    if (now == activeInHierarchy_) return;
    // Stored first, so that isActiveAndEnabled() already gives the new answer during updateLive().
    activeInHierarchy_ = now;
    for (auto& c : components_) world_.updateLive(*c);
    for (Object* child : children_) child->refreshActive(now);
}

bool Object::isDescendantOf(const Object& ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_) return;
    // A loop in the tree would make the walks up and down it endless.
    if (parent == this || (parent && parent->isDescendantOf(*this))) {
        world_.log().error("refused to parent " + name_ + " under its own descendant " + parent->name_);
        return;
    }
    // Read while the old parent is still linked; afterwards these calls would answer for the new
    // one.
    const Vec3 pos = transform_.position();
    const Quat rot = transform_.rotation();
    const Vec3 scale = transform_.lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        const Vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
        // World scale 6 under a parent of scale 2 gives local 3. Where the parent's scale is 0 the
        // old local scale stays, avoiding a division by zero.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) transform_.localScale[i] = scale[i] / parentScale[i];
    }
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Depth first: a match anywhere under the first child wins over the second child itself.
Object* Object::findChild(std::string_view name) const {
    for (Object* child : children_) {
        if (child->name_ == name) return child;
        if (Object* found = child->findChild(name)) return found;
    }
    return nullptr;
}

bool Object::sendMessage(std::string_view message, float value) const {
    bool answered = false;
    // A component may add components while answering: index, do not iterate.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        world_.guarded(this, "message", [&] { answered |= c->onMessage(message, value); });
    }
    return answered;
}

// --- Component -----------------------------------------------------------------------------

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().updateLive(*this);
}

void Component::restUpdate() {
    constexpr unsigned bit = 1u << World::UpdateHook;
    if (restingHooks_ & bit) return;
    restingHooks_ |= bit;
    world().unlist(*this, bit);
}

void Component::wakeUpdate() {
    constexpr unsigned bit = 1u << World::UpdateHook;
    if (!(restingHooks_ & bit)) return;
    restingHooks_ &= ~bit;
    // Listed again only where it would be listed had it never rested.
    if (started_ && live_) world().list(*this);
}

void Component::startRoutine(std::string_view name, float delay, PendingStarts, std::function<void()> body) {
    World& w = world();
    // A wait started in a physics step counts from that step's time, not the frame's: routines
    // restarted every step would otherwise lose up to a step and a frame on every wait.
    const Time& t = w.time();
    const double from = t.inFixedStep() ? t.fixedTime() : t.time();
    w.routines().start(*this, name, from + delay, t.frameCount(), std::move(body));
}

void Component::stopRoutines(std::string_view name) { world().routines().stop(*this, name); }

bool Component::hasRoutine(std::string_view name) const { return world().routines().has(*this, name); }

}  // namespace platform
