// A save that fails in play is shown to the player once, for a few seconds, while the game goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/database.hpp"
#include "presentation/save_notice.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TestWorld;

TEST(SaveNotice, ShowsOnceWhenSavesStartFailingAndHidesAgain) {
    const fs::path dir = testing_support::freshTempDir("save-notice");
    platform::WorldConfig config = testing_support::testConfig();
    config.storePath = dir / "settings.db";
    {
        TestWorld w(config);
        ASSERT_EQ(w.storeOpenResult(), platform::SettingsStore::OpenResult::Opened);
        platform::Object& label = w.createObject("savewarning");
        auto& notice = w.createObject("screen").add<hoofbeat::SaveNotice>();
        notice.label = &label;
        w.step(2);
        EXPECT_FALSE(label.activeSelf());

        platform::Database holder;
        ASSERT_TRUE(holder.open(config.storePath.string()));
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        w.store().set("Coins", 4);
        EXPECT_FALSE(w.store().save());
        w.step(1);
        EXPECT_TRUE(label.activeSelf());
        w.run(notice.seconds + 0.1);
        EXPECT_FALSE(label.activeSelf());

        w.store().set("Coins", 5);
        EXPECT_FALSE(w.store().save());
        w.step(1);
        EXPECT_FALSE(label.activeSelf());  // told once
        holder.exec("ROLLBACK");
        EXPECT_TRUE(w.store().save());  // and the next save writes it
    }
    fs::remove_all(dir);
}

}  // namespace
