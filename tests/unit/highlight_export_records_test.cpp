/*
 * Checks how the arguments of the two video exports are read from JSON and how their results are
 * written back as text. Each reader takes an object with named keys or an array in fixed order,
 * and gives either a filled record or one exact error sentence. The highlight tests start from a
 * valid set of arguments and change one part of it, so an error can be traced to that change.
 * Reading settles types and required fields; it does not judge whether the values make sense.
 */
#include <gtest/gtest.h>

#include "highlight_export.h"
#include "lib.h"
#include "video_export.h"

namespace velic {
namespace {

// A complete entry whose null endSeconds stands for no saved end.
json entry_json() {
    return json::parse(R"({"index":0,"gamePath":"/films/Game 1","clipId":"clip-1",
        "sourcePath":"/films/Game 1/Wide - Clip 001.mp4","angle":"Wide","startSeconds":0,"endSeconds":null})");
}

// Builds a new valid object on each call, so a test may change its copy freely.
json args_json() {
    json args = json::parse(R"({"quality":"standard","playlistId":"current-film","name":"Game 1",
        "outputPath":"/exports/Game 1.mp4","jobId":"job-1"})");
    args["entries"] = json::array({entry_json()});
    return args;
}

TEST(HighlightExportArgs, ReadsTheObjectFormWithDefaults) {
    json args = args_json();
    // Quality is the one top-level field that may be left out, and it then becomes high. An entry
    // may likewise lack endSeconds, which gives an empty optional.
    args.erase("quality");
    args["entries"][0].erase("endSeconds");
    // A whole number is accepted where a fraction is expected, and is read as 3.0.
    args["entries"][0]["startSeconds"] = 3;
    args["entries"][0]["durationSeconds"] = 12.5;  // the page's own key is skipped
    args["unknown"] = json::array({1, 2});
    auto read = read_highlight_export_args(args);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->quality, Quality::high);
    EXPECT_EQ(read->playlist_id, "current-film");
    EXPECT_EQ(read->name, "Game 1");
    EXPECT_EQ(read->output_path, "/exports/Game 1.mp4");
    EXPECT_EQ(read->job_id, "job-1");
    ASSERT_EQ(read->entries.size(), 1u);
    EXPECT_EQ(read->entries[0].start_seconds, 3.0);
    EXPECT_FALSE(read->entries[0].end_seconds.has_value());
    EXPECT_EQ(read->entries[0].source_path, "/films/Game 1/Wide - Clip 001.mp4");
}

TEST(HighlightExportArgs, ReadsTheArrayFormAndQualityAsAMap) {
    // Elements are matched by position: quality, playlist id, name, entries, output path, job id.
    // An entry lists index, game path, clip id, source path, angle, start and end. Quality may be
    // a word or, as here, a map whose single key is that word and whose value is null.
    auto read = read_highlight_export_args(json::parse(R"([{"standard":null},"p","n",
        [[0,"/g","c","/g/s.mp4","Wide",1.5,4]],"/out.mp4","j"])"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->quality, Quality::standard);
    ASSERT_EQ(read->entries.size(), 1u);
    EXPECT_EQ(read->entries[0].end_seconds, 4.0);
    EXPECT_EQ(read->entries[0].angle, "Wide");
    EXPECT_EQ(read->entries[0].start_seconds, 1.5);
}

