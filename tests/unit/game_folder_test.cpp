/*
 * Exercises game folder creation against real directories, checking both the answer and what is
 * left on disk. The fixture builds a fresh scratch tree for each test, and its create() packs
 * three strings into the argument struct, so a test can compare a refusal with its shared sentence
 * and then look for stray folders. The other suites touch no disk: they feed literal paths, error
 * codes and JSON values straight to the helpers that compare paths, choose sentences, count
 * characters and read arguments.
 */
#include "game_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velic {
namespace {

namespace fs = std::filesystem;

// A scratch folder under the home folder, named so that no folder walk would hide it.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to the working directory.
        const fs::path base = (home && *home) ? fs::path(home) : fs::current_path();
        std::random_device random;
        // The process id and a random number keep test processes running at the same time out of
        // each other's folders.
        m_scratch = base / ("velic-film-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(m_scratch / "Zizi");
        // canonical() fails on a path that does not exist, so the folder is created first.
        // Resolving it here matters when the home folder itself lies behind a link: the tests
        // compare answers with paths built from m_root.
        m_root = fs::canonical(m_scratch / "Zizi");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // the teardown.
        std::error_code ignored;
        fs::remove_all(m_scratch, ignored);
    }

    Result<json> create(const std::string& root, const std::string& season, const std::string& game) {
        return create_game_folder(CreateGameFolderArgs{root, season, game});
    }
    static void write_file(const fs::path& path) { std::ofstream(path) << "x"; }

    fs::path m_scratch;
    fs::path m_root;
};

TEST_F(GameFolderTest, CreatesSeasonAndGameAndAnswersTheCanonicalPath) {
    // The root is given through a link and with blanks around it.
    fs::create_directory_symlink(m_root, m_scratch / "link");
    // Only the root may carry blanks around it; the same blanks on a season name are refused in
    // NameRules.
    const auto result = create("  " + (m_scratch / "link").string() + "  ", "2024", "1 Central");
    ASSERT_TRUE(result.ok()) << result.error();
    // Built from the resolved root, not from the link, so the comparison fails if the answer still
    // names the link.
    const fs::path expected = m_root / "2024" / "1 Central";
    EXPECT_EQ(result.value(), json({{"path", expected.string()}}));
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected));
}

TEST_F(GameFolderTest, ReusesAnExistingSeasonFolder) {
    fs::create_directory(m_root / "2024");
    write_file(m_root / "2024" / "keep.txt");
    ASSERT_TRUE(create(m_root.string(), "2024", "2 North").ok());
    EXPECT_TRUE(fs::is_directory(m_root / "2024" / "2 North"));
    EXPECT_TRUE(fs::exists(m_root / "2024" / "keep.txt"));
    // A season reached through a link that stays inside the library is reused as well.
    fs::create_directory_symlink(m_root / "2024", m_root / "Current");
    // "Current" resolves to m_root/2024, so the new game has to appear under 2024.
    ASSERT_TRUE(create(m_root.string(), "Current", "3 South").ok());
    EXPECT_TRUE(fs::is_directory(m_root / "2024" / "3 South"));
}

TEST_F(GameFolderTest, NameRules) {
    struct Case {
        std::string name;
        bool valid;
    };
    // Reserved device names match in either case and whatever follows the first dot, so "con.txt"
    // and "aux.x.y" fail, but only as a whole: "CONSOLE", "LPT10" and "COM0" pass. A dot may lead
    // a name but not end it, and two in a row are refused. Outer blanks include the no-break space
    // (bytes C2 A0), while a tab inside a name passes.
    const Case cases[] = {
        {"..", false},         {"Week 1.", false},   {"CON", false},         {"con.txt", false},
        {"Lpt9", false},       {"a:b", false},       {" 2024", false},       {"2024 ", false},
        {"", false},           {"   ", false},       {"a..b", false},        {"a<b", false},
        {"a>b", false},        {"a\"b", false},      {"a/b", false},         {"a\\b", false},
        {"a|b", false},        {"a?b", false},       {"a*b", false},         {"nul", false},
        {"aux.x.y", false},    {"COM1", false},      {"\xC2\xA0x", false},   {"COM0", true},
        {"CONSOLE", true},     {"Con Game", true},   {"LPT10", true},        {"2024-25", true},
        {"1 Central", true},   {".hidden", true},    {"tab\there", true},    {"Caf\xC3\xA9", true},
    };
    for (const auto& [name, valid] : cases) {
        // The validator returns the sentence for a bad name and an empty optional for a good one,
        // hence the negation below.
        const auto error = validate_folder_name(name);
        EXPECT_EQ(!error.has_value(), valid) << "name: [" << name << "]";
        if (error) {
            EXPECT_EQ(*error, invalid_folder_name_sentence);
        }
    }
}

