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

namespace velic {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Decodes UTF-8; each maximal invalid subpart becomes one U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t index = 0;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    while (index < text.size()) {
        const unsigned char lead = byte(index);
        if (lead < 0x80) {
            out.push_back(lead);
            ++index;
            continue;
        }
        std::size_t length = 0;
        char32_t value = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(replacement_character);
            ++index;
            continue;
        }
        std::size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (index + taken >= text.size()) {
                valid = false;
                break;
            }
            const unsigned char next = byte(index + taken);
            const unsigned char lower = taken == 1 ? low : 0x80;
            const unsigned char upper = taken == 1 ? high : 0xBF;
            if (next < lower || next > upper) {
                valid = false;
                break;
            }
            value = (value << 6) | (next & 0x3F);
        }
        if (valid) {
            out.push_back(value);
            index += length;
        } else {
            out.push_back(replacement_character);
            index += taken;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string to_utf8(const std::vector<char32_t>& characters, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t index = begin; index < end; ++index) append_utf8(out, characters[index]);
    return out;
}

// Trims white space at both ends (the Unicode White_Space set).
std::string trim_white_space(std::string_view text) {
    const auto characters = decode_utf8(text);
    std::size_t begin = 0, end = characters.size();
    while (begin < end && is_white_space(characters[begin])) ++begin;
    while (end > begin && is_white_space(characters[end - 1])) --end;
    return to_utf8(characters, begin, end);
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
    if (character_count(game_text) > max_game_path_characters) return fail(folder_path_too_long_sentence);

    // A name holding NUL can never be created (the system would cut the name short).
    if (platform::contains_nul(args.season_name) || platform::contains_nul(args.game_name)) {
        return fail(cannot_create_folder_sentence);
    }

    if (read_metadata(game_path).exists) return fail(game_folder_exists_sentence);

    const Stat season = read_metadata(season_path);
    if (season.exists) {
        if (!season.is_directory) return fail(cannot_create_folder_sentence);
        auto season_canonical = canonical_library_root(season_path);
        if (!season_canonical) return fail(season_canonical.error());
        if (!is_inside_library_root(root.value(), season_canonical.value())) {
            return fail(cannot_create_folder_sentence);
        }
    } else if (const int error = make_one_folder(season_path); error != 0) {
        return fail(folder_error_message(error));
    }

    if (const int error = make_one_folder(game_path); error != 0) return fail(create_folder_error_message(error));
    return json{{"path", game_text}};
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
    const auto characters = decode_utf8(path.native());
    return to_utf8(characters, 0, characters.size());
}

std::size_t character_count(std::string_view text) { return decode_utf8(text).size(); }

Result<CreateGameFolderArgs> read_create_game_folder_args(const json& value) {
    // Ill-typed members are reported before missing ones, in field order; other members
    // are ignored.
    static const RecordShape<CreateGameFolderArgs> shape{
        "CreateGameFolderArgs",
        {
            {"libraryRoot", true, into(&CreateGameFolderArgs::library_root, read_string)},
            {"seasonName", true, into(&CreateGameFolderArgs::season_name, read_string)},
            {"gameName", true, into(&CreateGameFolderArgs::game_name, read_string)},
        },
        UnknownFields::ignore,
        MemberOrder::by_field,
    };
    return read_record(value, shape);
}

std::optional<std::string> validate_folder_name(std::string_view name) {
    const std::string trimmed = trim_white_space(name);
    const bool valid = trimmed == name && !trimmed.empty() && !name.ends_with('.') &&
                       name.find("..") == std::string_view::npos &&
                       name.find_first_of("<>:\"/\\|?*") == std::string_view::npos && !is_reserved_device_name(name);
    if (valid) return std::nullopt;
    return std::string(invalid_folder_name_sentence);
}

Result<std::filesystem::path> canonical_library_root(const std::filesystem::path& path) {
    if (platform::contains_nul(path.native())) return fail(library_unavailable_sentence);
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
