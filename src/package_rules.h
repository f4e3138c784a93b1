#pragma once
// The rules of film packages shared by the export and the reader: package-relative paths,
// folder containment, the export's temporary folder name, the manifest's limits and format
// member. Pure or read-only file-system checks; thread-safe.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "command.h"
#include "result.h"

namespace velic {

// ---- package path rules --------------------------------------------------------

inline constexpr const char* unsafe_file_name_sentence = "Unsafe package-relative file name.";
inline constexpr const char* unsafe_path_sentence = "Unsafe package-relative path.";
inline constexpr std::uint64_t package_manifest_limit = 33'554'432;
inline constexpr std::size_t package_file_limit = 50'000;
inline constexpr const char* package_manifest_file_name = "velic-film-package.json";

Result<std::filesystem::path> safe_package_relative_path(std::string_view text);
// A canonical path equal to the folder or below it, compared component by component,
// letter case included (case-sensitive file systems).
bool is_inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder);
// "Choose an existing, accessible folder." / "Choose an existing folder."
Result<std::filesystem::path> canonical_existing_folder(std::string_view path);
bool is_export_temp_name(std::string_view name);
// The path's parent equals the folder, component by component, exactly.
bool parent_equals(const std::filesystem::path& folder, const std::filesystem::path& path);
// "format" is "velic-film-package" and "formatVersion" the integer 1.
bool is_package_format_valid(const json& manifest);

}  // namespace velic
