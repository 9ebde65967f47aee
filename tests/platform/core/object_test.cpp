#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

    child.setParent(&parent);
    expectNear(child.transform().position(), {1, 1, 1});
    expectNear(child.transform().lossyScale(), {1, 1, 1});
    EXPECT_EQ(parent.children().size(), 1u);

    child.setParent(nullptr);
    expectNear(child.transform().localPosition, {1, 1, 1});

    // Without keepWorld the local values stay and the world position follows the parent.
    child.setParent(&parent, false);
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
    o.transform().translate({1, 0, 0}, Space::World);
    expectNear(o.transform().position(), {1, 1, 0});

    o.transform().rotate({0, 0, -90});
    expectNear(o.transform().right(), {1, 0, 0});
    expectNear(o.transform().localEulerAngles(), {0, 0, 0}, 1e-3f);
}

TEST(Object, ActiveInHierarchyFollowsAncestorsAndReportsChanges) {
    TestWorld w;
    std::vector<std::string> journal;
    Object& root = w.createObject("root");
    Object& mid = w.createObject("mid", &root);
    Object& leaf = w.createObject("leaf", &mid);
    leaf.add<testing_support::Recorder>(journal);
    w.step();
    journal.clear();

    root.setActive(false);
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(leaf.activeInHierarchy());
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

    EXPECT_EQ(root.get<testing_support::Recorder>(), nullptr);
    EXPECT_EQ(root.getInChildren<testing_support::Recorder>(), &rec);
    EXPECT_EQ(grandchild.getInParent<testing_support::Recorder>(), &rec);
    EXPECT_EQ(root.findChild("grandchild"), &grandchild);
    EXPECT_EQ(w.find("child"), &child);
    EXPECT_EQ(w.find("nobody"), nullptr);

    root.setParent(&grandchild);  // a cycle: refused, logged
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(w.log().count(LogLevel::Error), 1u);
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
    EXPECT_EQ(journal, (std::vector<std::string>{"awake", "enable"}));
    EXPECT_THROW(w.instantiate("nothing"), std::invalid_argument);
}

// A creation hook that makes a copy of a template: each hook runs once, the copy's included.
TEST(Object, ACreationHookMayInstantiate) {
    TestWorld w;
    std::vector<std::string> journal;
    w.registerTemplate("coinprefab",
                       [&](Object& root) { root.add<testing_support::Recorder>(journal, "coin"); });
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
