/*
 * Creates a season folder and a game folder under a library root and answers with the path or a
 * fixed sentence for the user. Names are validated first, then the root is resolved to its
 * canonical path, then length and existence are checked; only after that are folders made, so a
 * request refused earlier leaves the disk unchanged. The season comes before the game because each
 * mkdir makes one level. Failures from the system are translated into sentences by the error
 * helpers.
 */
#include "game_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <iterator>
#include <vector>

#include "command_arguments.h"
#include "json_reading.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace velic {
namespace {

using text::trim_white_space;

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares only the part before the first dot, in upper case, so "con.txt" gives "CON" and is
// reserved. COM and LPT need exactly one digit from 1 to 9: "lpt1" is reserved, "COM0" and "COM10"
// are not.
bool is_reserved_device_name(std::string_view name) {
    const std::string_view stem = name.substr(0, name.find('.'));
    std::string upper;
    for (char c : stem) upper.push_back(ascii_upper(c));
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

struct Stat {
    bool exists = false;
    bool is_directory = false;
};

// Reads the metadata of a path (following links); a failure counts as "does not exist".
Stat read_metadata(const std::filesystem::path& path) {
    struct stat info {};
    // stat also fails for a link that leads nowhere, so such a name reads as absent here and the
    // later mkdir reports EEXIST instead.
    if (platform::contains_nul(path.native()) || ::stat(path.c_str(), &info) != 0) return {};
    return {true, S_ISDIR(info.st_mode)};
}

int make_one_folder(const std::filesystem::path& path) {
    if (platform::contains_nul(path.native())) return EINVAL;
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

Result<json> create_game_folder_unguarded(const CreateGameFolderArgs& args) {
    if (auto error = validate_folder_name(args.season_name)) return fail(*error);
    if (auto error = validate_folder_name(args.game_name)) return fail(*error);

    const std::string root_text = trim_white_space(args.library_root);
    if (root_text.empty()) return fail(library_unavailable_sentence);
    auto root = canonical_library_root(root_text);
    if (!root) return fail(root.error());

    const std::filesystem::path season_path = root.value() / args.season_name;
    const std::filesystem::path game_path = season_path / args.game_name;
    const std::string game_text = path_text(game_path);
    // Measured after the root is canonical and before any mkdir, so a too-long path leaves no
    // season folder behind. Exactly 240 characters still pass.
    if (character_count(game_text) > max_game_path_characters) return fail(folder_path_too_long_sentence);

    // A name holding NUL can never be created (the system would cut the name short).
    if (platform::contains_nul(args.season_name) || platform::contains_nul(args.game_name)) {
        return fail(cannot_create_folder_sentence);
    }

    if (read_metadata(game_path).exists) return fail(game_folder_exists_sentence);

    const Stat season = read_metadata(season_path);
    if (season.exists) {
        if (!season.is_directory) return fail(cannot_create_folder_sentence);
        // An existing season may be a link. Its resolved path must still lie under the root, or
        // the game folder would be created outside the library.
        auto season_canonical = canonical_library_root(season_path);
        if (!season_canonical) return fail(season_canonical.error());
        if (!is_inside_library_root(root.value(), season_canonical.value())) {
            return fail(cannot_create_folder_sentence);
        }
    } else if (const int error = make_one_folder(season_path); error != 0) {
        // EEXIST here concerns the season, for example when it appeared since the check above, so
        // the mapping that speaks of the game folder is not used.
        return fail(folder_error_message(error));
    }

    // If this fails, a season folder made just above stays. A game folder that appeared after the
    // earlier check gives EEXIST and so the already-exists sentence.
    if (const int error = make_one_folder(game_path); error != 0) return fail(create_folder_error_message(error));
    return json{{"path", game_text}};
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return text::lossy(path.native()); }

std::size_t character_count(std::string_view text) { return text::character_count(text); }

Result<CreateGameFolderArgs> read_create_game_folder_args(const json& value) {
    // Ill-typed members are reported before missing ones, in field order; other members
    // are ignored.
    static const RecordShape<CreateGameFolderArgs> shape{
        "CreateGameFolderArgs",
        {
            {"libraryRoot", Presence::required, into(&CreateGameFolderArgs::library_root, read_string)},
            {"seasonName", Presence::required, into(&CreateGameFolderArgs::season_name, read_string)},
            {"gameName", Presence::required, into(&CreateGameFolderArgs::game_name, read_string)},
        },
        UnknownFields::ignore,
        MemberOrder::by_field,
    };
    return read_record(value, shape);
}

std::optional<std::string> validate_folder_name(std::string_view name) {
    const std::string trimmed = trim_white_space(name);
    // Surrounding white space is refused rather than trimmed away, so the folder gets exactly the
    // name that was sent. " Cup", "Cup." and "a..b" all fail, while "Cup 1.5" passes.
    const bool valid = trimmed == name && !trimmed.empty() && !name.ends_with('.') &&
                       name.find("..") == std::string_view::npos &&
                       name.find_first_of("<>:\"/\\|?*") == std::string_view::npos && !is_reserved_device_name(name);
    if (valid) return std::nullopt;
    return std::string(invalid_folder_name_sentence);
}

Result<std::filesystem::path> canonical_library_root(const std::filesystem::path& path) {
    if (platform::contains_nul(path.native())) return fail(library_unavailable_sentence);
    // The error comes back as text, so the number passed on below is 0 and the too-long case is
    // found by matching the message.
    auto canonical = platform::canonical_path(path);
    if (!canonical) {
        // The error text is the system's message, "File name too long (os error 36)" for ENAMETOOLONG.
        const bool too_long = is_name_too_long_error(0, canonical.error());
        return fail(too_long ? folder_path_too_long_sentence : library_unavailable_sentence);
    }
    if (!read_metadata(canonical.value()).is_directory) return fail(library_unavailable_sentence);
    return canonical;
}

bool is_inside_library_root(const std::filesystem::path& root, const std::filesystem::path& folder) {
    // Components are compared as written, so both paths should be canonical. With root "/lib",
    // "/lib/S1" is inside but "/library/S1" is not.
    auto root_part = root.begin();
    auto folder_part = folder.begin();
    for (; root_part != root.end(); ++root_part, ++folder_part) {
        // A trailing separator leaves an empty last component; it matches anything after it.
        if (root_part->empty() && std::next(root_part) == root.end()) return true;
        if (folder_part == folder.end() || *root_part != *folder_part) return false;
    }
    return true;
}

bool is_name_too_long_error(int error_number, std::string_view error_text) {
    if (error_number == ENAMETOOLONG) return true;
    std::string lower;
    for (char c : error_text) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return lower.find("file name too long") != std::string::npos ||
           lower.find("filename too long") != std::string::npos;
}

std::string folder_error_message(int error_number) {
    if (is_name_too_long_error(error_number)) return folder_path_too_long_sentence;
    // A single mkdir gives ENOENT when the parent folder is missing, for instance when the drive
    // went away after the root was resolved.
    if (error_number == ENOENT) return library_unavailable_sentence;
    return cannot_create_folder_sentence;
}

std::string create_folder_error_message(int error_number) {
    if (error_number == EEXIST) return game_folder_exists_sentence;
    return folder_error_message(error_number);
}

Result<json> create_game_folder(const CreateGameFolderArgs& args) {
    try {
        return create_game_folder_unguarded(args);
    } catch (const std::exception&) {
        return fail(create_game_folder_failed_sentence);
    }
}

}  // namespace velic