TEST_F(GameFolderTest, InvalidNamesAreRefusedBeforeTheRootIsLookedAt) {
    // This root does not exist, so getting the name sentence rather than the unavailable one
    // proves that names are checked first.
    EXPECT_EQ(create("/no/such/root", "..", "Game").error(), invalid_folder_name_sentence);
    EXPECT_EQ(create("/no/such/root", "2024", "Game 1.").error(), invalid_folder_name_sentence);
    EXPECT_EQ(create(m_root.string(), "2024", "Lpt1.mp4").error(), invalid_folder_name_sentence);
    // The season name was valid in the last call, yet no season folder was made: both names have
    // to pass before anything is created.
    EXPECT_FALSE(fs::exists(m_root / "2024"));
}

TEST_F(GameFolderTest, UnavailableRoots) {
    write_file(m_scratch / "file");
    // Blank, missing and non-folder roots share one sentence. The explicit length 9 keeps the NUL
    // and the four letters after it, which a plain literal would drop.
    const std::string roots[] = {"", "   ", (m_scratch / "gone").string(), (m_scratch / "file").string(),
                                 std::string("/bad\0root", 9)};
    for (const auto& root : roots) {
        EXPECT_EQ(create(root, "2024", "Game").error(), library_unavailable_sentence) << root;
    }
}

TEST_F(GameFolderTest, TheGamePathMayHoldAtMost240Characters) {
    const std::string root_text = m_root.string();
    // "é" is two bytes but one character: the count is in characters.
    std::string game;
    // Gives 50 "g" and 50 "é": 100 characters in 150 bytes.
    for (int index = 0; index < 100; ++index) game += index % 2 ? "\xC3\xA9" : "g";
    // With a limit of 240 and a root of 40 characters, the season gets 240 - 40 - 2 - 100 = 98
    // letters. The sum takes bytes for characters, so it needs an ASCII root, and one shorter than
    // 138 bytes to leave room for a season.
    const std::size_t room = max_game_path_characters - root_text.size() - 2 - 100;  // two separators
    const std::string season(room, 's');

    // One character over the limit. The length is judged before the season folder is made, as the
    // next check shows.
    EXPECT_EQ(create(root_text, season, game + "x").error(), folder_path_too_long_sentence);
    EXPECT_FALSE(fs::exists(m_root / season));
    const auto result = create(root_text, season, game);
    ASSERT_TRUE(result.ok()) << result.error();
    const std::string path = result.value()["path"].get<std::string>();
    EXPECT_EQ(character_count(path), max_game_path_characters);
    // Each of the 50 "é" adds a byte, so a limit counted in bytes would have refused this path.
    EXPECT_GT(path.size(), max_game_path_characters);
    EXPECT_TRUE(fs::is_directory(m_root / season / game));
}

TEST_F(GameFolderTest, ASystemRefusalOfALongNameIsTheTooLongSentence) {
    // 70 four-byte characters: well under 240 characters, but 280 bytes, beyond one name's limit.
    std::string game;
    for (int index = 0; index < 70; ++index) game += "\xF0\x9F\x8F\x88";
    // The sentence is the same as for the character limit; the season folder left on disk tells
    // the two apart, because the character check refuses before creating anything.
    EXPECT_EQ(create(m_root.string(), "2024", game).error(), folder_path_too_long_sentence);
    // The season folder created first stays.
    EXPECT_TRUE(fs::is_directory(m_root / "2024"));
}

