/*
 * Decides whether names, paths and a manifest header fit a film package, answering with a checked
 * value, a plain yes or no, or a fixed sentence of refusal. A relative name is judged as text
 * first, one slash-separated component at a time, and is turned into a path only after that,
 * without touching the disk. Containment and parent checks compare lists of components rather than
 * strings, so "/a/bc" does not count as lying below "/a/b". The folder check is the one that asks
 * the file system.
 */
#include "package_rules.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/files.h"
#include "text/utf8.h"

namespace velic {
namespace fs = std::filesystem;
namespace {

// Dropping empty and "." parts makes a trailing slash irrelevant: "/a/b/" and "/a/b" both give
// "/", "a", "b". A ".." stays as it stands, so callers should pass canonical paths.
std::vector<std::string> path_components(const fs::path& path) {
    std::vector<std::string> components;
    for (const auto& part : path) {
        const std::string text = part.string();
        if (text.empty() || text == ".") continue;
        components.push_back(text);
    }
    return components;
}

}  // namespace

namespace {
bool is_one_integer(const json& value) {
    // is_number_integer is true for unsigned values too, so each kind is read with its own type. A
    // 1.0 is a float and is refused.
    return (value.is_number_unsigned() && value.get<std::uint64_t>() == 1) ||
           (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 1);
}
}  // namespace

bool is_package_format_valid(const json& manifest) {
    if (!manifest.is_object()) return false;
    auto format = manifest.find("format");
    auto version = manifest.find("formatVersion");
    return format != manifest.end() && format->is_string() && format->get_ref<const std::string&>() == "velic-film-package" &&
           version != manifest.end() && is_one_integer(*version);
}

// ---- path rules ----------------------------------------------------------------------------

Result<fs::path> safe_package_relative_path(std::string_view text) {
    // The limit counts bytes, not characters.
    if (text.empty() || text.size() > 500) return fail(unsafe_file_name_sentence);
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        // For "a/b" this yields "a", then "b". A leading, doubled or trailing slash yields an
        // empty component, which is refused below.
        const std::string_view component =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty() || component == "." || component == "..") return fail(unsafe_file_name_sentence);
        // Windows drops trailing spaces and dots, so "a." and "a" would become one name there.
        if (component.back() == ' ' || component.back() == '.') return fail(unsafe_file_name_sentence);
        if (!velic::text::is_valid(component)) return fail(unsafe_file_name_sentence);
        for (char32_t c : velic::text::decode_lossy(component)) {
            if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return fail(unsafe_file_name_sentence);
            // The range test must precede the cast: U+013A cut to one byte would be 0x3A, a colon.
            // strchr would also match NUL, but the line above has refused it.
            if (c < 0x80 && std::strchr("<>:\"\\|?*", static_cast<char>(c)) != nullptr) {
                return fail(unsafe_file_name_sentence);
            }
        }
        // Windows reserves device names whatever the extension, so "NUL.tar.gz" is judged by
        // "nul".
        const std::string stem = velic::text::ascii_lower(component.substr(0, component.find('.')));
        if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return fail(unsafe_file_name_sentence);
        // "COM7.txt" is refused here, while "com10" has a five-letter stem and passes.
        if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' &&
            stem[3] <= '9') {
            return fail(unsafe_file_name_sentence);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const fs::path path{std::string(text)};
    if (path.is_absolute() || path.has_root_path()) return fail(unsafe_path_sentence);
    for (const auto& part : path) {
        if (part.empty() || part == "." || part == "..") return fail(unsafe_path_sentence);
    }
    return path;
}

bool is_inside_folder(const fs::path& path, const fs::path& folder) {
    const auto path_parts = path_components(path);
    const auto folder_parts = path_components(folder);
    if (folder_parts.size() > path_parts.size()) return false;
    for (std::size_t i = 0; i < folder_parts.size(); ++i) {
        if (path_parts[i] != folder_parts[i]) return false;
    }
    // An empty folder has no components and would be a prefix of everything; this keeps it from
    // containing absolute paths.
    return path.is_absolute() == folder.is_absolute();
}

bool parent_equals(const fs::path& folder, const fs::path& path) {
    // The root counts as one component: "/a" has two and passes, while "/" alone is refused,
    // although the library reports a parent for it.
    if (!path.has_parent_path() || path_components(path).size() < 2) return false;
    return path_components(path.parent_path()) == path_components(folder);
}

bool is_export_temp_name(std::string_view name) { return name.starts_with(".velic-export-"); }

Result<fs::path> canonical_existing_folder(std::string_view path) {
    if (path.empty() || platform::contains_nul(path)) return fail("Choose an existing, accessible folder.");
    auto canonical = platform::canonical_path(fs::path(std::string(path)));
    if (!canonical) return fail("Choose an existing, accessible folder.");
    struct stat info {};
    if (::stat(canonical->c_str(), &info) != 0) return fail("Choose an existing, accessible folder.");
    if (!S_ISDIR(info.st_mode)) return fail("Choose an existing folder.");
    return canonical;
}

}  // namespace velic
