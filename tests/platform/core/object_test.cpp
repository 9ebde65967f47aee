#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/cached_get.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Object, SetParentKeepsWorldPositionRotationAndScale) {
    TestWorld w;
    Object& parent = w.createObject("parent");
    parent.transform().localPosition = {10, 2, -3};
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().localScale = {2, 2, 2};
    Object& child = w.createObject("child");
    child.transform().localPosition = {1, 1, 1};

    // By default the world pose is kept by rewriting the local values: under this parent, local
    // scale must become 0.5 and local position (-0.5, 4.5, 2).
    child.setParent(&parent);
    expectNear(child.transform().position(), {1, 1, 1});
    expectNear(child.transform().lossyScale(), {1, 1, 1});
    EXPECT_EQ(parent.children().size(), 1u);

    // With no parent, local and world values coincide, so the local position shows whether
    // detaching kept the place.
    child.setParent(nullptr);
    expectNear(child.transform().localPosition, {1, 1, 1});

    // Without keepWorld the local values stay and the world position follows the parent.
    child.setParent(&parent, false);
    // The local (1, 1, 1) is doubled to (2, 2, 2), turned a quarter about z to (-2, 2, 2), then
    // shifted to (8, 4, -1).
    expectNear(child.transform().position(), Vec3(10, 2, -3) + Vec3(-2, 2, 2));
}

TEST(Object, TranslateAndDirectionsFollowOwnAxes) {
    TestWorld w;
    Object& o = w.createObject("o");
    o.transform().setLocalEulerAngles({0, 0, 90});  // own x now points along world y
    o.transform().translate({1, 0, 0});
    expectNear(o.transform().position(), {0, 1, 0});
    expectNear(o.transform().right(), {0, 1, 0});
    expectNear(o.transform().up(), {-1, 0, 0});
    // World space ignores the object's rotation, so x grows here although its own x axis points
    // along y.
    o.transform().translate({1, 0, 0}, Space::World);
    expectNear(o.transform().position(), {1, 1, 0});

    o.transform().rotate({0, 0, -90});
    expectNear(o.transform().right(), {1, 0, 0});
    // Angles are in degrees and recovered from the rotation, hence the looser tolerance.
    expectNear(o.transform().localEulerAngles(), {0, 0, 0}, 1e-3f);
}

TEST(Object, TranslateUnderParentsMovesExactlyAsSettingTheMovedPosition) {
    // Runs are compared to the bit: a move by translate must land where setPosition of the moved
    // world position does, under turned, scaled and nested parents alike.
    struct Case {
        Vec3 parentAt, parentTurn, parentScale, grandAt, grandTurn;
    };
    const Case cases[] = {
        {Vec3(0), Vec3(0), Vec3(1), Vec3(0), Vec3(0)},
        {Vec3(3, -2, 7), Vec3(0, 90, 0), Vec3(1), Vec3(0), Vec3(0)},
        {Vec3(0.3f, 1, -4), Vec3(10, 33, -71), Vec3(2, 0.5f, 3), Vec3(0), Vec3(0)},
        {Vec3(1, 2, 3), Vec3(-20, 5, 45), Vec3(1.5f), Vec3(-8, 0.25f, 11), Vec3(0, 0, 30)},
    };
    for (const Case& c : cases) {
        for (Space space : {Space::Self, Space::World}) {
            TestWorld w;
            Object& grand = w.createObject("grand");
            grand.transform().localPosition = c.grandAt;
            grand.transform().setLocalEulerAngles(c.grandTurn);
            Object& parent = w.createObject("parent", &grand);
            parent.transform().localPosition = c.parentAt;
            parent.transform().setLocalEulerAngles(c.parentTurn);
            parent.transform().localScale = c.parentScale;
            Object& a = w.createObject("a", &parent);
            Object& b = w.createObject("b", &parent);
            for (Object* o : {&a, &b}) {
                o->transform().localPosition = Vec3(0.7f, -1.3f, 2.1f);
                o->transform().setLocalEulerAngles(Vec3(15, -40, 5));
            }
            for (int i = 0; i < 50; ++i) {
                const Vec3 delta(-0.187f * (i + 1) / 60.0f, 0.01f * i, 0.003f);
                a.transform().translate(delta, space);
                const Vec3 d = space == Space::Self ? b.transform().rotation() * delta : delta;
                b.transform().setPosition(b.transform().position() + d);
                ASSERT_EQ(a.transform().localPosition, b.transform().localPosition) << "step " << i;
            }
        }
    }
}

