#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config.h"
#include "lib.h"
#include "shell/fs_service.h"

namespace velic::shell {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class FileSystemService : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("velic-fs-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        m_app_data = m_root / "data" / "com.morvane.app";
        fs::create_directories(m_app_data);
        m_access = generate_context({}).access;
        m_access.expand_app_data(m_app_data);
    }
    void TearDown() override { fs::remove_all(m_root); }

    CommandReply run(const std::string& command, json args) {
        const auto scopes = m_access.decide("plugin:fs|" + command, "main", OriginKind::local);
        EXPECT_TRUE(scopes.has_value());
        return run_fs_command(command, args, *scopes, m_app_data);
    }

    fs::path m_root;
    fs::path m_app_data;
    AccessList m_access;
};

TEST_F(FileSystemService, WritesReadsAndListsInsideTheDataFolders) {
    EXPECT_EQ(run("exists", {{"path", "game-data"}, {"baseDir", "appData"}}).value, false);
    EXPECT_TRUE(run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}}).ok);
    EXPECT_EQ(run("exists", {{"path", "game-data"}, {"baseDir", "appData"}}).value, true);
    const CommandReply again = run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}});
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("(os error 17)"), std::string::npos) << again.error;
    EXPECT_TRUE(run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}, {"recursive", true}}).ok);

    EXPECT_TRUE(run("write_text_file", {{"path", "game-data/a.json"}, {"contents", "{\"é\":1}"}, {"baseDir", "appData"}}).ok);
    EXPECT_EQ(run("read_text_file", {{"path", "game-data/a.json"}, {"baseDir", "appData"}}).value, "{\"é\":1}");
    EXPECT_EQ(run("read_file", {{"path", (m_app_data / "game-data/a.json").string()}}).value, "eyLDqSI6MX0=");
    const json listing = run("read_dir", {{"path", (m_app_data / "game-data").string()}}).value;
    EXPECT_EQ(listing, json::parse(R"([{"isDirectory":false,"isFile":true,"isSymlink":false,"name":"a.json"}])"));
}

TEST_F(FileSystemService, RefusesPathsOutsideTheScopesAndTouchesNothing) {
    const fs::path outside = m_root / "notes.txt";
    const CommandReply refused = run("write_text_file", {{"path", outside.string()}, {"contents", "x"}});
    EXPECT_EQ(refused.error, "forbidden path: " + outside.string());
    EXPECT_FALSE(fs::exists(outside));

    const CommandReply climbing =
        run("write_text_file", {{"path", "game-data/../../escape.csv.txt"}, {"contents", "x"}, {"baseDir", "appData"}});
    EXPECT_EQ(climbing.error, "forbidden path: " + (m_root / "data" / "escape.csv.txt").string());

    const CommandReply relative = run("write_text_file", {{"path", "relative.csv"}, {"contents", "x"}});
    EXPECT_EQ(relative.error, "forbidden path: relative.csv");

    fs::create_directories(m_app_data / "game-data");
    std::ofstream(m_app_data / "game-data" / "keep.json") << "{}";
    EXPECT_EQ(run("remove", {{"path", "game-data/keep.json"}, {"baseDir", "appData"}}).error,
              "forbidden path: " + (m_app_data / "game-data" / "keep.json").string());
    EXPECT_TRUE(fs::exists(m_app_data / "game-data" / "keep.json"));

    fs::create_directories(m_app_data / "metadata-snapshots");
    std::ofstream(m_app_data / "metadata-snapshots" / "old.json") << "{}";
    EXPECT_TRUE(run("remove", {{"path", "metadata-snapshots/old.json"}, {"baseDir", "appData"}}).ok);
    EXPECT_FALSE(fs::exists(m_app_data / "metadata-snapshots" / "old.json"));
}

TEST_F(FileSystemService, ArgumentErrorsUseTheInvalidArgsSentence) {
    EXPECT_EQ(run("exists", json::object()).error,
              "invalid args `path` for command `plugin:fs|exists`: command plugin:fs|exists missing required key path");
    EXPECT_EQ(run("exists", {{"path", 3}}).error,
              "invalid args `path` for command `plugin:fs|exists`: invalid type: integer `3`, expected a string");
    EXPECT_EQ(run("write_text_file", {{"path", (m_root / "a.csv").string()}}).error,
              "invalid args `contents` for command `plugin:fs|write_text_file`: command plugin:fs|write_text_file "
              "missing required key contents");
    EXPECT_NE(run("exists", {{"path", "x"}, {"baseDir", "home"}}).error.find("invalid args `baseDir`"), std::string::npos);
}

TEST_F(FileSystemService, TextThatIsNotUtf8IsRefusedAndItsBytesStayReadable) {
    fs::create_directories(m_app_data / "game-data");
    const fs::path damaged = m_app_data / "game-data" / "damaged.json";
    std::ofstream(damaged, std::ios::binary) << "{\"notes\":\"caf\xE9\"}";
    const CommandReply as_text = run("read_text_file", {{"path", damaged.string()}});
    EXPECT_FALSE(as_text.ok);
    EXPECT_EQ(as_text.error, "failed to read file as text at path: " + damaged.string() +
                                 ": stream did not contain valid UTF-8");
    const CommandReply as_bytes = run("read_file", {{"path", damaged.string()}});
    ASSERT_TRUE(as_bytes.ok);
    EXPECT_EQ(as_bytes.value, "eyJub3RlcyI6ImNhZukifQ==");
}

TEST_F(FileSystemService, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const fs::path target = m_root / "breakdown.csv";
    std::ofstream(target) << "old content that is longer than the new one";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m_root)) entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

TEST_F(FileSystemService, AFailedWriteKeepsTheOldFile) {
    // The target is a folder: the rename into place fails, the folder and its content stay.
    const fs::path target = m_root / "taken.csv";
    fs::create_directories(target / "inside");
    const Status result = write_file_atomically(target, "new");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("(os error 21)"), std::string::npos) << result.error();
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_root)) ++entries;
    EXPECT_EQ(entries, 2u);  // data/ and taken.csv/
    EXPECT_FALSE(write_file_atomically(m_root / "missing-folder" / "a.csv", "x"));
}

}  // namespace
}  // namespace velic::shell
