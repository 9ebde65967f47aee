/*
 * Checks that the asset manifest is well formed and that firstMissing names the first listed file
 * that can't be used, in list order, or gives an empty string when there is none. The folder tests
 * fill a fresh temporary folder with one-byte files under the listed names, then remove, rename or
 * empty some and ask again; another test passes a predicate in place of a folder.
 */
#include "assets/manifest.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "support/test_world.hpp"

namespace fs = std::filesystem;
using hoofbeat::assets::firstMissing;
using hoofbeat::assets::requiredFiles;

namespace {

fs::path freshDir(const std::string& name) { return testing_support::freshTempDir("manifest-" + name); }

// The byte matters: firstMissing counts an empty file as missing, so a file meant to be found
// needs some content.
void touch(const fs::path& path, bool empty = false) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!empty) out << "x";
}

}  // namespace

TEST(Manifest, ListsEachFileOnceWithItsExtension) {
    std::set<std::string> seen;
    for (std::string_view f : requiredFiles()) {
        EXPECT_TRUE(seen.insert(std::string(f)).second) << "listed twice: " << f;
        EXPECT_NE(f.rfind('.'), std::string_view::npos) << f;
        // Joining a folder with an absolute path drops the folder, so a leading slash would make
        // the lookup leave the assets folder.
        EXPECT_FALSE(f.starts_with("/")) << f;
    }
    EXPECT_TRUE(seen.contains("fonts/DejaVuSans-Bold.ttf"));
    EXPECT_TRUE(seen.contains("music/loop.wav"));
    EXPECT_TRUE(seen.contains("SkyTexture3.png"));
}

TEST(Manifest, HasEveryFrameOfTheRunnerSequences) {
    // The two ends come from separate calls, so requiredFiles must give the same range both times.
    const std::set<std::string> files(requiredFiles().begin(), requiredFiles().end());
    const int frames[] = {6, 6, 4, 4, 3};
    for (int s = 0; s < 5; ++s) {
        for (int f = 0; f < frames[s]; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "Sequence%d/horse%05d.png", s + 1, f);
            EXPECT_TRUE(files.contains(name)) << name;
        }
        char beyond[64];
        // The number after the last must be absent, so a sequence that grows fails here until its
        // count above is raised: sequence 1 has horse00000 to horse00005 and no horse00006.
        std::snprintf(beyond, sizeof beyond, "Sequence%d/horse%05d.png", s + 1, frames[s]);
        EXPECT_FALSE(files.contains(beyond)) << beyond;
    }
}

TEST(Manifest, NamesTheFirstMissingFile) {
    const fs::path dir = freshDir("missing");
    EXPECT_EQ(firstMissing(dir), requiredFiles().front());
    EXPECT_EQ(firstMissing(dir / "no-such-folder"), requiredFiles().front());
    for (std::string_view f : requiredFiles()) touch(dir / f);
    EXPECT_EQ(firstMissing(dir), "");

    // Taken from the middle, so the search has to pass files that are present before it reaches
    // this one.
    const std::string victim(requiredFiles()[requiredFiles().size() / 2]);
    fs::remove(dir / victim);
    EXPECT_EQ(firstMissing(dir), victim);
    // A folder or an empty file where the file should be is no file either.
    fs::create_directories(dir / victim);
    EXPECT_EQ(firstMissing(dir), victim);
    // The folder has to go first, or touch could not open a file under that name.
    fs::remove(dir / victim);
    touch(dir / victim, true);
    EXPECT_EQ(firstMissing(dir), victim);
    fs::remove_all(dir);
}

TEST(Manifest, TakesASoundAsOggInPlaceOfWav) {
    const fs::path dir = freshDir("ogg");
    for (std::string_view f : requiredFiles()) touch(dir / f);
    const fs::path wav = dir / "music/loop.wav";
    fs::remove(wav);
    EXPECT_EQ(firstMissing(dir), "music/loop.wav");
    touch(fs::path(wav).replace_extension(".ogg"));
    EXPECT_EQ(firstMissing(dir), "");
    // Only sounds: an image is not found under another extension.
    const fs::path png = dir / requiredFiles().front();
    fs::rename(png, fs::path(png).replace_extension(".ogg"));
    EXPECT_EQ(firstMissing(dir), requiredFiles().front());
    fs::remove_all(dir);
}

TEST(Manifest, AsksWhatIsThereWhereTheAssetsAreNoFolder) {
    std::set<std::string> there(requiredFiles().begin(), requiredFiles().end());
    // Captures the set by reference, so each later call sees the edits made below.
    auto present = [&](const std::string& f) { return there.contains(f); };
    EXPECT_EQ(firstMissing(present), "");
    there.erase("music/loop.wav");
    there.insert("music/loop.ogg");
    there.erase("coin.png");
    there.insert("coin.jpg");
    EXPECT_EQ(firstMissing(present), "") << "the OGG and JPEG forms";
    there.erase("ui/tick.png");
    EXPECT_EQ(firstMissing(present), "ui/tick.png");
}

TEST(Manifest, TakesAnImageAsJpegAndFilesNamedAsComingLater) {
    const fs::path dir = freshDir("page");
    for (std::string_view f : requiredFiles()) touch(dir / f);
    const fs::path sky = dir / "SkyTexture2.png";
    fs::rename(sky, fs::path(sky).replace_extension(".jpg"));
    EXPECT_EQ(firstMissing(dir), "") << "a JPEG in place of a PNG";
    fs::remove(dir / "music/loop.wav");
    fs::remove(dir / "darkground.png");
    // Two files are gone now; this one is named because it is listed before the sound.
    EXPECT_EQ(firstMissing(dir), "darkground.png");
    // The unnamed stream closes at the end of this statement, so the list is written out before
    // the next check reads it.
    std::ofstream(dir / hoofbeat::assets::laterFilesList) << "darkground.png\nmusic/loop.wav\n";
    EXPECT_EQ(firstMissing(dir), "") << "both come with the second download";
    fs::remove(dir / "coin.png");
    EXPECT_EQ(firstMissing(dir), "coin.png") << "the list names only what it names";
    fs::remove_all(dir);
}
