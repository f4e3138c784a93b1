/*
 * Runs the file commands against real files in a temporary folder and checks answers, error
 * sentences and what is left on disk. Most calls go through a fixture helper that first asks the
 * access list for the command's scopes and then hands them, with the data folder, to the service.
 * Derived fixtures add links that lead in and out of the scopes, or build folder trees and search
 * the nested answer. Error texts are compared word for word in most tests, so a changed sentence
 * in the service has to be changed here too. Set-up has to come before any command, because the
 * scopes are tied to the folder it creates.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "config.h"
#include "lib.h"
#include "shell/fs_service.h"

namespace velic::shell {
namespace {

namespace fs = std::filesystem;

// Reads a file past the service, so a test sees the bytes on disk and not what a command reports.
// Binary mode keeps them unchanged. A file that cannot be opened gives an empty string.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Gives a test its own root with the data folder two levels below it. That leaves room inside the
// root for files that lie outside the data folder, and for paths that climb out of it.
class FileSystemService : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep runs in parallel processes, and tests
        // within one run, out of each other's folders.
        m_root = fs::temp_directory_path() / ("velic-fs-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was cut short may have left a folder of this name.
        // Removing a folder that does not exist is no error.
        fs::remove_all(m_root);
        m_app_data = m_root / "data" / "com.morvane.app";
        fs::create_directories(m_app_data);
        // The access list is expanded with this test's data folder, and run passes the same folder
        // to the service. Both must agree, or a baseDir of appData would resolve to a place the
        // scopes do not cover.
        m_access = generate_context({}).access;
        m_access.expand_app_data(m_app_data);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Takes the same two steps for a command as a call from the main window with a local origin:
    // look up the scopes under the name with the plugin:fs| prefix, then run the bare command name
    // with them. Scopes belong to a command, so a path that one command accepts may be refused by
    // another.
    CommandReply run(const std::string& command, json args) {
        const auto scopes = m_access.decide("plugin:fs|" + command, "main", OriginKind::local);
        // The fatal ASSERT macros only work in functions that return void, so this one records the
        // failure and goes on.
        EXPECT_TRUE(scopes.has_value());
        return run_fs_command(command, args, *scopes, m_app_data);
    }

    // Parent of everything a test creates. Files directly in it lie outside the data folder.
    fs::path m_root;
    fs::path m_app_data;
    // Expanded for m_app_data. A test that uses another data folder has to build its own list.
    AccessList m_access;
};

TEST_F(FileSystemService, WritesReadsAndListsInsideTheDataFolders) {
    // A path that does not exist is a normal answer of false for exists, not an error.
    EXPECT_EQ(run("exists", {{"path", "game-data"}, {"baseDir", "appData"}}).value, false);
    EXPECT_TRUE(run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}}).ok);
    EXPECT_EQ(run("exists", {{"path", "game-data"}, {"baseDir", "appData"}}).value, true);
    // Without recursive, mkdir insists on creating the folder itself, so a second call fails with
    // error 17, file exists. With recursive, the same call below accepts the folder that is
    // already there.
    const CommandReply again = run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}});
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("(os error 17)"), std::string::npos) << again.error;
    EXPECT_TRUE(run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}, {"recursive", true}}).ok);

    // The accented letter takes two bytes in UTF-8, so the round trip would show a text that was
    // re-encoded or cut by characters.
    EXPECT_TRUE(run("write_text_file", {{"path", "game-data/a.json"}, {"contents", "{\"é\":1}"}, {"baseDir", "appData"}}).ok);
    EXPECT_EQ(run("read_text_file", {{"path", "game-data/a.json"}, {"baseDir", "appData"}}).value, "{\"é\":1}");
    // read_file answers with base64 where read_text_file answers with text. The 8 bytes written
    // above become 12 characters, the last one padding. The path is absolute here, so no baseDir
    // is needed.
    EXPECT_EQ(run("read_file", {{"path", (m_app_data / "game-data/a.json").string()}}).value, "eyLDqSI6MX0=");
    const json listing = run("read_dir", {{"path", (m_app_data / "game-data").string()}}).value;
    // Comparing parsed JSON leaves the order of the keys free. The folder holds one file, so the
    // order of the entries does not matter either.
    EXPECT_EQ(listing, json::parse(R"([{"isDirectory":false,"isFile":true,"isSymlink":false,"name":"a.json"}])"));
}

TEST_F(FileSystemService, RefusesPathsOutsideTheScopesAndTouchesNothing) {
    const fs::path outside = m_root / "notes.txt";
    // A refusal has to come before the file is opened for writing. The check after it would find
    // an empty notes.txt if the service created first and asked later.
    const CommandReply refused = run("write_text_file", {{"path", outside.string()}, {"contents", "x"}});
    EXPECT_EQ(refused.error, "forbidden path: " + outside.string());
    EXPECT_FALSE(fs::exists(outside));

    // The first .. cancels game-data and the second cancels com.morvane.app, which leaves the file
    // in data/. The error names that resolved path, so the scope is matched after the dots are
    // worked out and not against the text as given.
    const CommandReply climbing =
        run("write_text_file", {{"path", "game-data/../../escape.csv.txt"}, {"contents", "x"}, {"baseDir", "appData"}});
    EXPECT_EQ(climbing.error, "forbidden path: " + (m_root / "data" / "escape.csv.txt").string());

    // Without a baseDir a relative path has nothing to be resolved against. It is refused, and the
    // message repeats it as it was given.
    const CommandReply relative = run("write_text_file", {{"path", "relative.csv"}, {"contents", "x"}});
    EXPECT_EQ(relative.error, "forbidden path: relative.csv");

    fs::create_directories(m_app_data / "game-data");
    std::ofstream(m_app_data / "game-data" / "keep.json") << "{}";
    // Writing in game-data is allowed, removing there is not: the remove command has narrower
    // scopes. The file is created directly, so that it surely exists and its survival means
    // something.
    EXPECT_EQ(run("remove", {{"path", "game-data/keep.json"}, {"baseDir", "appData"}}).error,
              "forbidden path: " + (m_app_data / "game-data" / "keep.json").string());
    EXPECT_TRUE(fs::exists(m_app_data / "game-data" / "keep.json"));

    fs::create_directories(m_app_data / "metadata-snapshots");
    std::ofstream(m_app_data / "metadata-snapshots" / "old.json") << "{}";
    // metadata-snapshots lies within the remove scopes, which shows that the refusal above comes
    // from the folder and not from the command as a whole.
    EXPECT_TRUE(run("remove", {{"path", "metadata-snapshots/old.json"}, {"baseDir", "appData"}}).ok);
    EXPECT_FALSE(fs::exists(m_app_data / "metadata-snapshots" / "old.json"));
}

TEST_F(FileSystemService, ArgumentErrorsUseTheInvalidArgsSentence) {
    // A missing key and a value of the wrong type give different sentences after the same
    // beginning. Callers may show or match these texts, so they are compared in full.
    EXPECT_EQ(run("exists", json::object()).error,
              "invalid args `path` for command `plugin:fs|exists`: command plugin:fs|exists missing required key path");
    EXPECT_EQ(run("exists", {{"path", 3}}).error,
              "invalid args `path` for command `plugin:fs|exists`: invalid type: integer `3`, expected a string");
    EXPECT_EQ(run("write_text_file", {{"path", (m_root / "a.csv").string()}}).error,
              "invalid args `contents` for command `plugin:fs|write_text_file`: command plugin:fs|write_text_file "
              "missing required key contents");
    // Only the beginning is checked here, which leaves the list of accepted base folders in the
    // rest of the message free to change.
    EXPECT_NE(run("exists", {{"path", "x"}, {"baseDir", "home"}}).error.find("invalid args `baseDir`"), std::string::npos);
}

TEST_F(FileSystemService, TextThatIsNotUtf8IsRefusedAndItsBytesStayReadable) {
    fs::create_directories(m_app_data / "game-data");
    const fs::path damaged = m_app_data / "game-data" / "damaged.json";
    // The byte E9 opens a three-byte sequence in UTF-8, but a quotation mark follows it, so the
    // text is invalid. The stream is binary and writes the byte as it stands.
    std::ofstream(damaged, std::ios::binary) << "{\"notes\":\"caf\xE9\"}";
    const CommandReply as_text = run("read_text_file", {{"path", damaged.string()}});
    EXPECT_FALSE(as_text.ok);
    EXPECT_EQ(as_text.error, "failed to read file as text at path: " + damaged.string() +
                                 ": stream did not contain valid UTF-8");
    // Base64 can carry any bytes, so read_file does not look at the encoding. A caller whose text
    // read failed can still get at the content this way.
    const CommandReply as_bytes = run("read_file", {{"path", damaged.string()}});
    ASSERT_TRUE(as_bytes.ok);
    EXPECT_EQ(as_bytes.value, "eyJub3RlcyI6ImNhZukifQ==");
}

TEST_F(FileSystemService, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const fs::path target = m_root / "breakdown.csv";
    // The old text is longer on purpose: writing over it in place without cutting the file would
    // leave its tail behind the new text.
    std::ofstream(target) << "old content that is longer than the new one";
    // Owner may read and write, group may read. A file newly created and renamed into place brings
    // its own mode, so the writer has to carry this one over from the file it replaces.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only regular files directly in the root are counted, so the data folder does not matter. A
    // temporary file left beside the target would make it two.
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
    // Error 21 says that the target is a directory: a file cannot be renamed over one. By then the
    // new content may already be in a temporary file, which must be cleaned up on this path as
    // well.
    EXPECT_NE(result.error().find("(os error 21)"), std::string::npos) << result.error();
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // Counts folders too, unlike the test above, so a leftover of any kind would make it three.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_root)) ++entries;
    EXPECT_EQ(entries, 2u);  // data/ and taken.csv/
    // The writer does not create missing parent folders. That is left to mkdir, which has scopes
    // of its own.
    EXPECT_FALSE(write_file_atomically(m_root / "missing-folder" / "a.csv", "x"));
}

// Links inside the data folder: one out to a folder elsewhere, one to a file elsewhere, one
// dangling, and two whose targets lie inside the scopes.
class FileSystemServiceLinks : public FileSystemService {
protected:
    void SetUp() override {
        // Must run first: it sets m_root and m_app_data, from which the paths below are built.
        FileSystemService::SetUp();
        m_elsewhere = m_root / "elsewhere";
        fs::create_directories(m_elsewhere);
        std::ofstream(m_elsewhere / "secret.json") << "secret";
        for (const char* folder : {"game-data", "workspace-settings", "metadata-snapshots"}) {
            fs::create_directories(m_app_data / folder);
        }
        std::ofstream(m_app_data / "game-data" / "real.json") << "real";
        std::ofstream(m_app_data / "workspace-settings" / "settings.json") << "settings";
        // Links are placed both in metadata-snapshots, where remove is allowed, and in game-data.
        // A refusal under metadata-snapshots is then caused by the link and not by the folder it
        // stands in.
        fs::create_directory_symlink(m_elsewhere, m_app_data / "metadata-snapshots" / "escape");
        fs::create_directory_symlink(m_elsewhere, m_app_data / "game-data" / "escape");
        fs::create_symlink(m_elsewhere / "secret.json", m_app_data / "game-data" / "leak.json");
        // Nothing ever creates m_root/missing. If it exists after a command, something was written
        // through a dangling link.
        fs::create_directory_symlink(m_root / "missing", m_app_data / "game-data" / "dangling");
        fs::create_symlink(m_root / "missing", m_app_data / "metadata-snapshots" / "dangling");
        // Joins two folders with different rules: the link itself can be removed, while its target
        // lies in game-data, where remove is refused.
        fs::create_directory_symlink(m_app_data / "game-data", m_app_data / "metadata-snapshots" / "inner");
        fs::create_directory_symlink(m_app_data / "workspace-settings", m_app_data / "game-data" / "alias");
        fs::create_symlink(m_app_data / "game-data" / "real.json", m_app_data / "game-data" / "same.json");
    }

    // Walks into subfolders, so a file or folder added at any depth shows up. Compared with a list
    // holding only secret.json, it reveals additions and deletions alike.
    std::vector<std::string> elsewhere_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_elsewhere)) names.push_back(entry.path().string());
        return names;
    }

    fs::path m_elsewhere;
};

TEST_F(FileSystemServiceLinks, ALinkOutOfTheScopeIsRefusedAndNothingOutsideChanges) {
    struct Case {
        const char* command;
        json args;
        const char* refused_path;  // relative to the data folder
    };
    // The paths look as if they were inside the data folder; only following the links shows that
    // they are not. Both forms of mkdir and remove appear because recursive changes how they work.
    // For copy_file the source is the bad side in one row and the destination in the other, and
    // the error names the side that was refused.
    const Case cases[] = {
        {"write_text_file", {{"path", "metadata-snapshots/escape/x.json"}, {"contents", "x"}}, "metadata-snapshots/escape/x.json"},
        {"write_text_file", {{"path", "game-data/leak.json"}, {"contents", "overwritten"}}, "game-data/leak.json"},
        {"mkdir", {{"path", "metadata-snapshots/escape/sub"}, {"recursive", true}}, "metadata-snapshots/escape/sub"},
        {"mkdir", {{"path", "metadata-snapshots/escape/sub"}}, "metadata-snapshots/escape/sub"},
        {"remove", {{"path", "metadata-snapshots/escape/secret.json"}}, "metadata-snapshots/escape/secret.json"},
        {"remove", {{"path", "metadata-snapshots/escape/secret.json"}, {"recursive", true}}, "metadata-snapshots/escape/secret.json"},
        {"exists", {{"path", "metadata-snapshots/escape/secret.json"}}, "metadata-snapshots/escape/secret.json"},
        {"read_text_file", {{"path", "game-data/escape/secret.json"}}, "game-data/escape/secret.json"},
        {"read_text_file", {{"path", "game-data/leak.json"}}, "game-data/leak.json"},
        {"copy_file", {{"from", "game-data/leak.json"}, {"to", "game-data/copy.json"}}, "game-data/leak.json"},
        {"copy_file", {{"from", "game-data/real.json"}, {"to", "game-data/escape/copy.json"}}, "game-data/escape/copy.json"},
        // A dangling link cannot be checked, so nothing goes through it.
        {"mkdir", {{"path", "game-data/dangling/sub"}, {"recursive", true}}, "game-data/dangling/sub"},
        {"write_text_file", {{"path", "game-data/dangling/x.json"}, {"contents", "x"}}, "game-data/dangling/x.json"},
        {"write_text_file", {{"path", "game-data/dangling"}, {"contents", "x"}}, "game-data/dangling"},
    };
    for (const Case& test : cases) {
        json args = test.args;
        // The rows leave out the base folder, so it is added here to a copy of the arguments.
        args["baseDir"] = "appData";
        const CommandReply reply = run(test.command, args);
        // The message holds the path as the caller wrote it, joined to the data folder, and not
        // the link's target. The location behind the link is not given away.
        EXPECT_EQ(reply.error, "forbidden path: " + (m_app_data / test.refused_path).string()) << test.command << " " << args;
    }
    EXPECT_EQ(elsewhere_names(), std::vector<std::string>{(m_elsewhere / "secret.json").string()});
    EXPECT_EQ(read(m_elsewhere / "secret.json"), "secret");
    EXPECT_FALSE(fs::exists(m_root / "missing"));
    // The source of that copy was refused, so not even an empty destination may be left behind.
    EXPECT_FALSE(fs::exists(m_app_data / "game-data" / "copy.json"));
    // A write that renames a new file into place would turn the link into a regular file and leave
    // the target unchanged, which the content check alone would not notice.
    EXPECT_TRUE(fs::is_symlink(m_app_data / "game-data" / "leak.json"));
    EXPECT_TRUE(fs::is_symlink(m_app_data / "game-data" / "dangling"));
}

TEST_F(FileSystemServiceLinks, ALinkWhoseTargetLiesInsideTheScopeStillWorks) {
    // Builds the arguments for a path in the data folder. Callers add contents or recursive to the
    // returned object.
    const auto app = [&](const char* relative) { return json{{"path", relative}, {"baseDir", "appData"}}; };
    // The path goes through metadata-snapshots/inner, which points to game-data, so the new file
    // has to appear there under its own name.
    json write = app("metadata-snapshots/inner/through.json");
    write["contents"] = "through";
    EXPECT_TRUE(run("write_text_file", write).ok);
    EXPECT_EQ(read(m_app_data / "game-data" / "through.json"), "through");

    // The link leads from one folder in the scopes to another. What counts is where the target
    // lies, not that it stays in the same folder.
    EXPECT_EQ(run("read_text_file", app("game-data/alias/settings.json")).value, "settings");
    EXPECT_EQ(run("read_text_file", app("game-data/same.json")).value, "real");
    json rewrite = app("game-data/same.json");
    // Writing to a link that names a file changes the file behind it and keeps the link. The new
    // content therefore has to be put in place at the resolved path: a rename onto the link's own
    // name would replace the link.
    rewrite["contents"] = "rewritten";
    EXPECT_TRUE(run("write_text_file", rewrite).ok);
    EXPECT_EQ(read(m_app_data / "game-data" / "real.json"), "rewritten");
    EXPECT_TRUE(fs::is_symlink(m_app_data / "game-data" / "same.json"));
    // Two missing levels are created beyond the link, so the part that exists has to be resolved
    // first and the rest added to it.
    EXPECT_TRUE(run("mkdir", json{{"path", "game-data/alias/deeper/still"}, {"baseDir", "appData"}, {"recursive", true}}).ok);
    EXPECT_TRUE(fs::is_directory(m_app_data / "workspace-settings" / "deeper" / "still"));

    // A link is removed as a name: its target stays, dangling or not.
    EXPECT_EQ(run("exists", app("metadata-snapshots/dangling")).value, true);
    EXPECT_TRUE(run("remove", app("metadata-snapshots/dangling")).ok);
    // is_symlink looks at the link itself. fs::exists follows it and would answer false for a
    // dangling link even if it were still there.
    EXPECT_FALSE(fs::is_symlink(m_app_data / "metadata-snapshots" / "dangling"));
    // Removing the link escape is allowed, while removing escape/secret.json is refused in the
    // test above. For remove, links are followed in the parent folders but not in the last name.
    json recursive = app("metadata-snapshots/escape");
    recursive["recursive"] = true;
    EXPECT_TRUE(run("remove", recursive).ok);
    EXPECT_FALSE(fs::is_symlink(m_app_data / "metadata-snapshots" / "escape"));
    // Uses the same arguments with another path; recursive stays set. Following this link would
    // empty game-data, so through.json is checked afterwards.
    recursive["path"] = "metadata-snapshots/inner";
    EXPECT_TRUE(run("remove", recursive).ok);
    EXPECT_EQ(read(m_elsewhere / "secret.json"), "secret");
    EXPECT_TRUE(fs::exists(m_app_data / "game-data" / "through.json"));

    // A folder removed with what it holds: the links inside go, their targets stay.
    fs::create_directories(m_app_data / "metadata-snapshots" / "old" / "nested");
    std::ofstream(m_app_data / "metadata-snapshots" / "old" / "nested" / "a.json") << "{}";
    fs::create_directory_symlink(m_elsewhere, m_app_data / "metadata-snapshots" / "old" / "nested" / "out");
    // The link sits two levels down, so it is met during the recursive walk and not as the path
    // that was asked for. The walk has to unlink it instead of entering it.
    recursive["path"] = "metadata-snapshots/old";
    EXPECT_TRUE(run("remove", recursive).ok);
    EXPECT_FALSE(fs::exists(m_app_data / "metadata-snapshots" / "old"));
    EXPECT_EQ(elsewhere_names(), std::vector<std::string>{(m_elsewhere / "secret.json").string()});
}

TEST_F(FileSystemService, DataFoldersThatAreLinksThemselvesStillWork) {
    // game-data moved to another disk and linked back into place.
    fs::create_directories(m_root / "other-disk" / "game-data");
    // The link takes the place of the scope folder itself. What lies behind it counts as inside,
    // unlike the target of a link further down such as game-data/escape, so the scopes have to be
    // resolved in the same way as the path.
    fs::create_directory_symlink(m_root / "other-disk" / "game-data", m_app_data / "game-data");
    const json file{{"path", "game-data/g.json"}, {"baseDir", "appData"}};
    json write = file;
    write["contents"] = "{}";
    EXPECT_TRUE(run("write_text_file", write).ok);
    EXPECT_EQ(read(m_root / "other-disk" / "game-data" / "g.json"), "{}");
    EXPECT_EQ(run("read_text_file", file).value, "{}");
    // With recursive, a link to a folder passes for the folder that was asked for.
    EXPECT_TRUE(run("mkdir", {{"path", "game-data"}, {"baseDir", "appData"}, {"recursive", true}}).ok);
    EXPECT_EQ(run("exists", {{"path", "game-data"}, {"baseDir", "appData"}}).value, true);

    // The whole data folder reached through a link (a home folder on another disk).
    const fs::path linked_data = m_root / "linked-data";
    fs::create_directory_symlink(m_root / "data", linked_data);
    // m_access is already expanded for m_app_data, so this data folder gets a new list.
    AccessList access = generate_context({}).access;
    access.expand_app_data(linked_data / "com.morvane.app");
    const auto scopes = access.decide("plugin:fs|write_text_file", "main", OriginKind::local);
    ASSERT_TRUE(scopes.has_value());
    // Keeps contents and baseDir from the first write and changes only the path.
    json second = write;
    second["path"] = "game-data/h.json";
    // Calls the service directly because run always passes m_app_data. The path crosses two links:
    // linked-data leads to data, and game-data in it leads to the other disk.
    EXPECT_TRUE(run_fs_command("write_text_file", second, *scopes, linked_data / "com.morvane.app").ok);
    EXPECT_EQ(read(m_root / "other-disk" / "game-data" / "h.json"), "{}");
}

TEST_F(FileSystemService, ReadsTakeOnlyRegularFilesUpToTheLimit) {
    const fs::path folder = m_app_data / "game-data";
    fs::create_directories(folder);
    // No process ever writes to this pipe. An ordinary blocking open for reading would wait for a
    // writer without end, so a service that opened it that way would hang the test instead of
    // failing it.
    const fs::path fifo = folder / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 1000 and 1001 bytes stand on both sides of the maxBytes of 1000 used below: a file of
    // exactly the limit is still read, one byte more is refused.
    std::ofstream(folder / "at-limit.json", std::ios::binary) << std::string(1000, 'a');
    std::ofstream(folder / "over-limit.json", std::ios::binary) << std::string(1001, 'a');
    const fs::path huge = folder / "huge.json";  // sparse: one byte over the default limit
    std::ofstream(huge).close();
    // Growing an empty file sets its size without writing the content, so the case for the default
    // limit needs no 64 MiB of data.
    fs::resize_file(huge, static_cast<std::uintmax_t>(default_read_limit) + 1);

    struct Case {
        const char* command;
        json args;
        std::string error;  // empty: succeeds
    };
    const std::string too_large = " is larger than 1000 bytes";
    // The pipe, the device and the folder pass the scopes and are refused for what they are. The
    // default limit is 64 * 1024 * 1024 = 67108864 bytes. A caller may set maxBytes up to 1024 *
    // 1024 * 1024 = 1073741824; one more is an argument error and is not lowered to the maximum.
    const Case cases[] = {
        {"read_text_file", {{"path", fifo.string()}}, "not a regular file: " + fifo.string()},
        {"read_file", {{"path", fifo.string()}}, "not a regular file: " + fifo.string()},
        {"read_file", {{"path", "/dev/zero"}}, "not a regular file: /dev/zero"},
        {"read_file", {{"path", folder.string()}}, "not a regular file: " + folder.string()},
        {"read_text_file", {{"path", (folder / "at-limit.json").string()}, {"maxBytes", 1000}}, ""},
        {"read_text_file", {{"path", (folder / "over-limit.json").string()}, {"maxBytes", 1000}},
         "file too large to read: " + (folder / "over-limit.json").string() + too_large},
        {"read_file", {{"path", (folder / "over-limit.json").string()}, {"maxBytes", 1000}},
         "file too large to read: " + (folder / "over-limit.json").string() + too_large},
        {"read_file", {{"path", huge.string()}},
         "file too large to read: " + huge.string() + " is larger than 67108864 bytes"},
        {"read_file", {{"path", huge.string()}, {"maxBytes", largest_read_limit + 1}},
         "invalid args `maxBytes` for command `plugin:fs|read_file`: invalid value: integer `1073741825`, expected a "
         "byte count from 1 to 1073741824"},
        {"read_file", {{"path", huge.string()}, {"maxBytes", "many"}},
         "invalid args `maxBytes` for command `plugin:fs|read_file`: invalid type: string \"many\", expected an integer"},
    };
    for (const Case& test : cases) {
        const CommandReply reply = run(test.command, test.args);
        // Success and an error text exclude each other: the reply is ok exactly when the expected
        // error is empty, and its error must then be empty too.
        EXPECT_EQ(reply.ok, test.error.empty()) << test.command << " " << test.args;
        EXPECT_EQ(reply.error, test.error) << test.command << " " << test.args;
    }
    // The table does not look at values. This makes sure that a file of exactly the limit comes
    // back whole.
    EXPECT_EQ(run("read_text_file", {{"path", (folder / "at-limit.json").string()}, {"maxBytes", 1000}}).value,
              std::string(1000, 'a'));
}

TEST_F(FileSystemService, StatAndRangedReadsLetALargeFileBeReadInPieces) {
    // Lies outside the data folder, so these commands have scopes that reach further than those of
    // the data folders.
    const fs::path folder = m_root / "film";
    fs::create_directories(folder);
    const fs::path file = folder / "breakdown.csv";
    std::ofstream(file, std::ios::binary) << "abcdefghij";
    const fs::path link = folder / "link.csv";
    // stat follows links: the row for this link expects the size and kind of the file behind it.
    fs::create_symlink(file, link);
    const std::string path = file.string();

    struct Case {
        const char* command;
        json args;
        json value;         // the answer when it succeeds
        std::string error;  // empty: succeeds
    };
    // The file has 10 bytes. Offset 0 with length 4 gives the first four; offset 8 with length 4
    // gives the two that are left, without an error. At 10 and beyond the answer is empty, so a
    // caller can read piece by piece until nothing comes back. A piece has at most 4 * 1024 * 1024
    // = 4194304 bytes and the largest offset is 2^62 - 1. A length of 0 is refused, since its
    // empty answer would look like the end of the file.
    const Case cases[] = {
        {"stat", {{"path", path}}, {{"isDirectory", false}, {"isFile", true}, {"size", 10}}, ""},
        {"stat", {{"path", link.string()}}, {{"isDirectory", false}, {"isFile", true}, {"size", 10}}, ""},
        {"stat",
         {{"path", (folder / "missing.csv").string()}},
         nullptr,
         "failed to get information about path: " + (folder / "missing.csv").string() +
             ": No such file or directory (os error 2)"},
        {"read_file_range", {{"path", path}, {"offset", 0}, {"length", 4}}, "YWJjZA==", ""},
        {"read_file_range", {{"path", path}, {"offset", 8}, {"length", 4}}, "aWo=", ""},
        {"read_file_range", {{"path", path}, {"offset", 10}, {"length", 4}}, "", ""},
        {"read_file_range", {{"path", path}, {"offset", 99}, {"length", 4}}, "", ""},
        {"read_file_range",
         {{"path", path}, {"offset", 0}, {"length", 0}},
         nullptr,
         "invalid args `length` for command `plugin:fs|read_file_range`: invalid value: integer `0`, expected a byte "
         "count "
         "from 1 to 4194304"},
        {"read_file_range",
         {{"path", path}, {"offset", -1}, {"length", 4}},
         nullptr,
         "invalid args `offset` for command `plugin:fs|read_file_range`: invalid value: integer `-1`, expected a byte "
         "count "
         "from 0 to 4611686018427387903"},
        {"read_file_range",
         {{"path", path}, {"length", 4}},
         nullptr,
         "invalid args `offset` for command `plugin:fs|read_file_range`: command plugin:fs|read_file_range missing "
         "required key offset"},
        {"read_file_range",
         {{"path", folder.string()}, {"offset", 0}, {"length", 4}},
         nullptr,
         "not a regular file: " + folder.string()},
    };
    for (const Case& test : cases) {
        const CommandReply reply = run(test.command, test.args);
        EXPECT_EQ(reply.ok, test.error.empty()) << test.command << " " << test.args;
        EXPECT_EQ(reply.error, test.error) << test.command << " " << test.args;
        if (test.error.empty()) {
            // A copy, because the revision is taken out of it before the comparison. Its value
            // differs from file to file and cannot stand in the table.
            json value = reply.value;
            // The revision is the file's own; what it tells is checked below.
            if (test.command == std::string("stat")) {
                EXPECT_TRUE(value.contains("revision") && value.at("revision").is_string()) << value;
                value.erase("revision");
            }
            EXPECT_EQ(value, test.value) << test.command << " " << test.args;
        }
    }
    const CommandReply folder_info = run("stat", {{"path", folder.string()}});
    // Fatal, because the lines below read keys that a failed reply need not have.
    ASSERT_TRUE(folder_info.ok) << folder_info.error;
    EXPECT_EQ(folder_info.value.at("isDirectory"), true);
    EXPECT_EQ(folder_info.value.at("isFile"), false);
}

// A caller that holds a file's content tells from the revision alone whether it changed since.
TEST_F(FileSystemService, StatRevisionChangesWithEveryWriteAndNothingElse) {
    const fs::path folder = m_app_data / "workspace-settings";
    fs::create_directories(folder);
    const fs::path file = folder / "settings.json";
    std::ofstream(file, std::ios::binary) << "{\"version\":1}";
    // Asks for the revision afresh on each call. The text is opaque here: it is only compared for
    // being equal or not.
    const auto revision = [&] {
        const CommandReply reply = run("stat", {{"path", "workspace-settings/settings.json"}, {"baseDir", "appData"}});
        EXPECT_TRUE(reply.ok) << reply.error;
        return reply.ok ? reply.value.at("revision").get<std::string>() : std::string();
    };
    const auto write = [&](const std::string& contents) {
        const CommandReply reply = run("write_text_file", {{"path", "workspace-settings/settings.json"},
                                                           {"baseDir", "appData"},
                                                           {"contents", contents}});
        EXPECT_TRUE(reply.ok) << reply.error;
    };
    const std::string first = revision();
    // Two calls with nothing between them must agree, otherwise the inequalities below would prove
    // nothing.
    EXPECT_EQ(revision(), first);
    run("read_text_file", {{"path", "workspace-settings/settings.json"}, {"baseDir", "appData"}});
    EXPECT_EQ(revision(), first) << "reading changes nothing";

    // The same text written again through the service (a new file put in place), a longer text
    // written in place, and a modification time set back.
    write("{\"version\":1}");
    const std::string rewritten = revision();
    // The content and the size are the same as before, so a revision made from these two alone
    // would not change here.
    EXPECT_NE(rewritten, first);
    {
        // Opening for both input and output keeps the existing content and starts at the first
        // byte. The new text has 14 bytes and covers the old 13 completely. The block closes the
        // stream, so the bytes are in the file before the next stat.
        std::fstream in_place(file, std::ios::in | std::ios::out | std::ios::binary);
        in_place << "{\"version\":12}";
    }
    const std::string edited = revision();
    EXPECT_NE(edited, rewritten);
    // The size stays and the time moves backwards. A check that only looked for a newer time would
    // miss this, so a revision has to be compared for equality.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    EXPECT_NE(revision(), edited);
}

TEST_F(FileSystemService, CopyFileCopiesBytesAndNeverReplaces) {
    const fs::path folder = m_app_data / "game-data";
    fs::create_directories(folder);
    // The explicit length is needed because the text holds a zero byte, at which the usual
    // constructor would stop. 19 counts the 18 bytes written out and the literal's closing zero.
    // With the zeros and the invalid UTF-8, a copy made as text would come out different.
    const std::string bytes("{\"notes\":\"caf\xE9\"}\0\xFF", 19);
    std::ofstream(folder / "g1.json", std::ios::binary) << bytes;
    const auto copy = [&](const std::string& from, const std::string& to) {
        return run("copy_file", {{"from", from}, {"to", to}, {"baseDir", "appData"}});
    };
    ASSERT_TRUE(copy("game-data/g1.json", "game-data/g1.json.unreadable-1").ok);
    EXPECT_EQ(read(folder / "g1.json.unreadable-1"), bytes);

    std::ofstream(folder / "taken.json") << "keep";
    // A dangling link that points outside the data folder. The copy must treat the name as taken
    // and not create a file at the target, which is checked further down.
    fs::create_symlink(m_root / "target-of-link.json", folder / "link.json");
    fs::create_directories(folder / "a-folder");
    const std::string from = (folder / "g1.json").string();
    struct Case {
        std::string to;
        std::string error;
    };
    // A file, a link and a folder each occupy the destination and give the same error 17, so the
    // copy has to create its destination exclusively. A missing parent folder gives error 2, since
    // copy_file creates no folders. The last row is stopped by the scopes before any copying.
    const Case cases[] = {
        {"game-data/g1.json.unreadable-1", "failed to copy file from " + from + " to " + (folder / "g1.json.unreadable-1").string() +
                                               ": File exists (os error 17)"},
        {"game-data/taken.json", "failed to copy file from " + from + " to " + (folder / "taken.json").string() +
                                     ": File exists (os error 17)"},
        {"game-data/link.json", "failed to copy file from " + from + " to " + (folder / "link.json").string() +
                                    ": File exists (os error 17)"},
        {"game-data/a-folder", "failed to copy file from " + from + " to " + (folder / "a-folder").string() +
                                   ": File exists (os error 17)"},
        {"game-data/missing/copy.json", "failed to copy file from " + from + " to " + (folder / "missing/copy.json").string() +
                                            ": No such file or directory (os error 2)"},
        {"notes.txt", "forbidden path: " + (m_app_data / "notes.txt").string()},
    };
    for (const Case& test : cases) EXPECT_EQ(copy("game-data/g1.json", test.to).error, test.error) << test.to;
    EXPECT_EQ(read(folder / "g1.json.unreadable-1"), bytes);
    EXPECT_EQ(read(folder / "taken.json"), "keep");
    EXPECT_FALSE(fs::exists(m_root / "target-of-link.json"));
    // A folder as source is refused by the same rule as in reads: only regular files have content
    // to copy.
    EXPECT_EQ(copy("game-data/a-folder", "game-data/b.json").error, "not a regular file: " + (folder / "a-folder").string());
    // The source is held to the scopes as the destination is. The .. leads from the data folder up
    // to data/secret, which need not exist to be refused.
    EXPECT_EQ(copy("../secret", "game-data/b.json").error, "forbidden path: " + (m_root / "data" / "secret").string());
    EXPECT_FALSE(fs::exists(folder / "b.json"));
    EXPECT_EQ(run("copy_file", {{"to", "x"}}).error,
              "invalid args `from` for command `plugin:fs|copy_file`: command plugin:fs|copy_file missing required key from");
}


// The tree listing a library is read with: which subfolders it lists, by the rules it is given.
class FolderTreeListing : public FileSystemService {
protected:
    // Creates missing parents and accepts an existing folder, so later calls can add to the same
    // tree. The files are empty: the listing goes by names and kinds, not by content.
    void make_folder(const std::string& relative, std::initializer_list<const char*> files = {}) {
        fs::create_directories(m_root / "film" / relative);
        for (const char* file : files) std::ofstream(m_root / "film" / relative / file) << "";
    }

    // Fills in the path, so the callers give only the rules. The answer is an array of entries, or
    // an object with fileCounts and entries when countFileSuffixes is among the rules.
    json tree(json rules) {
        rules["path"] = (m_root / "film").string();
        const CommandReply reply = run("read_dir_tree", rules);
        EXPECT_TRUE(reply.ok) << reply.error;
        return reply.value;
    }

    // The entry at a relative path of the answer ("a/b"), or null when it is not there.
    static const json* entry_at(const json& entries, const std::string& relative) {
        // Goes down one level for each part of the path. For 2024/Game 1 it finds 2024 in the
        // outer array, moves to its entries and looks for Game 1 there. An entry without entries
        // sets the level to null, so any further part ends the search with null. The pointer leads
        // into the given JSON, which must outlive it.
        const json* level = &entries;
        const json* found = nullptr;
        std::stringstream segments(relative);
        for (std::string segment; std::getline(segments, segment, '/');) {
            if (level == nullptr || !level->is_array()) return nullptr;
            found = nullptr;
            for (const json& entry : *level) {
                if (entry.at("name") == segment) found = &entry;
            }
            if (found == nullptr) return nullptr;
            level = found->contains("entries") ? &found->at("entries") : nullptr;
        }
        return found;
    }

    // Reduces an entry to one word. An error is looked for first, and not listed covers files as
    // well as folders that were named but not opened.
    static std::string state_of(const json& entries, const std::string& relative) {
        const json* entry = entry_at(entries, relative);
        if (entry == nullptr) return "absent";
        if (entry->contains("error")) return "error";
        return entry->contains("entries") ? "listed" : "not listed";
    }
};

TEST_F(FolderTreeListing, ListsSubfoldersByTheRulesItIsGiven) {
    // The root holds a clip and its subfolders are still listed: the leaf rule is not applied to
    // the folder that was asked for.
    make_folder("", {"Root Clip 1.mp4"});
    make_folder("2024/Game 1", {"Wide - Clip 001.MP4", "plays.csv"});
    make_folder("2024/Game 1/extras");
    make_folder("2024/Week 1/Game 2", {"Clip 1.mp4"});
    make_folder("2024/notes");
    make_folder("node_modules/pkg");
    // The spaces and the capital letter are there on purpose: the rule says temp and still
    // matches. Temp2 on the next line is not skipped, because a skipped name has to match as a
    // whole.
    make_folder(" Temp ");
    make_folder("Temp2/Game 3", {"Clip 1.mp4"});
    make_folder(".VELIC-EXPORT-123/inner");
    make_folder(".hidden/Game 4", {"Clip 1.mp4"});
    make_folder("package", {"velic-film-package.json"});
    fs::create_directory_symlink(m_root / "film" / "2024", m_root / "film" / "linked season");
    std::ofstream(m_root / "film" / "x.mp4.txt") << "";

    // Depth counts from the folder asked for: 2024 is level 1, 2024/Game 1 level 2, and 2024/Week
    // 1/Game 2 level 3, which is named but not opened. Skipped folders are also still named, just
    // without entries. Prefixes and suffixes match without regard to case, as .VELIC-EXPORT-123
    // and .MP4 show.
    const json rules = {{"depth", 2},
                        {"maxFolders", 300},
                        {"skipNames", {"node_modules", "temp"}},
                        {"skipPrefixes", {".velic-export-"}},
                        {"leafFileSuffixes", {".mp4"}}};
    const json entries = tree(rules);
    struct Case {
        const char* path;
        const char* state;
    };
    for (const Case& expected : std::initializer_list<Case>{
             {"2024", "listed"},
             {"2024/Game 1", "listed"},
             {"2024/Game 1/extras", "not listed"},  // a folder with video is a leaf
             {"2024/Week 1", "listed"},
             {"2024/Week 1/Game 2", "not listed"},  // three levels down
             {"2024/notes", "listed"},
             {"node_modules", "not listed"},
             {" Temp ", "not listed"},
             {"Temp2", "listed"},
             {"Temp2/Game 3", "listed"},
             {".VELIC-EXPORT-123", "not listed"},
             {".hidden/Game 4", "listed"},
             {"package", "listed"},
             {"linked season", "listed"},  // a link to a folder is a folder, as read_dir says
             {"linked season/Game 1", "listed"},
             {"x.mp4.txt", "not listed"},
             {"Root Clip 1.mp4", "not listed"},
         }) {
        EXPECT_EQ(state_of(entries, expected.path), expected.state) << expected.path;
    }
    const json* link = entry_at(entries, "linked season");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->at("isSymlink"), true);
    EXPECT_EQ(link->at("isDirectory"), true);
    const json* clip = entry_at(entries, "2024/Game 1/Wide - Clip 001.MP4");
    ASSERT_NE(clip, nullptr);
    // The whole entry is compared, which shows that names keep their case and that a file carries
    // no further keys.
    EXPECT_EQ(*clip, json::parse(R"({"isDirectory":false,"isFile":true,"isSymlink":false,"name":"Wide - Clip 001.MP4"})"));

    // Without rules the folder alone is listed, as read_dir lists it.
    const json plain = tree(json::object());
    EXPECT_EQ(state_of(plain, "2024"), "not listed");
    // The sizes agree only if files, links and folders are all named, as in a single listing.
    EXPECT_EQ(plain.size(), run("read_dir", {{"path", (m_root / "film").string()}}).value.size());
}

// Files by counts: what a library walk needs of thousands of clip names, in a short answer.
TEST_F(FolderTreeListing, CountsFilesBySuffixAndKeepsOnlyTheNamedOnes) {
    make_folder("", {"Root Clip 1.mp4", "roster.CSV", "readme.txt"});
    // Counted by hand: three clips (.MP4, .mp4 and the one with a Greek letter), one .xlsx, one
    // .xls and one .CSV. The name with a space after .mp4 does not end in the suffix, so it is
    // neither counted nor listed.
    make_folder("2024/Game 1", {"Wide - Clip 001.MP4", "Wide - Clip 002.mp4", "\xce\xa9mega.mp4", "plays.CSV", "plays.xlsx",
                                "old.XLS", "notes.txt", "Velic-Film-Package.JSON", "\xc3\x84rger.txt", "clip.mp4 "});
    make_folder("2024/Game 1/extras", {"Clip 9.mp4"});
    make_folder("2024/package", {"velic-film-package.json"});
    make_folder("2024/package/media", {"Clip 1.mp4"});
    make_folder("2024/empty");
    make_folder("node_modules/pkg", {"Clip 1.mp4"});
    // Adds the second .csv in Game 1, since a link counts by its own name when it reaches a file.
    // The dangling link below would be the fourth clip, but it reaches none.
    fs::create_symlink(m_root / "film" / "2024" / "Game 1" / "plays.CSV", m_root / "film" / "2024" / "Game 1" / "linked.csv");
    fs::create_symlink(m_root / "missing.mp4", m_root / "film" / "2024" / "Game 1" / "dangling.mp4");

    const json rules = {{"depth", 2},
                        {"maxFolders", 300},
                        {"skipNames", {"node_modules"}},
                        {"leafFileSuffixes", {".mp4"}}};
    // The rules without counting stay as they are, because the same tree is listed with them again
    // further down.
    json counting = rules;
    counting["countFileSuffixes"] = {".mp4", ".XLSX", ".xls", ".csv"};
    counting["keepFileNames"] = {"velic-film-package.json"};
    const json summary = tree(counting);
    ASSERT_TRUE(summary.is_object()) << summary.dump();
    // The numbers follow the order of countFileSuffixes: .mp4, .XLSX, .xls, .csv. Only the root's
    // own files are in them, one clip and one roster; those in subfolders are counted there.
    EXPECT_EQ(summary.at("fileCounts"), json::parse("[1, 0, 0, 1]"));

    const auto names = [](const json& entries) {
        std::vector<std::string> listed;
        for (const json& entry : entries) listed.push_back(entry.at("name").get<std::string>());
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Folders are always named. The counted files and readme.txt are left out, which is what keeps
    // the answer short.
    EXPECT_EQ(names(summary.at("entries")), (std::vector<std::string>{"2024", "node_modules"}));
    const json* game = entry_at(summary.at("entries"), "2024/Game 1");
    ASSERT_NE(game, nullptr);
    // A link counts as what it reaches; a dangling one is no file. Of the files not counted, only
    // the kept name and the name beyond ASCII are listed.
    EXPECT_EQ(game->at("fileCounts"), json::parse("[3, 1, 1, 2]"));
    EXPECT_EQ(names(game->at("entries")),
              (std::vector<std::string>{"Velic-Film-Package.JSON", "extras", "\xc3\x84rger.txt"}));
    EXPECT_EQ(*entry_at(summary.at("entries"), "2024/Game 1/Velic-Film-Package.JSON"),
              json::parse(R"({"isDirectory":false,"isFile":true,"isSymlink":false,"name":"Velic-Film-Package.JSON"})"));
    // A listed folder without matching files still has a row of zeros, so a reader need not handle
    // a missing key.
    EXPECT_EQ(entry_at(summary.at("entries"), "2024/empty")->at("fileCounts"), json::parse("[0, 0, 0, 0]"));
    // The package file is kept by name and has no counted suffix. The clip in media below it is
    // not added to its parent.
    EXPECT_EQ(entry_at(summary.at("entries"), "2024/package")->at("fileCounts"), json::parse("[0, 0, 0, 0]"));

    // The same folders are listed, skipped, refused or left as leaves as without the counts.
    const json full = tree(rules);
    for (const char* path : {"2024", "2024/Game 1", "2024/Game 1/extras", "2024/package", "2024/package/media", "2024/empty",
                             "node_modules", "node_modules/pkg"}) {
        EXPECT_EQ(state_of(summary.at("entries"), path), state_of(full, path)) << path;
    }

    // Each file is counted once, under the first suffix it ends in.
    const json overlapping = tree({{"depth", 0}, {"countFileSuffixes", {".csv", "r.csv", ".txt"}}});
    // roster.CSV ends in both .csv and r.csv and goes to the first, so the second stays at 0.
    // readme.txt makes the last 1, and the clip fits none of them.
    EXPECT_EQ(overlapping.at("fileCounts"), json::parse("[1, 0, 1]"));
    EXPECT_EQ(names(overlapping.at("entries")), (std::vector<std::string>{"2024", "node_modules"}));
    EXPECT_EQ(state_of(overlapping.at("entries"), "2024"), "not listed");
}

TEST_F(FolderTreeListing, StopsAtTheFolderLimitAndReportsUnreadableFolders) {
    // Five folders with one inside each make ten within the depth, well over the limit of three.
    for (const char* name : {"a", "b", "c", "d", "e"}) make_folder(std::string(name) + "/inner");
    const json limited = tree({{"depth", 2}, {"maxFolders", 3}});
    int listed = 0;
    // A lambda held in auto cannot call itself by name, so a std::function is used for the
    // recursion.
    std::function<void(const json&)> count = [&](const json& entries) {
        for (const json& entry : entries) {
            if (entry.contains("entries")) {
                listed += 1;
                count(entry.at("entries"));
            }
        }
    };
    count(limited);
    // The folder that was asked for is not part of the three. Which folders get listed is left
    // open; only their number is checked.
    EXPECT_EQ(listed, 3);

    make_folder("locked");
    fs::permissions(m_root / "film" / "locked", fs::perms::none);
    // The root user may read folders regardless of their permissions, so the error cannot be
    // expected then.
    const bool can_bypass = ::geteuid() == 0;
    const json entries = tree({{"depth", 1}, {"maxFolders", 300}});
    // Restored before the assertions: a fatal one leaves the test early, and TearDown must still
    // be able to walk into the folder and remove it.
    fs::permissions(m_root / "film" / "locked", fs::perms::owner_all);
    if (!can_bypass) {
        const json* locked = entry_at(entries, "locked");
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->at("error"), "failed to read directory at path: " + (m_root / "film" / "locked").string() +
                                           ": Permission denied (os error 13)");
    }
    // One unreadable folder is reported in its own entry and does not stop the listing of the
    // others.
    EXPECT_EQ(state_of(entries, "a"), "listed");
}

TEST_F(FolderTreeListing, RefusesSubfoldersOutsideItsScopesAsSingleListingsDo) {
    make_folder("Season/Game 1", {"Clip 1.mp4"});
    make_folder("Season/private");
    fs::create_directories(m_root / "elsewhere" / "Game 2");
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "film" / "Season" / "outside");
    // Stands beside the link that leads out. Its target lies below film, so it has to be listed
    // while the other is refused.
    fs::create_directory_symlink(m_root / "film" / "Season" / "Game 1", m_root / "film" / "Season" / "inside");
    const std::string film = (m_root / "film").generic_string();
    // The first list allows film and everything below it, the second denies any folder named
    // private. These scopes are made by hand, so the service is called directly instead of through
    // run.
    const ScopeSet scopes{{film, film + "/**"}, {"**/private"}};
    json args = {{"path", film}, {"depth", 2}, {"maxFolders", 300}};
    // The second round adds counting to the same arguments. The answer then becomes an object, but
    // the same folders have to be refused.
    for (const bool counting : {false, true}) {
        if (counting) args["countFileSuffixes"] = {".mp4"};
        const CommandReply reply = run_fs_command("read_dir_tree", args, scopes, m_app_data);
        ASSERT_TRUE(reply.ok) << reply.error;
        const json& entries = counting ? reply.value.at("entries") : reply.value;
        EXPECT_EQ(state_of(entries, "Season/Game 1"), "listed");
        EXPECT_EQ(state_of(entries, "Season/inside"), "listed");
        for (const char* refused : {"Season/private", "Season/outside"}) {
            const json* entry = entry_at(entries, refused);
            ASSERT_NE(entry, nullptr) << refused;
            // private is refused by the deny pattern, outside because its target is not below
            // film. The error stands in the entry while the reply as a whole succeeds.
            EXPECT_EQ(entry->at("error"), "forbidden path: " + film + "/" + refused) << refused;
            // The same folder asked for on its own must give the same sentence, so a tree listing
            // opens nothing that read_dir would refuse.
            const CommandReply single = run_fs_command("read_dir", {{"path", film + "/" + refused}}, scopes, m_app_data);
            EXPECT_EQ(single.error, entry->at("error")) << refused;
        }
    }
}