TEST_F(GameFolderTest, AnExistingGameFileOrFolderIsNeverReplaced) {
    fs::create_directories(m_root / "2024" / "Existing");
    write_file(m_root / "2024" / "Existing" / "Clip 001.mp4");
    write_file(m_root / "2024" / "AFile");
    // A folder with contents and a plain file both count as taken, and both must survive
    // untouched.
    EXPECT_EQ(create(m_root.string(), "2024", "Existing").error(), game_folder_exists_sentence);
    EXPECT_EQ(create(m_root.string(), "2024", "AFile").error(), game_folder_exists_sentence);
    EXPECT_TRUE(fs::exists(m_root / "2024" / "Existing" / "Clip 001.mp4"));
    EXPECT_TRUE(fs::is_regular_file(m_root / "2024" / "AFile"));
    // A dangling link in the game's place is not followed into creation.
    fs::create_symlink(m_scratch / "nowhere", m_root / "2024" / "Dangling");
    // An existence test that follows links would call this name free, since the target is missing.
    EXPECT_EQ(create(m_root.string(), "2024", "Dangling").error(), game_folder_exists_sentence);
    EXPECT_FALSE(fs::exists(m_scratch / "nowhere"));
}

TEST_F(GameFolderTest, ASeasonThatIsAFileOrLeadsOutsideTheLibraryIsRefused) {
    write_file(m_root / "FileSeason");
    // The season name is taken, but by something that cannot hold a game folder.
    EXPECT_EQ(create(m_root.string(), "FileSeason", "Game").error(), cannot_create_folder_sentence);

    fs::create_directory(m_scratch / "Elsewhere");
    fs::create_directory_symlink(m_scratch / "Elsewhere", m_root / "Outside");
    EXPECT_EQ(create(m_root.string(), "Outside", "Game").error(), cannot_create_folder_sentence);
    EXPECT_TRUE(fs::is_empty(m_scratch / "Elsewhere"));

    // A sibling whose name merely begins like the root's is outside too.
    fs::create_directory(m_scratch / "Zizi2");
    fs::create_directory_symlink(m_scratch / "Zizi2", m_root / "Sibling");
    EXPECT_EQ(create(m_root.string(), "Sibling", "Game").error(), cannot_create_folder_sentence);
    EXPECT_TRUE(fs::is_empty(m_scratch / "Zizi2"));
}

TEST_F(GameFolderTest, ANameHoldingNulCreatesNothing) {
    // Length 6 keeps the NUL and the "x". System calls stop reading a path at the NUL, so passing
    // this name on would create "Game" instead.
    const std::string with_nul("Game\0x", 6);
    EXPECT_EQ(create(m_root.string(), "2024", with_nul).error(), cannot_create_folder_sentence);
    EXPECT_EQ(create(m_root.string(), with_nul, "Game").error(), cannot_create_folder_sentence);
    // Still empty after the first call too, so its valid season "2024" was not created either.
    EXPECT_TRUE(fs::is_empty(m_root));
}

TEST(GameFolderPaths, InsideTheLibraryRootComparesWholeComponents) {
    EXPECT_TRUE(is_inside_library_root("/media/Zizi", "/media/Zizi"));
    EXPECT_TRUE(is_inside_library_root("/media/Zizi", "/media/Zizi/2024"));
    // Iterating a path with a trailing slash yields an empty last component, which must not count
    // as a mismatch.
    EXPECT_TRUE(is_inside_library_root("/media/Zizi/", "/media/Zizi/2024"));
    EXPECT_FALSE(is_inside_library_root("/media/Zizi", "/media/Zizi2"));
    EXPECT_FALSE(is_inside_library_root("/media/Zizi", "/media"));
    EXPECT_FALSE(is_inside_library_root("/media/Zizi", "/other/Zizi"));
}

TEST(GameFolderPaths, ErrorsMapToTheirSentences) {
    EXPECT_TRUE(is_name_too_long_error(ENAMETOOLONG));
    // The message text is matched as well, ignoring case, when the code itself says nothing.
    EXPECT_TRUE(is_name_too_long_error(0, "The FILENAME TOO LONG here"));
    EXPECT_FALSE(is_name_too_long_error(ENOENT, "No such file or directory"));
    EXPECT_EQ(folder_error_message(ENOENT), library_unavailable_sentence);
    EXPECT_EQ(folder_error_message(EACCES), cannot_create_folder_sentence);
    EXPECT_EQ(folder_error_message(EEXIST), cannot_create_folder_sentence);
    // EEXIST means "already exists" only while creating the game folder; the general mapping two
    // lines up treats it as a plain failure.
    EXPECT_EQ(create_folder_error_message(EEXIST), game_folder_exists_sentence);
    EXPECT_EQ(create_folder_error_message(ENAMETOOLONG), folder_path_too_long_sentence);
}