TEST(Object, ActiveInHierarchyFollowsAncestorsAndReportsChanges) {
    TestWorld w;
    std::vector<std::string> journal;
    Object& root = w.createObject("root");
    Object& mid = w.createObject("mid", &root);
    Object& leaf = w.createObject("leaf", &mid);
    leaf.add<testing_support::Recorder>(journal);
    // Lets the first-frame callbacks happen before the journal is cleared, leaving only entries
    // caused by the switches below.
    w.step();
    journal.clear();

    root.setActive(false);
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(leaf.activeInHierarchy());
    // The leaf is already inactive through root, so this adds no entry; it then keeps the leaf
    // inactive when root returns. Four switches thus give only two changes.
    mid.setActive(false);
    root.setActive(true);
    EXPECT_FALSE(leaf.activeInHierarchy());
    mid.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"disable", "enable"}));

    // Re-parenting under an inactive object deactivates too.
    Object& off = w.createObject("off");
    off.setActive(false);
    leaf.setParent(&off);
    EXPECT_FALSE(leaf.activeInHierarchy());
}

TEST(Object, LookupByKindNameAndRefusedCycles) {
    TestWorld w;
    std::vector<std::string> journal;
    Object& root = w.createObject("root");
    Object& child = w.createObject("child", &root);
    Object& grandchild = w.createObject("grandchild", &child);
    auto& rec = grandchild.add<testing_support::Recorder>(journal);

    // get looks at the object alone, getInChildren descends more than one level, and getInParent
    // starts with the object itself.
    EXPECT_EQ(root.get<testing_support::Recorder>(), nullptr);
    EXPECT_EQ(root.getInChildren<testing_support::Recorder>(), &rec);
    EXPECT_EQ(grandchild.getInParent<testing_support::Recorder>(), &rec);
    EXPECT_EQ(root.findChild("grandchild"), &grandchild);
    EXPECT_EQ(w.find("child"), &child);
    EXPECT_EQ(w.find("nobody"), nullptr);

    root.setParent(&grandchild);  // a cycle: refused, logged
    // Accepting the parent would close a loop root, child, grandchild, root, and a walk up the
    // ancestors would never end.
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(w.log().count(LogLevel::Error), 1u);
}

namespace {
// Kinds for lookups: a base, a class on it, a final class on that, one beside them, and one that
// also implements an interface outside the component tree.
struct Shape : Component {
    std::function<void(Object&)> onGoing;  // runs as its own part of the component goes
    ~Shape() override {
        if (onGoing) onGoing(object());
    }
};
struct Round : Shape {};
struct Ball final : Round {};
struct Label : Component {};
struct Going final : Shape {};  // asked of only while one goes
struct Fader : Component, AlphaTarget {
    float alpha() const override { return a; }
    void setAlpha(float v) override { a = v; }
    float a = 1;
};
}  // namespace

