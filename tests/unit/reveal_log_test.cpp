// Test builds: VELIC_TEST_REVEAL_LOG turns revealing an item into one line in a file, so the
// end-to-end tests can see what "Open Folder" asked for without a file manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ffmpeg_test_support.h"
#include "platform/desktop.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::ScratchFolder;

std::string contents_of(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RevealLog, EachRevealAppendsItsPathAsOneLine) {
    ScratchFolder scratch;
    const fs::path log = scratch.path() / "revealed.txt";
    // A line left by an earlier reveal stays in front.
    testing_support::write_file(log, "/earlier/Game 1.mp4\n");
    const ScopedEnv variable("VELIC_TEST_REVEAL_LOG", log.string());

    const fs::path video = scratch.path() / "Exports" / "Red zone — week 3.mp4";
    const fs::path folder_entry = scratch.path() / "Exports" / "Game 2" / "breakdown.csv";
    ASSERT_TRUE(platform::reveal_item(video).ok());
    ASSERT_TRUE(platform::reveal_item(folder_entry).ok());

    EXPECT_EQ(contents_of(log), "/earlier/Game 1.mp4\n" + video.string() + "\n" + folder_entry.string() + "\n");
    // Only the log is written: nothing is created at the revealed places.
    EXPECT_FALSE(fs::exists(scratch.path() / "Exports"));
}

TEST(RevealLog, ALogThatCannotBeWrittenFailsTheReveal) {
    ScratchFolder scratch;
    const ScopedEnv variable("VELIC_TEST_REVEAL_LOG", (scratch.path() / "missing folder" / "revealed.txt").string());
    const Status revealed = platform::reveal_item(scratch.path() / "Game.mp4");
    ASSERT_FALSE(revealed.ok());
    EXPECT_NE(revealed.error().find("(os error "), std::string::npos) << revealed.error();
    EXPECT_FALSE(fs::exists(scratch.path() / "missing folder"));
}

}  // namespace
}  // namespace velic
