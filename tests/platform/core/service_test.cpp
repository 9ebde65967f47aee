// Service lookups: the first service of a kind in install order, seen again after every install,
// and, while the world's services go, never one that is already gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "support/test_world.hpp"

namespace {

using platform::World;

struct Speaker {
    virtual ~Speaker() = default;
    virtual std::string says() const = 0;
};
struct Bell : platform::Service, Speaker {
    std::string says() const override { return "bell"; }
};
struct Horn : platform::Service, Speaker {
    std::string says() const override { return "horn"; }
};
// On its way out, asks for a bell: the bell, installed first, is gone by then.
struct Listener : platform::Service {
    explicit Listener(World& w, std::vector<const Bell*>& heard) : world(w), heard(heard) {}
    ~Listener() override { heard.push_back(world.service<Bell>()); }
    World& world;
    std::vector<const Bell*>& heard;
};

std::string speaker(const World& w) {
    const Speaker* s = w.service<Speaker>();
    return s ? s->says() : "none";
}

TEST(Services, ALookupSeesEachInstallAndTheFirstOfAKindWins) {
    struct Case {
        const char* what;
        std::vector<const char*> installs;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing installed", {}, "none"},
        {"one", {"horn"}, "horn"},
        {"the first of two", {"bell", "horn"}, "bell"},
        {"the first of two, the other way", {"horn", "bell"}, "horn"},
    };
    for (const Case& c : cases) {
        testing_support::TestWorld w;
        // Asked before every install and after the last: a lookup made before an install must
        // not hide what the install adds.
        EXPECT_EQ(speaker(w), "none") << c.what;
        for (const char* kind : c.installs) {
            if (std::string(kind) == "bell")
                w.addService(std::make_unique<Bell>());
            else
                w.addService(std::make_unique<Horn>());
            speaker(w);
        }
        EXPECT_EQ(speaker(w), c.expected) << c.what;
        EXPECT_EQ(w.servicesOf<Speaker>().size(), c.installs.size()) << c.what;
    }
}

// The walk the renderer makes every frame: the services of a kind in install order, those there
// when it begins; one installed on the way is seen by the next walk.
TEST(Services, AWalkGoesInInstallOrderOverThoseThereWhenItBegins) {
    // Not a speaker: the walk passes over it.
    struct Quiet : platform::Service {};
    testing_support::TestWorld w;
    w.addService(std::make_unique<Horn>());
    w.addService(std::make_unique<Quiet>());
    w.addService(std::make_unique<Bell>());
    w.addService(std::make_unique<Horn>());
    const auto walk = [&](bool install) {
        std::string heard;
        w.forEachServiceOf<Speaker>([&](Speaker& s) {
            heard += s.says() + " ";
            // Enough installs to move the list under the walk.
            if (install)
                for (int i = 0; i < 8; ++i) w.addService(std::make_unique<Bell>());
            install = false;
        });
        return heard;
    };
    EXPECT_EQ(walk(true), "horn bell horn ");
    EXPECT_EQ(walk(false), "horn bell horn bell bell bell bell bell bell bell bell ");
    EXPECT_EQ(w.servicesOf<Speaker>().size(), 11u);
}

TEST(Services, EachWorldFindsItsOwn) {
    testing_support::TestWorld a, b;
    Bell& bell = a.addService(std::make_unique<Bell>());
    EXPECT_EQ(a.service<Bell>(), &bell);
    EXPECT_EQ(b.service<Bell>(), nullptr);
    Bell& other = b.addService(std::make_unique<Bell>());
    EXPECT_EQ(b.service<Bell>(), &other);
    EXPECT_EQ(a.service<Bell>(), &bell);
}

TEST(Services, WhileTheWorldGoesAServiceAlreadyGoneIsNotFound) {
    std::vector<const Bell*> heard;
    {
        testing_support::TestWorld w;
        w.addService(std::make_unique<Bell>());
        Listener& listener = w.addService(std::make_unique<Listener>(w, heard));
        ASSERT_NE(w.service<Bell>(), nullptr);  // looked up once while both are there
        (void)listener;
    }
    EXPECT_EQ(heard, (std::vector<const Bell*>{nullptr}));
}

}  // namespace