TEST(Object, LookupsByKindFindTheFirstComponentOfTheKindOrOfAKindDerivedFromIt) {
    // Each row: the components in order, then for each kind asked, the index get<> finds (-1:
    // none) and how many forEach<> visits. Two objects of each row, asked twice each: the
    // answers a class gives are kept, and must hold for every component of it.
    struct Row {
        std::vector<char> parts;  // s Shape, r Round, b Ball, l Label, f Fader
        int shape, round, ball, label, alpha;
        int shapes, rounds, balls;
    };
    const Row rows[] = {
        {{}, -1, -1, -1, -1, -1, 0, 0, 0},           {{'l'}, -1, -1, -1, 0, -1, 0, 0, 0},
        {{'b'}, 0, 0, 0, -1, -1, 1, 1, 1},           {{'l', 'r', 's', 'b'}, 1, 1, 3, 0, -1, 3, 2, 1},
        {{'s', 'f', 'r'}, 0, 2, -1, -1, 1, 2, 1, 0}, {{'f', 'b', 'f'}, 1, 1, 1, -1, 0, 1, 1, 1},
    };
    TestWorld w;
    for (const Row& row : rows) {
        for (int copy = 0; copy < 2; ++copy) {
            Object& o = w.createObject("o");
            std::vector<Component*> made;
            for (char p : row.parts) {
                if (p == 's') made.push_back(&o.add<Shape>());
                if (p == 'r') made.push_back(&o.add<Round>());
                if (p == 'b') made.push_back(&o.add<Ball>());
                if (p == 'l') made.push_back(&o.add<Label>());
                if (p == 'f') made.push_back(&o.add<Fader>());
            }
            auto at = [&](int i) -> Component* { return i < 0 ? nullptr : made[i]; };
            auto count = [&]<class T>() {
                int n = 0;
                o.forEach<T>([&](T&) { ++n; });
                EXPECT_EQ(o.getAll<T>().size(), static_cast<std::size_t>(n));
                return n;
            };
            for (int ask = 0; ask < 2; ++ask) {
                SCOPED_TRACE(std::string(row.parts.begin(), row.parts.end()) + " copy " +
                             std::to_string(copy));
                EXPECT_EQ(o.get<Shape>(), at(row.shape));
                EXPECT_EQ(o.get<Round>(), at(row.round));
                EXPECT_EQ(o.get<Ball>(), at(row.ball));
                EXPECT_EQ(o.get<Label>(), at(row.label));
                EXPECT_EQ(o.get<Component>(), at(row.parts.empty() ? -1 : 0));
                AlphaTarget* alpha = o.get<AlphaTarget>();
                EXPECT_EQ(alpha, row.alpha < 0 ? nullptr : dynamic_cast<AlphaTarget*>(at(row.alpha)));
                EXPECT_EQ(count.operator()<Shape>(), row.shapes);
                EXPECT_EQ(count.operator()<Round>(), row.rounds);
                EXPECT_EQ(count.operator()<Ball>(), row.balls);
            }
        }
    }
}

TEST(Object, ALookupMadeWhileAComponentGoesLeavesItsClassFoundLater) {
    // While a Going goes, its Shape part runs last and the object holds no whole Going: a lookup
    // then finds none, and that must not become the answer for every Going after it.
    auto w = std::make_unique<TestWorld>();
    Object& o = w->createObject("going");
    std::vector<Going*> seen;
    o.add<Going>().onGoing = [&](Object& self) { seen.push_back(self.get<Going>()); };
    w.reset();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], nullptr);

    // Between two others: the first is gone by then, its place in the object empty and passed
    // over; the last is still there.
    seen.clear();
    int labels = 0;
    w = std::make_unique<TestWorld>();
    Object& between = w->createObject("going between");
    between.add<Label>();
    between.add<Going>().onGoing = [&](Object& self) {
        seen.push_back(self.get<Going>());
        self.forEach<Label>([&](Label&) { ++labels; });
    };
    between.add<Label>();
    w.reset();
    EXPECT_EQ(seen, std::vector<Going*>{nullptr});
    EXPECT_EQ(labels, 1);

    TestWorld fresh;
    Object& later = fresh.createObject("later");
    Going& going = later.add<Going>();
    EXPECT_EQ(later.get<Going>(), &going);
    EXPECT_EQ(later.get<Shape>(), &going);
}

