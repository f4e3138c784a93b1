/*
 * Tests the removal of temporary files left by interrupted saves, and the check that the data
 * folders can be written to. A name test decides which files look like such leftovers; the
 * clean-up adds age, place and file type before it deletes. The tests work on real files with
 * backdated change times, in a folder made anew for each test.
 */
#include "data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velic {
namespace {

namespace fs = std::filesystem;

class DataFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make the path unique among running tests; the removal below
        // clears what an earlier run with the same id may have left.
        m_root = fs::temp_directory_path() / ("velic-data-folder-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // Lies two levels below m_root, so a test can place files outside the data folder that
        // TearDown still removes.
        m_app_data = m_root / "data" / "com.morvane.app";
        fs::create_directories(m_app_data);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A file last changed `age` ago.
    fs::path put(const fs::path& path, std::chrono::seconds age) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "content";
        // Set after the stream above has closed at the end of its statement; a write after this
        // point would make the file new again.
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }

    fs::path m_root;
    fs::path m_app_data;
};

// A match needs a leading dot, a name, the marker, two numbers joined by a dash, and .tmp at the
// very end.
TEST_F(DataFolder, InterruptedSaveNames) {
    struct Case {
        const char* name;
        bool interrupted;
    };
    const Case cases[] = {
        {".g1.json.velic-write-4242-1765950000123456789.tmp", true},
        {".settings.json.velic-write-1-2.tmp", true},
        {".a.velic-write-1-2.tmp", true},
        {"g1.json.velic-write-1-2.tmp", false},      // no leading dot
        {".velic-write-1-2.tmp", false},             // no file name
        {".notes.velic-write-draft.tmp", false},     // not a process and a time
        {".notes.velic-write-1-.tmp", false},
        {".notes.velic-write-1-2.tmp.bak", false},
        {".notes.velic-write-1-2x.tmp", false},
        {".notes.velic-write-12.tmp", false},
        {"g1.json", false},
    };
    for (const Case& test : cases) EXPECT_EQ(is_interrupted_save_name(test.name), test.interrupted) << test.name;
}

TEST_F(DataFolder, OldInterruptedSavesAreRemovedAndNothingElse) {
    using std::chrono::seconds;
    // The three leftovers lie in a subfolder, two folders deep, and at the top, so the search must
    // descend. The youngest is 90 seconds old and must go, while the one of 5 seconds below must
    // stay.
    const fs::path old_game = put(m_app_data / "game-data" / ".g1.json.velic-write-10-20.tmp", seconds(120));
    const fs::path old_snapshot = put(m_app_data / "metadata-snapshots" / "2026" / ".s.json.velic-write-10-21.tmp", seconds(90));
    const fs::path old_top = put(m_app_data / ".x.velic-write-10-22.tmp", seconds(600));
    // Apart from the first, all are old enough to be removed, so each stays for its name or its
    // place: the webview folder is passed over, and the last two lie outside the data folder.
    const fs::path kept[] = {
        put(m_app_data / "game-data" / ".g2.json.velic-write-10-23.tmp", seconds(5)),  // a save under way
        put(m_app_data / "game-data" / "g1.json", seconds(120)),
        put(m_app_data / "game-data" / ".notes.velic-write-draft.tmp", seconds(120)),  // a look-alike user file
        put(m_app_data / "game-data" / "g1.json.velic-write-10-24.tmp", seconds(120)),
        put(m_app_data / "webview" / ".w.velic-write-10-25.tmp", seconds(120)),
        put(m_root / "elsewhere" / ".e.json.velic-write-10-26.tmp", seconds(120)),
        put(m_root / "target.json", seconds(120)),
    };
    // Links are never followed, and a link is not a save's temporary file.
    fs::create_directory_symlink(m_root / "elsewhere", m_app_data / "game-data" / "linked-folder");
    // Its name fits and its target is 120 seconds old, so being a link is all that keeps it.
    fs::create_symlink(m_root / "target.json", m_app_data / "game-data" / ".l.json.velic-write-10-27.tmp");

    EXPECT_EQ(remove_interrupted_saves(m_app_data), 3u);
    EXPECT_FALSE(fs::exists(old_game));
    EXPECT_FALSE(fs::exists(old_snapshot));
    EXPECT_FALSE(fs::exists(old_top));
    for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    // Looks at the link itself, where the exists check above would follow it to the target.
    EXPECT_TRUE(fs::is_symlink(m_app_data / "game-data" / ".l.json.velic-write-10-27.tmp"));
    // A missing folder counts as nothing to remove, not as a failure.
    EXPECT_EQ(remove_interrupted_saves(m_root / "absent"), 0u);
}

TEST_F(DataFolder, AFolderThatCannotBeSavedToIsNamedWithTheReason) {
    const fs::path webview = m_app_data / "webview";
    // The webview folder does not exist yet; the check creates it, as the next line shows.
    EXPECT_EQ(check_data_folders({m_app_data, webview}), std::nullopt);
    EXPECT_TRUE(fs::is_directory(webview));
    EXPECT_TRUE(fs::is_empty(webview));  // the probe is gone

    // A file where the folder should be (this holds even for root, unlike permissions).
    const fs::path blocked = m_root / "blocked" / "com.morvane.app";
    fs::create_directories(blocked.parent_path());
    std::ofstream(blocked) << "not a folder";
    // Neither folder can be used, yet the warning names just the first.
    const std::optional<std::string> warning = check_data_folders({blocked, blocked / "webview"});
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(*warning, "Velic Zizi cannot save to " + blocked.string() +
                            ": Not a directory (os error 20). Changes will not be kept.");
    // Here the first folder is good, so the warning names the second, whose parent is a plain
    // file.
    EXPECT_EQ(check_data_folders({m_app_data, blocked / "webview"}),
              "Velic Zizi cannot save to " + (blocked / "webview").string() +
                  ": Not a directory (os error 20). Changes will not be kept.");
}

}  // namespace
}  // namespace velic