TEST_F(FolderTreeListing, RefusesBadRulesAndAMissingFolder) {
    // This test never creates the folder. The rows with bad rules still report the rule, so
    // arguments are checked before the disk is touched; only the last row, with valid rules, gets
    // as far as the missing folder.
    const std::string folder = (m_root / "film").string();
    struct Case {
        json args;
        std::string error;
    };
    for (const Case& expected : std::initializer_list<Case>{
             {{{"path", folder}, {"depth", 5}},
              "invalid args `depth` for command `plugin:fs|read_dir_tree`: invalid value: integer `5`, expected a count from 0 to 4"},
             {{{"path", folder}, {"maxFolders", -1}},
              "invalid args `maxFolders` for command `plugin:fs|read_dir_tree`: invalid value: integer `-1`, expected a count "
              "from 0 to 10000"},
             {{{"path", folder}, {"skipNames", "temp"}},
              "invalid args `skipNames` for command `plugin:fs|read_dir_tree`: invalid type: string \"temp\", expected a sequence"},
             {{{"path", folder}, {"countFileSuffixes", {".mp4", 4}}},
              "invalid args `countFileSuffixes` for command `plugin:fs|read_dir_tree`: invalid type: integer `4`, expected a "
              "string"},
             {{{"path", folder}, {"countFileSuffixes", {".mp4"}}, {"keepFileNames", "velic-film-package.json"}},
              "invalid args `keepFileNames` for command `plugin:fs|read_dir_tree`: invalid type: string "
              "\"velic-film-package.json\", expected a sequence"},
             {{{"path", folder}},
              "failed to read directory at path: " + folder + ": No such file or directory (os error 2)"},
         }) {
        EXPECT_EQ(run("read_dir_tree", expected.args).error, expected.error) << expected.args.dump();
    }
}

}  // namespace
}  // namespace velic::shell
