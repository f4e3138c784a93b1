/*
 * Checks which commands a window may call and which paths the file commands may touch. The
 * table-driven tests build the program's real access list, fill in a fixed data folder and ask it
 * about a command, a window and an origin. For file commands a granted request yields scopes, and
 * the path is normalized before it is checked against them, so a command can be granted while its
 * path is still refused. The remaining tests exercise the pieces on their own: empty scopes,
 * denied entries, glob patterns and lexical normalization.
 */
#include "access_list.h"

#include <gtest/gtest.h>

#include <cctype>

#include "config.h"

namespace velic {
namespace {

const std::string app_data = "/home/coach/.local/share/com.morvane.app";

// The data folder must be filled in before the list is asked anything, because the expected paths
// are built from the same app_data string.
AccessList program_access_list() {
    AccessList list = generate_context({}).access;
    list.expand_app_data(app_data);
    return list;
}

// The command is the short name; the test adds the "plugin:fs|" prefix.
struct PathCase {
    const char* command;
    std::string path;
    bool allowed;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const PathCase& each, std::ostream* out) {
    *out << each.command << " " << each.path << (each.allowed ? " allowed" : " refused");
}

class FileSystemScopes : public testing::TestWithParam<PathCase> {};

TEST_P(FileSystemScopes, DecidesEachPathAsTheCapabilitySays) {
    // Built once and shared by all the cases, which only read it.
    static const AccessList list = program_access_list();
    const PathCase& each = GetParam();
    const auto scopes = list.decide(std::string("plugin:fs|") + each.command, "main", OriginKind::local);
    // Each case here uses a granted command, so a missing value is a failure of its own. It must
    // stop the test, since the scopes are dereferenced next.
    ASSERT_TRUE(scopes.has_value()) << each.command;
    const Status decision = check_path(*scopes, normalize_lexically(each.path));
    EXPECT_EQ(decision.ok(), each.allowed) << each.command << " " << each.path;
    if (!each.allowed) {
        // The message names the normalized path: a request for game-data/../settings.json is
        // reported as settings.json in the data folder.
        EXPECT_EQ(decision.error(), "forbidden path: " + normalize_lexically(each.path).string());
    }
}

// GoogleTest allows only letters, digits and underscores in these names and requires them to be
// unique. The index provides the uniqueness, so "plugin:fs|rename" at index 4 becomes
// "4_plugin_fs_rename".
std::string case_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index) + "_";
    // The cast matters because std::isalnum is undefined for negative char values.
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Allowed paths sit beside near misses, so a scope that grows too wide fails as surely as one that
// grows too narrow. For example, game-data/./x/../abc.json normalizes to game-data/abc.json and
// passes, while game-data-old shares the prefix but is refused.
INSTANTIATE_TEST_SUITE_P(
    Capability, FileSystemScopes,
    testing::Values(
        // CSV files anywhere; the same name as .txt is refused.
        PathCase{"write_text_file", "/media/usb/film/breakdown.csv", true},
        PathCase{"write_text_file", "/media/usb/film/breakdown.txt", false},
        PathCase{"write_text_file", "/breakdown.csv", true},
        // Extensions match without regard to case.
        PathCase{"write_text_file", "/home/coach/Export.CSV", true},
        PathCase{"write_text_file", "/home/coach/all.Morvane-Backup.JSON", true},
        // A backup must end in .morvane-backup.json outside the data folder.
        PathCase{"write_text_file", "/home/coach/backup.morvane-backup.json", true},
        PathCase{"write_text_file", "/home/coach/backup.json", false},
        PathCase{"write_text_file", "/home/coach/backup.morvane-backup.json.txt", false},
        // Game data inside game-data; nothing directly in the data folder.
        PathCase{"write_text_file", app_data + "/game-data/abc.json", true},
        PathCase{"write_text_file", app_data + "/game-data/nested/abc.json", true},
        PathCase{"write_text_file", app_data + "/workspace-settings/settings.json", true},
        PathCase{"write_text_file", app_data + "/metadata-snapshots/2026.json", true},
        PathCase{"write_text_file", app_data + "/settings.json", false},
        PathCase{"write_text_file", app_data + "/game-data", false},
        // ".." is resolved before the check.
        PathCase{"write_text_file", app_data + "/game-data/../settings.json", false},
        PathCase{"write_text_file", app_data + "/game-data/./x/../abc.json", true},
        PathCase{"write_text_file", app_data + "/other/../game-data/abc.json", true},
        // Snapshots are written and removed, never read as text.
        PathCase{"read_text_file", app_data + "/metadata-snapshots/2026.json", false},
        PathCase{"read_text_file", app_data + "/game-data/abc.json", true},
        PathCase{"read_text_file", app_data + "/workspace-settings/settings.json", true},
        PathCase{"read_text_file", "/home/coach/notes.txt", false},
        // Only snapshots can be removed.
        PathCase{"remove", app_data + "/metadata-snapshots/old.json", true},
        PathCase{"remove", app_data + "/game-data/abc.json", false},
        PathCase{"remove", app_data + "/metadata-snapshots", false},
        // The data folders themselves pass exists and mkdir; a look-alike sibling does not.
        PathCase{"exists", app_data + "/game-data", true},
        PathCase{"mkdir", app_data + "/game-data", true},
        PathCase{"mkdir", app_data + "/metadata-snapshots", true},
        PathCase{"exists", app_data + "/game-data-old", false},
        PathCase{"mkdir", app_data + "/game-data-old", false},
        PathCase{"mkdir", app_data + "/game-data-old/x", false},
        PathCase{"exists", app_data, false},
        PathCase{"mkdir", "/home/coach/film", false},
        // Any file may be read as bytes and any folder listed.
        PathCase{"read_file", "/media/usb/film/breakdown.xlsx", true},
        PathCase{"read_file", "/", true},
        PathCase{"read_dir", "/media/usb/film", true},
        PathCase{"read_dir", "/", true}),
    [](const testing::TestParamInfo<PathCase>& info) { return case_name(info.index, info.param.command); });

// Unlike PathCase, the key is the full command name, including any plugin prefix.
struct CommandCase {
    const char* key;
    const char* window;
    OriginKind origin;
    bool allowed;
};

void PrintTo(const CommandCase& each, std::ostream* out) {
    *out << each.key << " from " << each.window << (each.allowed ? " allowed" : " refused");
}

class ServiceGrants : public testing::TestWithParam<CommandCase> {};

// Only the grant itself is tested here; the scopes that come with it are ignored.
TEST_P(ServiceGrants, AdmitsOnlyGrantedCommandsFromTheMainWindowsOwnPages) {
    static const AccessList list = program_access_list();
    const CommandCase& each = GetParam();
    EXPECT_EQ(list.decide(each.key, each.window, each.origin).has_value(), each.allowed) << each.key << " " << each.window;
}

// The read_file cases change one argument at a time, so a refusal can be traced to the window or
// the origin; "Main" shows that window names are case-sensitive. Grants do not combine either:
// download and install are both allowed, yet download_and_install is refused.
INSTANTIATE_TEST_SUITE_P(
    Capability, ServiceGrants,
    testing::Values(CommandCase{"plugin:fs|read_file", "main", OriginKind::local, true},
                    CommandCase{"plugin:fs|read_text_file_lines", "main", OriginKind::local, true},
                    CommandCase{"plugin:fs|write_file", "main", OriginKind::local, false},
                    CommandCase{"plugin:fs|copy_file", "main", OriginKind::local, true},
                    CommandCase{"plugin:fs|rename", "main", OriginKind::local, false},
                    CommandCase{"plugin:fs|read_file", "other", OriginKind::local, false},
                    CommandCase{"plugin:fs|read_file", "main", OriginKind::remote, false},
                    CommandCase{"plugin:fs|read_file", "Main", OriginKind::local, false},
                    CommandCase{"plugin:updater|check", "main", OriginKind::local, true},
                    CommandCase{"plugin:updater|download", "main", OriginKind::local, true},
                    CommandCase{"plugin:updater|install", "main", OriginKind::local, true},
                    CommandCase{"plugin:updater|download_and_install", "main", OriginKind::local, false},
                    CommandCase{"plugin:dialog|message", "main", OriginKind::local, true},
                    CommandCase{"plugin:dialog|ask", "main", OriginKind::local, false},
                    CommandCase{"plugin:window|close", "main", OriginKind::local, false},
                    CommandCase{"plugin:window|set_title", "main", OriginKind::local, false},
                    CommandCase{"plugin:window|theme", "main", OriginKind::local, true},
                    CommandCase{"plugin:app|version", "main", OriginKind::local, true},
                    CommandCase{"plugin:app|app_show", "main", OriginKind::local, false},
                    CommandCase{"plugin:opener|open_url", "main", OriginKind::local, false},
                    CommandCase{"plugin:resources|close", "main", OriginKind::local, true},
                    CommandCase{"plugin:path|resolve_directory", "main", OriginKind::local, true},
                    CommandCase{"create_game_folder", "main", OriginKind::local, false}),
    [](const testing::TestParamInfo<CommandCase>& info) { return case_name(info.index, info.param.key); });

// A command can be granted with no paths of its own. The empty allow list then refuses the path,
// so a missing scope never means unlimited access.
TEST(AccessList, UnscopedCommandsAddNoPaths) {
    const AccessList list = program_access_list();
    const auto lines = list.decide("plugin:fs|read_text_file_lines", "main", OriginKind::local);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->allow.empty());
    EXPECT_FALSE(check_path(*lines, "/home/coach/x.txt"));
}

