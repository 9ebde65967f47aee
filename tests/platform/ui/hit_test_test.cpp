#include <gtest/gtest.h>

#include "ui_fixture.hpp"

using namespace platform;
using ui_testing::UiWorld;

namespace {
// Two overlapping buttons, a child of the first that sticks out of it, and a panel on top of
// part of the screen that takes presses but has no button.
struct Overlap : UiWorld {
    Overlap() {
        Object& a = button("a", 100, 100, 200, 200);
        button("a.child", 150, 150, 250, 50, &a);  // at (250, 250) to (500, 300): over a, under b
        button("b", 200, 200, 200, 200);
        Object& panel = element("panel", 600, 0, 200, 200);
        panel.add<Image>();
        step();
    }
};
}  // namespace

TEST(HitTest, TheTopmostElementUnderThePointerTakesThePress) {
    struct Case {
        float x, y;
        const char* clicked;  // nullptr: nothing is clicked
    };
    const Case cases[] = {
        {110, 110, "a"},        // a alone
        {390, 390, "b"},        // b alone
        {210, 210, "b"},        // a and b: b comes later among siblings
        {260, 260, "b"},        // a's child is under b, a later sibling of its parent
        {320, 280, "b"},        // a.child outside a, still under b
        {450, 275, "a.child"},  // only the child, outside its parent's rectangle
        {650, 50, nullptr},     // the panel swallows the press
        {900, 600, nullptr},    // nothing there
    };
    for (const Case& c : cases) {
        Overlap w;
        w.pressAt(c.x, c.y);
        w.step();
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        if (c.clicked)
            EXPECT_EQ(w.clicks, std::vector<std::string>{c.clicked});
        else
            EXPECT_TRUE(w.clicks.empty());
    }
}

TEST(HitTest, InactiveElementsAndEverythingUnderAnInactiveParentNeverTakePresses) {
    UiWorld w;
    w.button("under", 0, 0, 400, 400);
    Object& group = w.element("group", 0, 0, 400, 400);  // takes no presses itself
    Object& inner = w.button("inner", 0, 0, 200, 200, &group);
    w.button("grandchild", 0, 0, 100, 100, &inner);
    Object& hidden = w.button("hidden", 200, 200, 200, 200);
    hidden.setActive(false);
    w.step();

    // Hidden sits on top but is inactive: the press reaches what lies under it.
    w.pressAt(300, 300);
    w.step();
    EXPECT_EQ(w.clicks, std::vector<std::string>{"under"});

    w.clicks.clear();
    group.setActive(false);
    w.pressAt(50, 50);    // grandchild, under an inactive grandparent
    w.pressAt(150, 150);  // inner, under an inactive parent
    w.step();
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"under", "under"}));
    EXPECT_EQ(w.screen.hitTest({50, 670}), w.find("under"));

    // Clicking by object respects the hierarchy's state too.
    w.clicks.clear();
    w.screen.click(*w.find("grandchild"));
    w.screen.click(hidden);
    w.step();
    EXPECT_TRUE(w.clicks.empty());
    group.setActive(true);
    w.screen.click(*w.find("grandchild"));
    w.step();
    EXPECT_EQ(w.clicks, std::vector<std::string>{"grandchild"});
}

TEST(HitTest, ElementsThatTakeNoPressesLetThemThrough) {
    UiWorld w;
    w.button("button", 0, 0, 300, 300);
    Object& label = w.element("label", 0, 0, 300, 300);
    label.add<Text>().text = "over the button";  // labels take no presses by default
    Object& glass = w.element("glass", 0, 0, 300, 300);
    glass.add<Image>().raycastTarget = false;
    Object& off = w.element("switched off", 0, 0, 300, 300);
    off.add<Image>().setEnabled(false);
    w.step();
    w.pressAt(100, 100);
    w.step();
    EXPECT_EQ(w.clicks, std::vector<std::string>{"button"});

    // A label that asks for presses blocks them.
    w.clicks.clear();
    label.get<Text>()->raycastTarget = true;
    w.pressAt(100, 100);
    w.step();
    EXPECT_TRUE(w.clicks.empty());
}