TEST(HighlightExportArgs, ErrorTexts) {
    struct Case {
        const char* what;
        json args;
        std::string error;
    };
    // Replaces or adds one top-level key, leaving the other fields valid so that they cannot cause
    // the error.
    auto with = [](const char* key, json value) {
        json args = args_json();
        args[key] = std::move(value);
        return args;
    };
    auto without = [](std::initializer_list<const char*> keys) {
        json args = args_json();
        for (const char* key : keys) args.erase(key);
        return args;
    };
    // Does the same inside the first entry, whose errors come out with the same wording and no
    // mention of the entry's position.
    auto entry_with = [](const char* key, json value) {
        json args = args_json();
        args["entries"][0][key] = std::move(value);
        return args;
    };
    auto entry_without = [](const char* key) {
        json args = args_json();
        args["entries"][0].erase(key);
        return args;
    };
    // Two rules decide between several faults. A wrong type is reported before a missing key, so a
    // boolean jobId hides the absent playlistId. Among wrong types the key that sorts first wins,
    // so name comes before quality although quality was changed first. An empty args array reports
    // length 1, the same as one holding just the quality, which is the element that has a default.
    // An entry array needs all seven elements, so an absent end has to be written as null there,
    // though the object form may omit it.
    const std::vector<Case> cases{
        {"name missing, jobId missing", without({"name", "jobId"}), "missing field `name`"},
        {"playlistId missing", without({"playlistId"}), "missing field `playlistId`"},
        {"entries missing", without({"entries"}), "missing field `entries`"},
        {"text as number", with("name", 3), "invalid type: integer `3`, expected a string"},
        {"text as null", with("outputPath", nullptr), "invalid type: null, expected a string"},
        {"wrong values: first key in byte order wins", [] {
             json args = args_json();
             args["quality"] = 1;
             args["name"] = 2;
             return args;
         }(),
         "invalid type: integer `2`, expected a string"},
        {"wrong type before missing key", [] {
             json args = args_json();
             args.erase("playlistId");
             args["jobId"] = true;
             return args;
         }(),
         "invalid type: boolean `true`, expected a string"},
        {"entries not an array", with("entries", json::object()), "invalid type: map, expected a sequence"},
        {"entries as text", with("entries", "x"), "invalid type: string \"x\", expected a sequence"},
        {"quality null", with("quality", nullptr), "invalid type: null, expected string or map"},
        {"quality number", with("quality", 2.5), "invalid type: floating point `2.5`, expected string or map"},
        {"quality array", with("quality", json::array()), "invalid type: sequence, expected string or map"},
        {"quality word in other case", with("quality", "High"), "unknown variant `High`, expected `standard` or `high`"},
        {"quality map with another word", with("quality", json{{"best", nullptr}}),
         "unknown variant `best`, expected `standard` or `high`"},
        {"quality map with two keys", with("quality", json{{"high", nullptr}, {"standard", nullptr}}),
         "invalid value: map, expected map with a single key"},
        {"quality map with a value", with("quality", json{{"high", 1}}), "invalid type: integer `1`, expected unit"},
        {"args as text", "args", "invalid type: string \"args\", expected struct Args"},
        {"args as null", nullptr, "invalid type: null, expected struct Args"},
        {"entry as number", with("entries", json::array({7})), "invalid type: integer `7`, expected struct Entry"},
        {"index as 2.0", entry_with("index", 2.0), "invalid type: floating point `2.0`, expected u64"},
        {"index negative", entry_with("index", -1), "invalid value: integer `-1`, expected u64"},
        {"index as text", entry_with("index", "0"), "invalid type: string \"0\", expected u64"},
        {"startSeconds as text", entry_with("startSeconds", "1"), "invalid type: string \"1\", expected f64"},
        {"endSeconds as boolean", entry_with("endSeconds", false), "invalid type: boolean `false`, expected f64"},
        {"clipId as array", entry_with("clipId", json::array()), "invalid type: sequence, expected a string"},
        {"entry index missing", entry_without("index"), "missing field `index`"},
        {"entry angle missing", entry_without("angle"), "missing field `angle`"},
        {"entry startSeconds missing", entry_without("startSeconds"), "missing field `startSeconds`"},
        {"empty args array", json::array(), "invalid length 1, expected struct Args with 6 elements"},
        {"args array of one", json::array({"high"}), "invalid length 1, expected struct Args with 6 elements"},
        {"args array of three", json::array({"high", "p", "n"}), "invalid length 3, expected struct Args with 6 elements"},
        {"args array too long", json::array({"high", "p", "n", json::array(), "/o.mp4", "j", 0}),
         "invalid length 7, expected fewer elements in array"},
        {"entry array too short", with("entries", json::array({json::array({0, "/g", "c", "/s", "Wide", 0})})),
         "invalid length 6, expected struct Entry with 7 elements"},
        {"entry array too long", with("entries", json::array({json::array({0, "/g", "c", "/s", "Wide", 0, nullptr, 1})})),
         "invalid length 8, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = read_highlight_export_args(c.args);
        // Ends the test at the first arguments that are wrongly accepted, since there is no error
        // text to compare then.
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.error);
    }
}

// Empty texts and an empty list have the right types, so the reader lets them pass; refusing them
// is up to the export that follows.
TEST(HighlightExportArgs, EmptyTextsAndAnEmptyListAreLeftToThePipeline) {
    json args = args_json();
    args["entries"] = json::array();
    args["name"] = "";
    EXPECT_TRUE(read_highlight_export_args(args).ok());
}

