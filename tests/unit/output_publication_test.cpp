/*
 * Checks publish_verified_output, which copies a finished video to its chosen name through a
 * temporary file and must not replace anything already there. The tests build small folders and
 * compare the exact error sentence, the destination's contents and the names left behind. A test
 * hook called at named stages, "copied-piece" and "before-move", lets a test cancel, change the
 * source or create a rival file at an exact moment. A separate test covers the form of the
 * temporary name.
 */
#include "output_publication.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velic {
namespace {

namespace fs = std::filesystem;

// Ends the publication failure sentences. A cancelled run answers export_cancelled_sentence alone,
// without this advice.
const std::string publish_failure_tail =
    ". Check free space, file-size limits and folder permissions, or choose a new file name.";

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "velic-publish-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // Removing entries needs write and search permission on the folder that holds them, so the
        // owner gets these back first. This changes the top folder only, not those below it.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void write_file(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Names in the folder other than the given ones.
std::vector<std::string> leftovers(const fs::path& folder, std::initializer_list<std::string> expected) {
    // The iterator also returns names that start with a dot, so a forgotten hidden temporary file
    // shows up here. Expected names that are absent are not reported.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) names.push_back(name);
    }
    return names;
}

class Publication : public ::testing::Test {
protected:
    // The hooks capture locals of a test by reference, so one left installed would use dead
    // variables in the next test.
    void TearDown() override { set_publication_test_hook(nullptr); }
    TemporaryFolder folder;
    platform::CancelToken cancel;
};

TEST_F(Publication, CopiesTheWholeFileUnderTheChosenNameAndLeavesNoTemporaryFile) {
    // The 17 bytes beyond 3 MiB make a copy in round-sized pieces end with a short one.
    std::string contents(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime, so it does not line up with power-of-two
    // pieces. A piece that was repeated or misplaced would therefore change the contents.
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 % 251);
    write_file(folder.path() / "complete.mp4", contents);
    const fs::path destination = folder.path() / "Game 3.mp4";

    ASSERT_TRUE(publish_verified_output(folder.path() / "complete.mp4", destination, cancel).ok());
    EXPECT_EQ(read_file(destination), contents);
    EXPECT_EQ(read_file(folder.path() / "complete.mp4"), contents);  // the source stays
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4", "Game 3.mp4"}).empty());
}

