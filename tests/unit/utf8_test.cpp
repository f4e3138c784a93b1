// The text kit: lossy decoding, validation, trimming, lower case and the MP4 name rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace velic::text {
namespace {

// The limit counts characters, not bytes: with a limit of 1, two C3 A9 pairs keep the first pair
// whole and set the cut flag.
TEST(Utf8Text, LossyDecodingAndTrimming) {
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::string expected;
        bool cut;
    };
    // The last row has exactly as many characters as its limit, one character in four bytes, so
    // nothing is dropped and cut stays false.
    const std::vector<Case> cases{
        {"plain", 500, "plain", false},
        {"abc", 2, "ab", true},
        {"\xC3\xA9\xC3\xA9", 1, "\xC3\xA9", true},
        {"a\x80z", 500, "a\xEF\xBF\xBDz", false},
        {"\xE2\x82", 500, "\xEF\xBF\xBD", false},          // a truncated sequence is one replacement
        {"\xED\xA0\x80", 500, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // surrogates are invalid
        {"\xF0\x9F\x8E\xAC", 1, "\xF0\x9F\x8E\xAC", false},
    };
    for (const auto& c : cases) {
        bool cut = false;
        EXPECT_EQ(lossy(c.bytes, c.limit, &cut), c.expected);
        EXPECT_EQ(cut, c.cut);
    }
    // White space is matched as whole code points, here U+00A0 and U+3000 as well as ASCII, and
    // only at the ends, so the space inside the name stays.
    EXPECT_EQ(trim_white_space(" \t\xC2\xA0/films/a b.mp4\xE3\x80\x80\n"), "/films/a b.mp4");
    EXPECT_EQ(trim_white_space("\xE2\x80\x83 "), "");
    EXPECT_EQ(trim_white_space("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(Utf8Text, ValidityAndCounting) {
    struct Case {
        std::string bytes;
        bool valid;
        std::size_t characters;
        std::string made_valid;
    };
    // The E2 82 row separates the functions: character_count sees one broken sequence, while
    // make_valid writes one U+FFFD for each of its two bytes.
    const std::vector<Case> cases{
        {"plain", true, 5, "plain"},
        {"caf\xC3\xA9", true, 4, "caf\xC3\xA9"},
        {"\xF0\x9F\x8E\xAC", true, 1, "\xF0\x9F\x8E\xAC"},
        {"\xC0\xAF", false, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {"\xE2\x82", false, 1, "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // one maximal subpart, two bytes
        {"\xF4\x90\x80\x80", false, 4, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(is_valid(c.bytes), c.valid);
        EXPECT_EQ(character_count(c.bytes), c.characters);
        EXPECT_EQ(make_valid(c.bytes), c.made_valid);
        // Without a limit, decoding and encoding again must give the same bytes as lossy, so both
        // have to split broken input alike.
        EXPECT_EQ(encode(decode_lossy(c.bytes)), lossy(c.bytes));
    }
}

TEST(Utf8Text, HasMp4Extension) {
    // A trailing slash is ignored, but a trailing space is not, a bare ".mp4" has no stem, and a
    // path that is not valid UTF-8 fails even with the right ending.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Wide - Clip 001.MP4", true}, {"media/0001/a.mp4", true}, {"a.mp4/", true},   {".mp4", false},
        {"a.mp4.mov", false},          {"a.mp4 ", false},          {"a.", false},      {"a", false},
        {"dir.mp4\\b", false},         {"a.Mp4", true},            {"\xFF.mp4", false}};
    for (const auto& [path, expected] : cases) EXPECT_EQ(has_mp4_extension(path), expected) << path;
}

TEST(Utf8Text, UnicodeLowerCase) {
    EXPECT_EQ(unicode_lower("Media/0001/ÉCOLE.MP4"), "media/0001/école.mp4");
    struct Case {
        std::string text;
        std::string lower;
    };
    // The last row passes a length because the literal would otherwise end at its NUL, which is
    // expected to become U+FFFD. Its result is split in two literals so that "b" is not read as
    // another hex digit of the escape.
    const std::vector<Case> cases{
        {"\xC4\xB0", "i\xCC\x87"},                        // capital I with dot above: two code points
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},           // sigma before a letter
        {"\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},           // final sigma
        {"\xC7\x85", "\xC7\x86"},                           // a title-case letter
        {"\xD0\x96\xD0\xA9", "\xD0\xB6\xD1\x89"},           // Cyrillic
        {"A\xFF\xE2\x82Z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // every invalid byte is one U+FFFD
        {std::string("a\0B", 3), "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace velic::text
