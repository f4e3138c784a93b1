#pragma once
// The one UTF-8 kit of the core: decoding with replacement characters, validation, Unicode
// white space, Unicode lower case and the MP4 file-name rule. Plain C++ over the standard
// library (the case tables are generated from the system's Unicode data, see
// scripts/generate-unicode-case-tables.c). Every function is pure and thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace velic::text {

inline constexpr char32_t replacement_character = 0xFFFD;
inline constexpr std::size_t no_limit = std::string::npos;

// Decodes UTF-8 into code points; each maximal invalid subpart becomes one U+FFFD.
std::u32string decode_lossy(std::string_view bytes);
// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);
std::string encode(std::u32string_view code_points);

// The text with each maximal invalid subpart replaced by U+FFFD, cut to at most
// `max_characters` code points; *was_cut tells whether anything was dropped.
std::string lossy(std::string_view bytes, std::size_t max_characters = no_limit, bool* was_cut = nullptr);
// The text with every byte that is not part of a valid sequence, and every NUL, replaced by U+FFFD.
std::string make_valid(std::string_view bytes);
// Well-formed UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF).
bool is_valid(std::string_view bytes);
// Number of code points after lossy decoding.
std::size_t character_count(std::string_view bytes);

// Unicode White_Space.
bool is_white_space(char32_t code_point);
// The text without Unicode white space at both ends (the bytes between are kept as they are).
std::string trim_white_space(std::string_view text);

// Full Unicode lower case of the text, each invalid byte first made U+FFFD (make_valid).
std::string unicode_lower(std::string_view text);
// ASCII letters A to Z made lower case; every other byte kept.
std::string ascii_lower(std::string_view text);

// The last component of the path (trailing "/" and "\" dropped, either separates) is valid
// UTF-8 and has the extension "mp4" in any ASCII letter case; a name whose only dot is its
// first character has no extension.
bool has_mp4_extension(std::string_view path);

}  // namespace velic::text