TEST_F(Publication, RefusalsNameTheirReasonAndLeaveNoTemporaryFile) {
    write_file(folder.path() / "complete.mp4", "video bytes");
    write_file(folder.path() / "empty.mp4", "");
    write_file(folder.path() / "taken.mp4", "someone else's");
    fs::create_directory(folder.path() / "folder.mp4");
    // A link to a missing target counts as absent when links are followed, yet its name is taken
    // and must be refused.
    fs::create_symlink(folder.path() / "nowhere.mp4", folder.path() / "dangling.mp4");

    struct Case {
        std::string source;
        fs::path destination;
        std::string reason;
    };
    // A bare "relative.mp4" has no parent part, hence the missing folder. The explicit length 8
    // keeps the zero byte inside the last name, which a plain C string would cut to "nul".
    const std::vector<Case> cases{
        {"complete.mp4", folder.path() / "taken.mp4", "Output already exists"},
        {"complete.mp4", folder.path() / "folder.mp4", "Output already exists"},
        {"complete.mp4", folder.path() / "dangling.mp4", "Output already exists"},
        {"complete.mp4", "relative.mp4", "Missing destination folder"},
        {"empty.mp4", folder.path() / "new.mp4", "Verified output is empty"},
        {"missing.mp4", folder.path() / "new.mp4", "No such file or directory (os error 2)"},
        {"complete.mp4", folder.path() / "no-folder" / "new.mp4", "No such file or directory (os error 2)"},
        {"complete.mp4", folder.path() / std::string("nul\0.mp4", 8), "Invalid path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.string());
        auto published = publish_verified_output(folder.path() / c.source, c.destination, cancel);
        ASSERT_FALSE(published.ok());
        EXPECT_EQ(published.error(), "Could not publish the video: " + c.reason + publish_failure_tail);
    }
    EXPECT_EQ(read_file(folder.path() / "taken.mp4"), "someone else's");
    EXPECT_TRUE(fs::is_directory(folder.path() / "folder.mp4"));
    EXPECT_FALSE(fs::exists(folder.path() / "new.mp4"));
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4", "empty.mp4", "taken.mp4", "folder.mp4", "dangling.mp4"}).empty());
}

TEST_F(Publication, AFileThatAppearsDuringPublicationIsNeverReplaced) {
    write_file(folder.path() / "complete.mp4", std::string(2 * 1024 * 1024, 'v'));
    const fs::path destination = folder.path() / "race.mp4";
    // The rival file appears after the early check for an existing output. The final step itself
    // must therefore refuse, which is why the error is the system's code 17 and not "Output
    // already exists".
    set_publication_test_hook([&](std::string_view stage) {
        if (stage == "before-move") write_file(destination, "written by another program");
    });

    auto published = publish_verified_output(folder.path() / "complete.mp4", destination, cancel);
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(published.error(), "Could not publish the video: File exists (os error 17)" + publish_failure_tail);
    EXPECT_EQ(read_file(destination), "written by another program");
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4", "race.mp4"}).empty());
}

TEST_F(Publication, CancelStopsBeforeAnythingIsCreatedOrDuringTheCopy) {
    write_file(folder.path() / "complete.mp4", std::string(3 * 1024 * 1024, 'v'));
    const fs::path destination = folder.path() / "out.mp4";

    cancel.cancel();
    auto before = publish_verified_output(folder.path() / "complete.mp4", destination, cancel);
    EXPECT_EQ(before.error(), export_cancelled_sentence);

    // The first half used up the token, so the second half needs a fresh one. The hook then
    // cancels after the first piece.
    cancel = platform::CancelToken();
    int pieces = 0;
    set_publication_test_hook([&](std::string_view stage) {
        if (stage == "copied-piece" && ++pieces == 1) cancel.cancel();
    });
    auto during = publish_verified_output(folder.path() / "complete.mp4", destination, cancel);
    EXPECT_EQ(during.error(), export_cancelled_sentence);
    EXPECT_EQ(pieces, 1);  // stopped before the next piece
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4"}).empty());
}

TEST_F(Publication, ACancelAfterTheLastCheckComesTooLateAndTheVideoIsPublished) {
    write_file(folder.path() / "complete.mp4", "verified video");
    const fs::path destination = folder.path() / "late.mp4";
    // At this stage the last look at the token is over, so the cancel changes nothing and the
    // result is still a success.
    set_publication_test_hook([&](std::string_view stage) {
        if (stage == "before-move") cancel.cancel();
    });

    auto published = publish_verified_output(folder.path() / "complete.mp4", destination, cancel);
    ASSERT_TRUE(published.ok()) << published.error();
    EXPECT_EQ(read_file(destination), "verified video");
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4", "late.mp4"}).empty());
}

TEST_F(Publication, ASourceThatChangesDuringTheCopyIsRefused) {
    write_file(folder.path() / "complete.mp4", std::string(2 * 1024 * 1024, 'v'));
    bool grown = false;
    set_publication_test_hook([&](std::string_view stage) {
        // Appends once only. The stream closes at the end of this block, so the four extra bytes
        // are in the source before the copy goes on.
        if (stage == "copied-piece" && !grown) {
            grown = true;
            std::ofstream grow(folder.path() / "complete.mp4", std::ios::binary | std::ios::app);
            grow << "more";
        }
    });
    auto published = publish_verified_output(folder.path() / "complete.mp4", folder.path() / "out.mp4", cancel);
    EXPECT_EQ(published.error(),
              "Could not publish the video: Video changed or the copy was incomplete" + publish_failure_tail);
    EXPECT_TRUE(leftovers(folder.path(), {"complete.mp4"}).empty());
}

TEST_F(Publication, AnUnwritableFolderGivesTheSystemsReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    write_file(folder.path() / "complete.mp4", "video");
    fs::create_directory(folder.path() / "locked");
    // Without write permission the folder can be entered and listed, but no file can be created in
    // it.
    fs::permissions(folder.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    auto published =
        publish_verified_output(folder.path() / "complete.mp4", folder.path() / "locked" / "out.mp4", cancel);
    EXPECT_EQ(published.error(), "Could not publish the video: Permission denied (os error 13)" + publish_failure_tail);
}

TEST(PublicationName, IsHiddenAndCarriesTheProcessAndTime) {
    const std::string name = publication_temporary_name();
    const std::string prefix = ".velic-highlight-publish-" + std::to_string(::getpid()) + "-";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(name.rfind(prefix, 0), 0u);
    ASSERT_TRUE(name.ends_with(".tmp"));
    // The 4 is the length of ".tmp", which leaves just the digits between the prefix and the
    // ending.
    const std::string nanos = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // Present-day nanoseconds since 1970 have 19 digits, while microseconds would have 16 and fail
    // here.
    EXPECT_GT(nanos.size(), 18u);
    EXPECT_EQ(nanos.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace velic