TEST(GameFolderPaths, PathTextReplacesInvalidSequences) {
    // FF and FE can never begin a UTF-8 sequence, so each becomes its own U+FFFD (EF BF BD).
    EXPECT_EQ(path_text(std::string("/a/\xFF\xFE/b")), "/a/\xEF\xBF\xBD\xEF\xBF\xBD/b");
    EXPECT_EQ(character_count("a\xC3\xA9\xF0\x9F\x8F\x88"), 3u);
    EXPECT_EQ(character_count("\xE2\x82"), 1u);  // a cut-off sequence is one replacement
}

TEST(CreateGameFolderArgsReader, ReadsObjectsAndArrays) {
    // Fields are found by key, and the unknown "extra" is ignored whatever its type.
    const auto from_object = read_create_game_folder_args(
        json{{"seasonName", "2024"}, {"extra", 5}, {"gameName", "1 Central"}, {"libraryRoot", "/z"}});
    ASSERT_TRUE(from_object.ok()) << from_object.error();
    EXPECT_EQ(from_object->library_root, "/z");
    EXPECT_EQ(from_object->season_name, "2024");
    EXPECT_EQ(from_object->game_name, "1 Central");

    // In an array the position decides: root, season, game.
    const auto from_array = read_create_game_folder_args(json::array({"/z", "2024", "1 Central"}));
    ASSERT_TRUE(from_array.ok()) << from_array.error();
    EXPECT_EQ(from_array->library_root, "/z");
    EXPECT_EQ(from_array->season_name, "2024");
    EXPECT_EQ(from_array->game_name, "1 Central");
}

TEST(CreateGameFolderArgsReader, MismatchReasons) {
    struct Case {
        json value;
        std::string reason;
    };
    // Arrays that are too short and too long get different wording. A wrong type wins over a
    // missing field: the object holding only a boolean libraryRoot reports the boolean, not the
    // two absent names.
    const Case cases[] = {
        {json::array({"/z", "2024"}), "invalid length 2, expected struct CreateGameFolderArgs with 3 elements"},
        {json::array(), "invalid length 0, expected struct CreateGameFolderArgs with 3 elements"},
        {json::array({"/z", "2024", "g", "x"}), "invalid length 4, expected fewer elements in array"},
        {json::array({"/z", 7, "g"}), "invalid type: integer `7`, expected a string"},
        {json{{"seasonName", "s"}, {"gameName", "g"}}, "missing field `libraryRoot`"},
        {json{{"libraryRoot", "/z"}, {"gameName", "g"}}, "missing field `seasonName`"},
        {json{{"libraryRoot", "/z"}, {"seasonName", "s"}}, "missing field `gameName`"},
        {json{{"libraryRoot", true}}, "invalid type: boolean `true`, expected a string"},
        {json{{"libraryRoot", "/z"}, {"seasonName", nullptr}, {"gameName", "g"}},
         "invalid type: null, expected a string"},
        {json{{"libraryRoot", "/z"}, {"seasonName", "s"}, {"gameName", 1.5}},
         "invalid type: floating point `1.5`, expected a string"},
        {json{{"libraryRoot", json::array()}, {"seasonName", "s"}, {"gameName", "g"}},
         "invalid type: sequence, expected a string"},
        {json("text"), "invalid type: string \"text\", expected struct CreateGameFolderArgs"},
        {json(nullptr), "invalid type: null, expected struct CreateGameFolderArgs"},
        {json(3), "invalid type: integer `3`, expected struct CreateGameFolderArgs"},
    };
    for (const auto& [value, reason] : cases) {
        const auto result = read_create_game_folder_args(value);
        ASSERT_FALSE(result.ok()) << value.dump();
        EXPECT_EQ(result.error(), reason) << value.dump();
    }
}

}  // namespace
}  // namespace velic