TEST(HighlightExportResult, IsWrittenInItsFixedOrder) {
    // The text is compared character by character because key order matters here. A whole duration
    // keeps its fraction and is written as 30.0, quotes in a path are escaped, and a NaN, for
    // which JSON has no number, becomes null.
    EXPECT_EQ(highlight_export_result_text({"/exports/a.mp4", 3, 12.5}),
              R"({"outputPath":"/exports/a.mp4","clipCount":3,"durationSeconds":12.5})");
    EXPECT_EQ(highlight_export_result_text({"/x \"y\".mp4", 1, 30.0}),
              R"({"outputPath":"/x \"y\".mp4","clipCount":1,"durationSeconds":30.0})");
    EXPECT_EQ(highlight_export_result_text({"/a.mp4", 1, std::nan("")}),
              R"({"outputPath":"/a.mp4","clipCount":1,"durationSeconds":null})");
    // Comparing parsed values ignores key order, so this line checks the content of the JSON form
    // and not its layout.
    EXPECT_EQ(highlight_export_result_json({"/a.mp4", 2, 4.0}),
              json::parse(R"({"outputPath":"/a.mp4","clipCount":2,"durationSeconds":4.0})"));
}

TEST(TextArguments, ReadOnlyStrings) {
    EXPECT_EQ(*read_string("Job-1"), "Job-1");
    // A number is refused and not turned into text, with the same wording as for a string field
    // inside the arguments.
    EXPECT_EQ(read_string(5).error(), "invalid type: integer `5`, expected a string");
}

TEST(ExportPlaylistVideoArgs, ReadsBothFormsAndNamesMismatches) {
    // The unknown key "other" is skipped without an error, and the order of the input paths is
    // kept.
    auto object = read_export_playlist_video_args(
        json::parse(R"({"outputPath":"/o.mp4","inputPaths":["/a.mp4","/b.mp4"],"other":1})"));
    ASSERT_TRUE(object.ok());
    EXPECT_EQ(object->input_paths, (std::vector<std::string>{"/a.mp4", "/b.mp4"}));
    EXPECT_EQ(object->output_path, "/o.mp4");
    // The array form puts the input paths first and the output path second, whatever order the
    // object form uses.
    auto array = read_export_playlist_video_args(json::parse(R"([["/a.mp4"],"/o.mp4"])"));
    ASSERT_TRUE(array.ok());
    EXPECT_EQ(array->input_paths.size(), 1u);

    struct Case {
        const char* text;
        std::string error;
    };
    // Both elements are required here, so an empty array reports length 0, unlike the highlight
    // arguments with their optional quality. Too many elements are refused as well: the third
    // value in the last row gives length 3.
    const std::vector<Case> cases{
        {R"({"outputPath":"/o.mp4"})", "missing field `inputPaths`"},
        {R"({"inputPaths":[]})", "missing field `outputPath`"},
        {R"({"inputPaths":"/a.mp4","outputPath":"/o.mp4"})", "invalid type: string \"/a.mp4\", expected a sequence"},
        {R"({"inputPaths":[1],"outputPath":"/o.mp4"})", "invalid type: integer `1`, expected a string"},
        {R"({"inputPaths":[],"outputPath":null})", "invalid type: null, expected a string"},
        {R"("x")", "invalid type: string \"x\", expected struct ExportPlaylistVideoArgs"},
        {R"([["/a.mp4"]])", "invalid length 1, expected struct ExportPlaylistVideoArgs with 2 elements"},
        {R"([])", "invalid length 0, expected struct ExportPlaylistVideoArgs with 2 elements"},
        {R"([[],"/o.mp4",3])", "invalid length 3, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        // The JSON text itself serves as the label of a failing row.
        SCOPED_TRACE(c.text);
        auto read = read_export_playlist_video_args(json::parse(c.text));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.error);
    }
}

TEST(PlaylistVideoExportResult, IsWrittenInItsFixedOrder) {
    // The keys must appear in this order, with the FFmpeg path last, so the test compares raw text
    // and not parsed values.
    EXPECT_EQ(playlist_video_export_result_text({"/o.mp4", 2, "/usr/bin/ffmpeg"}),
              R"({"outputPath":"/o.mp4","clipCount":2,"ffmpegPath":"/usr/bin/ffmpeg"})");
}

}  // namespace
}  // namespace velic