TEST(HitTest, APressOnALabelInsideAButtonReachesTheButton) {
    UiWorld w;
    Object& b = w.button("play", 100, 100, 300, 100);
    Object& label = w.element("caption", 0, 0, 300, 100, &b);
    label.add<Text>().raycastTarget = true;
    w.step();
    w.pressAt(200, 150);
    w.step();
    EXPECT_EQ(w.clicks, std::vector<std::string>{"play"});
}

TEST(HitTest, ScaleAndTranslateMoveWhereAnElementTakesPresses) {
    UiWorld w;
    Object& b = w.button("b", 100, 100, 100, 100);
    b.get<RectTransform>()->pivot = {0.5f, 0.5f};
    b.get<RectTransform>()->anchoredPosition = {150, 150};  // centred on (150, 150)
    w.step();
    EXPECT_EQ(w.screen.hitTest({195, 720 - 195}), &b);
    EXPECT_EQ(w.screen.hitTest({215, 720 - 150}), nullptr);
    b.transform().localScale = {1.5f, 1.5f, 1};  // a pop grows it about its pivot
    EXPECT_EQ(w.screen.hitTest({215, 720 - 150}), &b);
    EXPECT_EQ(w.screen.hitTest({85, 720 - 150}), &b);
    b.transform().localScale = {1, 1, 1};
    b.transform().translate({-2000, -2000, -2000});  // moved out of view
    EXPECT_EQ(w.screen.hitTest({150, 720 - 150}), nullptr);
}

TEST(HitTest, EveryPressOfAFrameIsDeliveredInOrderAgainstTheStateThePreviousOneLeft) {
    UiWorld w;
    w.button("one", 0, 0, 100, 100);
    w.button("two", 200, 0, 100, 100);
    Object& three = w.button("three", 400, 0, 100, 100);
    // The second button's click hides the third: a later press in the same frame misses it.
    w.find("two")->get<Button>()->onClick = [&] {
        w.clicks.push_back("two");
        three.setActive(false);
    };
    w.step();
    w.pressAt(450, 50);
    w.pressAt(50, 50);
    w.pressAt(250, 50);
    w.pressAt(450, 50);
    w.pressAt(50, 50);
    w.step();
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"three", "one", "two", "one"}));
    EXPECT_EQ(w.screen.pressesDelivered(), 5u);
    // Delivered once: the next frame has no presses left over.
    w.step();
    EXPECT_EQ(w.clicks.size(), 4u);
}

TEST(HitTest, ClicksAreDeliveredInTheScreenControlStageBeforeUpdates) {
    UiWorld w;
    std::vector<std::string> journal;
    w.button("b", 0, 0, 100, 100).get<Button>()->onClick = [&] { journal.push_back("click"); };
    w.createObject("rec").add<testing_support::Recorder>(journal);
    w.step();
    journal.clear();
    w.pressAt(50, 50);
    w.step();
    std::erase(journal, "fixed");
    EXPECT_EQ(journal, (std::vector<std::string>{"click", "update", "late"}));
}

TEST(HitTest, AnElementOfNoSizeTakesNoPressAtItsOwnCentre) {
    struct Case {
        const char* name;
        float width, height;
    };
    for (const Case& c : {Case{"no width", 0, 100}, Case{"no height", 100, 0}, Case{"nothing", 0, 0}}) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        w.button("under", 0, 0, 400, 400);
        w.button("empty", 150, 150, c.width, c.height);
        w.step();
        w.pressAt(150 + c.width / 2, 150 + c.height / 2);
        w.step();
        EXPECT_EQ(w.clicks, std::vector<std::string>{"under"});
    }
}
