// Package path rules, argument records and FFmpeg progress parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "portable_export.h"

namespace velic {
namespace {

// The text is a std::string so that a case can hold generated lengths and bytes that are not valid
// UTF-8.
struct PathCase {
    std::string text;
    const char* expected;  // nullptr: accepted
};

TEST(PortableRules, SafePackageRelativePath) {
    // Reserved device names are matched without regard to case on the part before the dot:
    // "NUL.mp4" and "lpt0" are refused, while "com10", "nullify" and "nul " with its space pass.
    // The run of 249 \xC3 bytes is well under 500, so only its encoding can fail it. Some literals
    // are split after an escape because the following b is a hex digit and would be read as part
    // of it.
    const std::vector<PathCase> cases = {
        {"media/0001/Wide - Clip 001.mp4", nullptr},
        {std::string(500, 'a'), nullptr},
        {std::string(501, 'a'), unsafe_file_name_sentence},
        {"", unsafe_file_name_sentence},
        {std::string(249, '\xC3'), unsafe_file_name_sentence},  // not UTF-8
        {"/media/a.mp4", unsafe_file_name_sentence},
        {"media/a.mp4/", unsafe_file_name_sentence},
        {"media//a.mp4", unsafe_file_name_sentence},
        {"media/./a.mp4", unsafe_file_name_sentence},
        {"media/../a.mp4", unsafe_file_name_sentence},
        {"..", unsafe_file_name_sentence},
        {"media./a.mp4", unsafe_file_name_sentence},
        {"media /a.mp4", unsafe_file_name_sentence},
        {"media\\a.mp4", unsafe_file_name_sentence},
        {"C:/a.mp4", unsafe_file_name_sentence},
        {"a\tb.mp4", unsafe_file_name_sentence},
        {"a\xC2\x85" "b.mp4", unsafe_file_name_sentence},  // U+0085
        {"a\xC2\xA0" "b.mp4", nullptr},                    // U+00A0
        {"Ünïcödé.mp4", nullptr},
        {"NUL.mp4", unsafe_file_name_sentence},
        {"nul", unsafe_file_name_sentence},
        {"COM9.mp4", unsafe_file_name_sentence},
        {"lpt0", unsafe_file_name_sentence},
        {"com\xC2\xB9.mp4", nullptr},  // superscript one
        {"com10.mp4", nullptr},
        {"nul .mp4", nullptr},
        {"nullify.mp4", nullptr},
        {"a<b.mp4", unsafe_file_name_sentence},
        {"a?b.mp4", unsafe_file_name_sentence},
    };
    for (const auto& c : cases) {
        auto result = safe_package_relative_path(c.text);
        // The ASSERT lines come first because error() is meant for a refused result and the path
        // for an accepted one; a wrong outcome ends the test before either is misused.
        if (c.expected) {
            ASSERT_FALSE(result.ok()) << c.text;
            EXPECT_EQ(result.error(), c.expected) << c.text;
        } else {
            ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
            // An accepted path must come back byte for byte, with no normalising.
            EXPECT_EQ(result->string(), c.text);
        }
    }
    // Characters outside ASCII count with their UTF-8 bytes: 250 two-byte letters are 500 bytes.
    std::string two_byte;
    for (int i = 0; i < 250; ++i) two_byte += "\xC3\xA9";
    EXPECT_TRUE(safe_package_relative_path(two_byte).ok());
    EXPECT_FALSE(safe_package_relative_path(two_byte + "a").ok());
}

// A folder counts as inside itself, and a trailing slash on the folder makes no difference.
TEST(PortableRules, InsideFolderComparesComponentsExactly) {
    EXPECT_TRUE(is_inside_folder("/data/Film", "/data/Film"));
    EXPECT_TRUE(is_inside_folder("/data/Film", "/data/Film/"));
    EXPECT_TRUE(is_inside_folder("/data/Film/a/b.mp4", "/data/Film"));
    // A plain text prefix test would accept this one, since "/data/Films" begins with
    // "/data/Film"; whole components have to match.
    EXPECT_FALSE(is_inside_folder("/data/Films", "/data/Film"));
    EXPECT_FALSE(is_inside_folder("/data/film/a.mp4", "/data/Film"));  // case-sensitive file systems
    EXPECT_FALSE(is_inside_folder("/data", "/data/Film"));
    EXPECT_TRUE(is_inside_folder("/data/Film", "/"));
    // The expected parent comes first and the child second.
    EXPECT_TRUE(parent_equals("/data/Out", "/data/Out/.velic-export-1-2"));
    EXPECT_FALSE(parent_equals("/data/Out", "/data/out/.velic-export-1-2"));
    // The child's direct parent here is /data/Out/x, so an ancestor further up is not enough.
    EXPECT_FALSE(parent_equals("/data/Out", "/data/Out/x/.velic-export-1-2"));
    EXPECT_TRUE(is_export_temp_name(".velic-export-1-2"));
    EXPECT_FALSE(is_export_temp_name("velic-export-1-2"));
}

TEST(PortableRules, ReadsExportArguments) {
    // The optional includeBreakdown and jobId are left out on purpose, so the checks below show
    // their defaults: true and no value.
    const json good = {{"target", "hudl"},
                       {"sourceRoot", "/film"},
                       {"destinationParent", "/out"},
                       {"folderName", "Clips"},
                       {"files", json::array({{{"sourcePath", "/film/a.mp4"}, {"relativePath", "a.mp4"}, {"startSeconds", 12}}})},
                       {"metadataName", "breakdown.csv"},
                       {"metadataContents", "Clip #,PLAY #"}};
    auto args = read_export_zizi_args(good);
    ASSERT_TRUE(args.ok()) << args.error();
    EXPECT_TRUE(args->include_breakdown);
    EXPECT_FALSE(args->job_id.has_value());
    ASSERT_EQ(args->files.size(), 1u);
    // The JSON holds the integer 12, which must be accepted where a fractional number of seconds
    // is stored.
    EXPECT_EQ(args->files[0].start_seconds, 12.0);
    EXPECT_FALSE(args->files[0].end_seconds.has_value());

    // Both helpers change a copy, so each refused record differs from the good one in a single key
    // and its message can be tied to that key.
    auto with = [&](const std::string& key, const json& value) {
        json changed = good;
        changed[key] = value;
        return changed;
    };
    auto without = [&](const std::string& key) {
        json changed = good;
        changed.erase(key);
        return changed;
    };
    // A record may be an object or an array of its fields in order. In array form a file needs
    // exactly four elements: one gives "invalid length 1", and a fifth gives "expected fewer
    // elements". The messages are compared whole, so adding or renaming a field also changes the
    // list in the unknown field sentence.
    const std::vector<std::pair<json, std::string>> refused = {
        {with("includeBreakdown", nullptr), "invalid type: null, expected a boolean"},
        {with("quality", "high"),
         "unknown field `quality`, expected one of `includeBreakdown`, `jobId`, `target`, `sourceRoot`, "
         "`destinationParent`, `folderName`, `files`, `metadataName`, `metadataContents`"},
        {without("metadataContents"), "missing field `metadataContents`"},
        {with("target", 5), "invalid type: integer `5`, expected a string"},
        {with("files", "x"), "invalid type: string \"x\", expected a sequence"},
        {with("files", json::array({7})), "invalid type: integer `7`, expected struct MediaOperation"},
        {with("files", json::array({{{"sourcePath", "/a.mp4"}}})), "missing field `relativePath`"},
        {with("files", json::array({json::array({"/a.mp4"})})),
         "invalid length 1, expected struct MediaOperation with 4 elements"},
        {with("files", json::array({json::array({"/a.mp4", "a.mp4", nullptr, nullptr, 1})})),
         "invalid length 5, expected fewer elements in array"},
        {json("text"), "invalid type: string \"text\", expected struct ExportZiziArgs"},
        {json::array({true}), "invalid length 1, expected struct ExportZiziArgs with 9 elements"},
    };
    for (const auto& [value, message] : refused) {
        auto result = read_export_zizi_args(value);
        ASSERT_FALSE(result.ok()) << value.dump();
        EXPECT_EQ(result.error(), message);
    }
    EXPECT_FALSE(read_export_zizi_args(with("includeBreakdown", false))->include_breakdown);
    // A null jobId counts as absent, unlike a null includeBreakdown, which is refused above.
    EXPECT_FALSE(read_export_zizi_args(with("jobId", nullptr))->job_id.has_value());
    EXPECT_EQ(read_export_zizi_args(with("jobId", "j-1"))->job_id, "j-1");

    // The nine values follow the field order listed in the unknown field sentence, from
    // includeBreakdown to metadataContents. The file inside is positional too, with null in its
    // two optional places.
    const json array_form = json::array({false, "job", "velic", "/film", "/out", "Pkg",
                                         json::array({json::array({"/f/a.mp4", "a.mp4", nullptr, nullptr})}),
                                         "velic-film-package.json", "{}"});
    auto positional = read_export_zizi_args(array_form);
    ASSERT_TRUE(positional.ok()) << positional.error();
    EXPECT_FALSE(positional->include_breakdown);
    EXPECT_EQ(positional->files[0].relative_path, "a.mp4");

    // The json object sorts its keys, so fileCount comes before outputPath here.
    EXPECT_EQ(export_result_json(ExportResult{"/out/Pkg", 3}).dump(), R"({"fileCount":3,"outputPath":"/out/Pkg"})");
    // The answer the page receives keeps the record's own order.
    EXPECT_EQ(export_result_text(ExportResult{"/out/Pkg \"1\"", 12}), R"({"outputPath":"/out/Pkg \"1\"","fileCount":12})");
}

TEST(PortableRules, ProgressParsingAndRangeCheck) {
    // The last usable number wins: the final N/A is passed over, and 25 is read despite the
    // carriage return after it.
    EXPECT_EQ(last_progress_value("frame=1\nframe=N/A\nframe=25\r\nframe=N/A\n", "frame="), 25.0);
    EXPECT_FALSE(last_progress_value("out_time_us=N/A\n", "out_time_us=").has_value());
    // Spaces on both sides of the number are ignored.
    EXPECT_EQ(last_progress_value("out_time_us= 9800000 ", "out_time_us="), 9'800'000.0);
    // The key is matched with its case, so "Frame=" does not count as "frame=".
    EXPECT_FALSE(last_progress_value("Frame=3\n", "frame=").has_value());

    // The time is in microseconds, so 9,800,000 is 9.8 s of a 10 s range and is close enough,
    // while 9.7 s on the next line is too short.
    EXPECT_TRUE(rendered_range_complete("frame=245\nout_time_us=9800000\nprogress=end\n", 10.0));
    EXPECT_FALSE(rendered_range_complete("frame=242\nout_time_us=9700000\nprogress=end\n", 10.0));
    // The time covers the full range, but without a single frame the render is not complete.
    EXPECT_FALSE(rendered_range_complete("frame=0\nout_time_us=10000000\n", 10.0));
    // Frames alone do not suffice either; a time that was never reported counts as incomplete.
    EXPECT_FALSE(rendered_range_complete("frame=10\nout_time_us=N/A\n", 0.1));
    EXPECT_TRUE(rendered_range_complete("frame=250\r\nout_time_us=10000000\r\n", 10.0));

    EXPECT_EQ(seconds_argument(12.5), "12.5");
    EXPECT_EQ(seconds_argument(3.0), "3");
    // The number is written with as many digits as it takes to read back as the same double, and
    // no more, as 12.5 and 3 show.
    EXPECT_EQ(seconds_argument(0.1 + 0.2), "0.30000000000000004");
    // Small values are written out in full, without an exponent.
    EXPECT_EQ(seconds_argument(1e-7), "0.0000001");
    // The call takes start and end, but -t is a duration: 15 - 12.5 gives 2.5. With -ss ahead of
    // -i, FFmpeg seeks in the input, -n keeps it from overwriting an existing file, and -progress
    // pipe:1 sends key=value lines like those parsed above to standard output.
    const auto arguments = render_segment_arguments("/film/Full Game.mp4", 12.5, 15, "/out/x.mp4");
    const std::vector<std::string> head = {"-hide_banner", "-nostdin", "-n",     "-progress", "pipe:1", "-ss",
                                           "12.5",         "-i",       "/film/Full Game.mp4", "-t", "2.5"};
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 11), head);
    EXPECT_EQ(arguments.back(), "/out/x.mp4");
    // Index 10 is the value after -t, here 20 - 10.
    EXPECT_EQ(render_segment_arguments("s", 10, 20, "o")[10], "10");
}

}  // namespace
}  // namespace velic
