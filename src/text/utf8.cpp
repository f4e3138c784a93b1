/*
 * Decodes, checks, repairs, trims and lower-cases UTF-8 text. The readers walk the bytes with
 * sequence_at, which reports one code point or one broken piece and how many bytes it took; that
 * length is at least 1, so the loops move forward on broken input too. The callers differ in what
 * they do with a broken piece: replace it once, replace it byte by byte, or reject the text.
 * Lower-casing first repairs and decodes the text, then looks up generated tables by binary
 * search.
 */
#include "text/utf8.h"

#include <algorithm>
#include <cstdint>

namespace velic::text {
namespace {

struct LowerCaseEntry {
    // The lower case is NUL-terminated UTF-8 and may hold more than one character. The table must
    // be sorted by code_point for the binary search.
    char32_t code_point;
    const char* lower;
};
struct CodePointRange {
    // Both ends belong to the range; the ranges must be sorted and must not overlap.
    char32_t first;
    char32_t last;
};

#include "text/unicode_case_tables.inc"

struct Sequence {
    char32_t code_point = replacement_character;
    std::size_t length = 1;  // bytes consumed: the sequence, or the maximal invalid subpart
    bool valid = false;
};

// The sequence starting at `at`: a valid code point, or the maximal invalid subpart there
// (the lead byte and the continuation bytes that fit it before the sequence broke off).
Sequence sequence_at(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    // Bounds for the second byte. Some lead bytes narrow them, which rules out bad code points
    // before they are assembled.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would give a
        // surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= bytes.size()) return {replacement_character, k, false};
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        // The byte that does not fit is not consumed. In E2 82 41 the check fails at k = 2, so two
        // bytes make one replacement and 41 is read next as "A".
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {replacement_character, k, false};
        // For E2 82 AC the code grows from 2 to 82 to 20AC (hexadecimal), the euro sign.
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length, true};
}

bool is_alphabetic(char32_t code_point) {
    const auto* end = std::end(alphabetic_ranges);
    // Finds the first range that starts after the code point; the one before it is the sole
    // candidate, and its end decides.
    const auto* found = std::upper_bound(std::begin(alphabetic_ranges), end, code_point,
                                         [](char32_t value, const CodePointRange& range) { return value < range.first; });
    if (found == std::begin(alphabetic_ranges)) return false;
    --found;
    return code_point <= found->last;
}

const char* lower_case_of(char32_t code_point) {
    const auto* end = std::end(lower_case_table);
    const auto* found =
        std::lower_bound(std::begin(lower_case_table), end, code_point,
                         [](const LowerCaseEntry& entry, char32_t value) { return entry.code_point < value; });
    return found != end && found->code_point == code_point ? found->lower : nullptr;
}

}  // namespace

std::u32string decode_lossy(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Sequence sequence = sequence_at(bytes, i);
        out.push_back(sequence.code_point);
        i += sequence.length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t code) {
    // The value is not checked: the caller must pass a code point up to U+10FFFF that is no
    // surrogate. U+00E9 becomes C3 A9.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string encode(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t code : code_points) append_utf8(out, code);
    return out;
}

std::string lossy(std::string_view bytes, std::size_t max_characters, bool* was_cut) {
    std::string out;
    // A code point takes at most 4 bytes. no_limit is handled apart because multiplying it by 4
    // would overflow.
    out.reserve(std::min(bytes.size(), max_characters == no_limit ? bytes.size() : max_characters * 4));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // Tested before decoding, so a text that fits exactly is not reported as cut: "abc" with a
        // limit of 3 ends the loop first.
        if (characters == max_characters) {
            if (was_cut) *was_cut = true;
            return out;
        }
        const Sequence sequence = sequence_at(bytes, i);
        if (sequence.valid)
            out.append(bytes.substr(i, sequence.length));
        else
            append_utf8(out, replacement_character);
        ++characters;
        i += sequence.length;
    }
    if (was_cut) *was_cut = false;
    return out;
}

std::string make_valid(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Sequence sequence = sequence_at(bytes, i);
        // Unlike lossy, this steps one byte at a time: E2 82 41 gives two replacements and "A",
        // where lossy gives one.
        if (!sequence.valid || bytes[i] == '\0') {
            append_utf8(out, replacement_character);
            ++i;
            continue;
        }
        out.append(bytes.substr(i, sequence.length));
        i += sequence.length;
    }
    return out;
}

bool is_valid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Sequence sequence = sequence_at(bytes, i);
        if (!sequence.valid) return false;
        i += sequence.length;
    }
    return true;
}

std::size_t character_count(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++count) i += sequence_at(bytes, i).length;
    return count;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim_white_space(std::string_view text) {
    // These start values leave begin above end when the text is empty or all white space. A broken
    // sequence decodes to U+FFFD, counts as content and is kept.
    std::size_t begin = text.size(), end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Sequence sequence = sequence_at(text, i);
        if (!is_white_space(sequence.code_point)) {
            begin = std::min(begin, i);
            end = i + sequence.length;
        }
        i += sequence.length;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string unicode_lower(std::string_view text) {
    const std::u32string characters = decode_lossy(make_valid(text));
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (c == 0x3A3) {  // capital sigma: final form unless a letter follows
            append_utf8(out, i + 1 < characters.size() && is_alphabetic(characters[i + 1]) ? 0x3C3 : 0x3C2);
        } else if (const char* lower = lower_case_of(c)) {
            // Checked after sigma, whose lower case depends on the next character and so cannot
            // come from a table.
            out += lower;
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

bool has_mp4_extension(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (!is_valid(name) || name.find('\0') != std::string_view::npos) return false;
    // The last dot decides, so "a.mp4.txt" has the extension "txt".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return ascii_lower(name.substr(dot + 1)) == "mp4";
}

}  // namespace velic::text