TEST(AccessList, DeniedEntriesWin) {
    // The first list allows and the second denies. "**" also matches /secret/a.mp4, so its refusal
    // can come only from the denied entry.
    ScopeSet scopes{{"**"}, {"/secret/**"}};
    EXPECT_TRUE(check_path(scopes, "/film/a.mp4"));
    EXPECT_EQ(check_path(scopes, "/secret/a.mp4").error(), "forbidden path: /secret/a.mp4");
}

TEST(PathMatching, GlobRules) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"**", "/", true},
        {"**", "/a/b/c", true},
        {"**/*", "/a", true},
        {"**/*.csv", "/a/b/x.csv", true},
        {"**/*.csv", "/a/b/x.csv/y", false},
        {"**/*.csv", "/a/b/xcsv", false},
        {"/d/game-data/**", "/d/game-data", false},
        {"/d/game-data/**", "/d/game-data/x", true},
        {"/d/game-data/**", "/d/game-data-old/x", false},
        {"/d/game-data", "/d/game-data/", true},
        {"/d/*.json", "/d/a/b.json", false},
        {"/d/?.json", "/d/a.json", true},
        {"/d/game-data/**", "/D/game-data/x", false},
        {"**/*.csv", "relative/x.csv", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(path_matches(each.pattern, each.path), each.matches) << each.pattern << " " << each.path;
    }
}

TEST(PathMatching, LexicalNormalisation) {
    // The "." goes, ".." cancels b, and the doubled and trailing slashes disappear.
    EXPECT_EQ(normalize_lexically("/a/./b/../c//d/").string(), "/a/c/d");
    // At the root there is nothing left to cancel, so extra ".." parts are dropped.
    EXPECT_EQ(normalize_lexically("/../../etc/passwd").string(), "/etc/passwd");
    EXPECT_EQ(normalize_lexically("/a/b/../../..").string(), "/");
    // In a relative path the first ".." cancels a, but the second has nothing before it and must
    // be kept, since dropping it would name a different place.
    EXPECT_EQ(normalize_lexically("a/../../b").string(), "../b");
}

}  // namespace
}  // namespace velic
