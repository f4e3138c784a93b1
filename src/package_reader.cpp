/*
 * Loads a package's manifest and returns it only if the file, its format and its media entries
 * pass their checks in turn; the first failure ends the reading with a sentence for the caller.
 * Paths are resolved to canonical form before they are compared with the folder, so a link that
 * leads out of it is refused. The manifest comes back as parsed, without the resolved media paths.
 */
#include "package_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_set>
#include <vector>

#include "package_rules.h"
#include "json_reading.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace velic {

// ---- reading a package ----------------------------------------------------------------------------

Result<json> read_zizi_package(const std::string& folder_text) {
    auto folder = canonical_existing_folder(folder_text);
    if (!folder) return fail(folder.error());
    auto manifest_path = platform::canonical_path(folder.value() / package_manifest_file_name);
    if (!manifest_path) return fail("Velic Zizi package manifest is missing.");
    if (!is_inside_folder(manifest_path.value(), folder.value())) return fail("Package manifest leaves its folder.");

    platform::FileDescriptor file(::open(manifest_path->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat file_info {};
    // open() with O_RDONLY also succeeds on a directory, hence the S_ISDIR test.
    if (!file || ::fstat(file.get(), &file_info) != 0 || S_ISDIR(file_info.st_mode)) {
        return fail("Cannot open the package manifest.");
    }
    std::string bytes;
    // One byte past the limit is enough to tell a full manifest from an oversized one: once
    // exactly the limit has been read, the next read asks for 1 byte, and getting it makes the
    // size check below fail.
    const std::size_t read_limit = package_manifest_limit + 1;
    std::vector<char> buffer(1 << 16);
    while (bytes.size() < read_limit) {
        const std::size_t want = std::min(buffer.size(), read_limit - bytes.size());
        ssize_t count = 0;
        do {
            count = ::read(file.get(), buffer.data(), want);
        } while (count < 0 && errno == EINTR);
        if (count < 0) return fail("Cannot read the package manifest.");
        if (count == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    file.close();
    if (bytes.size() > package_manifest_limit) return fail("Package manifest is too large.");

    // A byte order mark is not part of the format (the parser would skip one silently).
    if (bytes.starts_with("\xEF\xBB\xBF")) return fail("Malformed Velic Zizi package JSON.");
    // Nesting beyond the default depth limit also comes back discarded, and so counts as
    // malformed.
    json manifest = parse_json_or_discarded(bytes);
    if (manifest.is_discarded()) return fail("Malformed Velic Zizi package JSON.");
    if (!is_package_format_valid(manifest)) return fail("Unsupported Velic Zizi package format/version.");
    auto media = manifest.find("media");
    if (media == manifest.end() || !media->is_array() || media->empty() || media->size() > package_file_limit) {
        return fail("Invalid package media list.");
    }

    std::unordered_set<std::string> seen;
    seen.reserve(media->size());
    for (const auto& element : *media) {
        const json* path_value = nullptr;
        if (element.is_object()) {
            auto found = element.find("path");
            // Points into manifest, which must stay unchanged while the loop runs.
            if (found != element.end()) path_value = &*found;
        }
        if (!path_value || !path_value->is_string()) return fail("Invalid package media reference.");
        const std::string& path = path_value->get_ref<const std::string&>();
        auto relative = safe_package_relative_path(path);
        if (!relative) return fail(relative.error());
        if (!text::has_mp4_extension(path)) return fail("Duplicate or invalid package media reference.");
        // Names are compared in lower case, so "A.mp4" and "a.MP4" count as duplicates even where
        // the file system keeps them apart.
        if (!seen.insert(text::unicode_lower(path)).second) return fail("Duplicate or invalid package media reference.");

        auto resolved = platform::canonical_path(folder.value() / relative.value());
        if (!resolved) return fail("Package media is missing: " + path);
        if (!is_inside_folder(resolved.value(), folder.value())) return fail("Package media resolves outside its folder.");
        struct stat info {};
        if (::stat(resolved->c_str(), &info) != 0) return fail("Cannot read package media: " + path);
        if (!S_ISREG(info.st_mode) || info.st_size < 1) return fail("Package media is not a usable file: " + path);
        auto byte_length = element.find("byteLength");
        // byteLength may be left out; the size is then not compared.
        if (byte_length != element.end()) {
            // is_number_integer() is also true for unsigned values, so the second branch excludes
            // them and takes signed ones that are not negative. For a file of 1024 bytes, 1024
            // matches, while 1024.0, "1024" and -1024 are refused.
            const bool matches = (byte_length->is_number_unsigned() &&
                                  byte_length->get<std::uint64_t>() == static_cast<std::uint64_t>(info.st_size)) ||
                                 (byte_length->is_number_integer() && !byte_length->is_number_unsigned() &&
                                  byte_length->get<std::int64_t>() >= 0 &&
                                  byte_length->get<std::int64_t>() == static_cast<std::int64_t>(info.st_size));
            if (!matches) return fail("Package media size does not match: " + path);
        }
    }
    return manifest;
}

}  // namespace velic