TEST(Object, InstantiateNamesTheCopyAndRunsCreationOnce) {
    TestWorld w;
    std::vector<std::string> journal;
    w.registerTemplate("coinprefab", [&](Object& root) {
        root.setTag("gold");
        w.createObject("trigger", &root).add<testing_support::Recorder>(journal);
    });
    Object& copy = w.instantiate("coinprefab");
    EXPECT_EQ(copy.name(), "coinprefab(Clone)");
    EXPECT_EQ(copy.tag(), "gold");
    ASSERT_NE(copy.findChild("trigger"), nullptr);
    // No step has run, so awake and enable come from within instantiate and start is still absent.
    EXPECT_EQ(journal, (std::vector<std::string>{"awake", "enable"}));
    EXPECT_THROW(w.instantiate("nothing"), std::invalid_argument);
}

// A creation hook that makes a copy of a template: each hook runs once, the copy's included.
TEST(Object, ACreationHookMayInstantiate) {
    TestWorld w;
    std::vector<std::string> journal;
    w.registerTemplate("coinprefab",
                       [&](Object& root) { root.add<testing_support::Recorder>(journal, "coin"); });
    // Creates further objects from inside its own awake, so creations nest: a template copy and a
    // plain object both arrive before the outer add returns.
    class Maker : public Component {
    public:
        explicit Maker(std::vector<std::string>& journal) : journal_(journal) {}
        void awake() override {
            journal_.push_back("maker:awake");
            world().instantiate("coinprefab");
            world().createObject("late").add<testing_support::Recorder>(journal_, "late");
        }
        void start() override { journal_.push_back("maker:start"); }

    private:
        std::vector<std::string>& journal_;
    };
    w.createObject("maker").add<Maker>(journal);
    w.createObject("other").add<testing_support::Recorder>(journal, "other");
    // One step is enough for every pending start, including those of objects made during awake.
    w.step();
    const auto count = [&](const std::string& what) {
        return std::count(journal.begin(), journal.end(), what);
    };
    for (const char* once : {"maker:awake", "maker:start", "coin:awake", "coin:start", "late:awake",
                             "late:start", "other:awake", "other:start"})
        EXPECT_EQ(count(once), 1) << once;
}

TEST(Object, MessagesReachEveryComponentThatAnswers) {
    TestWorld w;
    std::vector<std::string> journal;
    Object& o = w.createObject("o");
    auto& a = o.add<testing_support::Recorder>(journal, "a");
    auto& b = o.add<testing_support::Recorder>(journal, "b");
    EXPECT_TRUE(o.sendMessage("ping", 2.5f));
    // Checking the count on one component and the value on the other shows that delivery does not
    // stop at the first that answers.
    EXPECT_EQ(a.messages, 1);
    EXPECT_EQ(b.lastValue, 2.5f);
    Object& silent = w.createObject("silent");
    EXPECT_FALSE(silent.sendMessage("ping"));
}

// A kept lookup answers as get() does at every step, whatever its reference does after set-up:
// none, an object without the kind, the same object once it is added, another object, back.
TEST(Object, AKeptLookupAnswersAsGetWhereverItsReferenceGoes) {
    TestWorld w;
    std::vector<std::string> journal;
    Object& first = w.createObject("first");
    Object& second = w.createObject("second");
    auto& inSecond = second.add<testing_support::Recorder>(journal, "second");
    CachedGet<testing_support::Recorder> recorderOf;
    struct Step {
        const char* what;
        std::function<void()> change;
        Object* reference;
    };
    const Step steps[] = {
        {"no reference", [] {}, nullptr},
        {"an object without one", [] {}, &first},
        {"the same object, one added", [&] { first.add<testing_support::Recorder>(journal, "a"); }, &first},
        {"the same object, a second added", [&] { first.add<testing_support::Recorder>(journal, "b"); },
         &first},
        {"another object", [] {}, &second},
        {"back again", [] {}, &first},
        {"none again", [] {}, nullptr},
    };
    for (const Step& s : steps) {
        s.change();
        const auto* expected = s.reference ? s.reference->get<testing_support::Recorder>() : nullptr;
        EXPECT_EQ(recorderOf(s.reference), expected) << s.what;
        EXPECT_EQ(recorderOf(s.reference), expected) << s.what << ", asked twice";
    }
    EXPECT_EQ(recorderOf(&second), &inSecond);
}
