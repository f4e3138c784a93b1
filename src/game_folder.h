#pragma once
// create_game_folder: creates an empty game folder as <library root>/<season>/<game>.
//
// It only ever creates at most two folders (the season, when missing, and the game); it
// never copies, moves, renames or deletes anything. Runs inline in the dispatcher on the
// main thread; every function here is synchronous, keeps no state and is thread-safe.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"

namespace velic {

inline constexpr const char* invalid_folder_name_sentence =
    "Use a folder name without Windows reserved characters: < > : \" / \\ | ? *.";
inline constexpr const char* library_unavailable_sentence =
    "That library folder is unavailable. Reconnect the drive or sync the cloud folder locally.";
inline constexpr const char* folder_path_too_long_sentence =
    "That folder path is too long. Use a shorter season or game name.";
inline constexpr const char* game_folder_exists_sentence =
    "That game folder already exists. Choose a different name or add clips to the existing folder.";
inline constexpr const char* cannot_create_folder_sentence =
    "Velic Zizi could not create that folder. Check permissions or choose another library.";
// The answer when the body ends abnormally (it catches everything itself; the dispatcher's net).
inline constexpr const char* create_game_folder_failed_sentence = cannot_create_folder_sentence;

// The longest game path accepted, in Unicode scalar values.
inline constexpr std::size_t max_game_path_characters = 240;

struct CreateGameFolderArgs {
    std::string library_root;  // "libraryRoot"
    std::string season_name;   // "seasonName"
    std::string game_name;     // "gameName"
};

// Reads the "args" value: an object with the three text members (other members ignored;
// a member given twice is refused where the call is read, see json_reading.h),
// or an array of exactly three texts (root, season, game). The error is the mismatch reason
// without the dispatcher's "invalid args ..." opening.
Result<CreateGameFolderArgs> read_create_game_folder_args(const json& value);

// The command body: {"path": <created game folder>} or one of the five sentences above.
Result<json> create_game_folder(const CreateGameFolderArgs& args);

// Nothing when the name is a valid folder name, else the invalid-name sentence.
std::optional<std::string> validate_folder_name(std::string_view name);

// The canonical path of an existing folder, else the library-unavailable or too-long sentence.
Result<std::filesystem::path> canonical_library_root(const std::filesystem::path& path);

// True when `folder` equals `root` or lies under it, compared component by component.
bool is_inside_library_root(const std::filesystem::path& root, const std::filesystem::path& folder);

// True for ENAMETOOLONG, or an error text that names a too-long file name.
bool is_name_too_long_error(int error_number, std::string_view error_text = {});

// The sentence for a failure to reach or create a folder.
std::string folder_error_message(int error_number);
// Same, but "already exists" means the game folder exists.
std::string create_folder_error_message(int error_number);

// The path as text, each invalid UTF-8 sequence turned into one U+FFFD.
std::string path_text(const std::filesystem::path& path);
// Number of Unicode scalar values in the text (invalid sequences count as one each).
std::size_t character_count(std::string_view text);

}  // namespace velic
