#pragma once
// The page scheme velic://localhost/: looks a request up among the embedded page files.
// Plain C++, thread-safe.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "result.h"
#include "shell/embedded_page.h"

namespace velic::shell {

inline constexpr std::string_view page_scheme = "velic";
inline constexpr std::string_view page_origin = "velic://localhost";

// The file for a request path: the path itself, then with ".html" appended, then followed
// by "/index.html", then "/index.html". An empty path is "/index.html". The query and
// fragment are ignored; the path is percent-decoded.
const page::EmbeddedFile* find_page_file(std::span<const page::EmbeddedFile> files, std::string_view request_path);

// The content type for a stored path, by its extension.
std::string page_content_type(std::string_view path);

// The file's content, decompressed.
Result<std::string> decompress_page_file(const page::EmbeddedFile& file);

// The path part of a velic://localhost/ address; nullopt for any other origin.
std::optional<std::string> page_path_of(std::string_view uri);

}  // namespace velic::shell
