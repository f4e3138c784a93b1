// Reading ffprobe's report into what the highlight export needs.
#include <gtest/gtest.h>

#include "highlight_export.h"

namespace velic {
namespace {

// A healthy stream that the tests patch one property at a time. Times are strings and sizes are
// numbers, as ffprobe writes them.
json video_stream() {
    return json::parse(R"({"index":0,"codec_type":"video","codec_name":"h264","width":1920,"height":1080,
        "start_time":"0.000000","duration":"60.000000","sample_aspect_ratio":"1:1","disposition":{"attached_pic":0}})");
}

// The default container duration of 60.5 differs from the stream's 60, so a test can tell which of
// the two was used.
json report_with(json stream, json format = json::parse(R"({"start_time":"0.000000","duration":"60.5"})")) {
    return json{{"streams", json::array({std::move(stream)})}, {"format", std::move(format)}};
}

TEST(ProbeReport, ReadsStreamsSizesAndDuration) {
    json report = report_with(video_stream());
    report["streams"].push_back(json::parse(R"({"index":2,"codec_type":"audio","codec_name":"aac"})"));
    report["streams"].push_back(json::parse(R"({"index":1,"codec_type":"audio","codec_name":"mp3"})"));
    auto probe = parse_probe_report(report.dump());
    ASSERT_TRUE(probe.ok()) << probe.error();
    EXPECT_EQ(probe->video_stream_index, 0u);
    EXPECT_EQ(probe->video_codec, "h264");
    EXPECT_EQ(probe->width, 1920u);
    EXPECT_EQ(probe->height, 1080u);
    EXPECT_EQ(probe->display_width, 1920.0);
    EXPECT_EQ(probe->display_height, 1080.0);
    // The stream's own duration wins over the container's 60.5.
    EXPECT_EQ(probe->duration, 60.0);
    EXPECT_TRUE(probe->has_audio);
    EXPECT_EQ(probe->audio_stream_index, 2u);  // the first audio stream in array order
    EXPECT_EQ(probe->audio_codec, "aac");
}

TEST(ProbeReport, DurationDisplaySizeAndRotation) {
    struct Case {
        const char* what;
        json stream_patch;
        json format;
        double duration, display_width, display_height;
    };
    const json plain_format = json::parse(R"({"start_time":"0","duration":"63.5"})");
    // Without a usable stream duration the container's 63.5 is taken. With one, the stream's start
    // is added: 0.2 + 60 = 60.2. Quarter turns swap the two sides and a half turn does not. A
    // pixel ratio shrinks one side and never stretches the other: 4:3 keeps the width of 1440 and
    // cuts the height to 1080 * 3/4 = 810, while 3:4 cuts the width to 1440 * 3/4 = 1080.
    const std::vector<Case> cases{
        {"stream duration missing", json::parse(R"({"duration":null})"), plain_format, 63.5, 1920, 1080},
        {"stream duration N/A", json::parse(R"({"duration":"N/A"})"), plain_format, 63.5, 1920, 1080},
        {"stream starts later", json::parse(R"({"start_time":"0.2","duration":"60"})"), plain_format, 60.2, 1920, 1080},
        {"side-data rotation -90", json::parse(R"({"side_data_list":[{"x":1},{"rotation":-90}]})"), plain_format, 60,
         1080, 1920},
        {"side-data rotation 270", json::parse(R"({"side_data_list":[{"rotation":270}]})"), plain_format, 60, 1080, 1920},
        {"rotate tag", json::parse(R"({"tags":{"rotate":"90"}})"), plain_format, 60, 1080, 1920},
        {"rotation 180 keeps the size", json::parse(R"({"side_data_list":[{"rotation":180}]})"), plain_format, 60, 1920,
         1080},
        {"SAR 4:3 shrinks the height", json::parse(R"({"width":1440,"sample_aspect_ratio":"4:3"})"), plain_format, 60,
         1440, 810},
        {"SAR 3:4 shrinks the width", json::parse(R"({"width":1440,"sample_aspect_ratio":"3:4"})"), plain_format, 60,
         1080, 1080},
        {"SAR 0:1 counts as 1", json::parse(R"({"sample_aspect_ratio":"0:1"})"), plain_format, 60, 1920, 1080},
        {"SAR N/A counts as 1", json::parse(R"({"sample_aspect_ratio":"N/A"})"), plain_format, 60, 1920, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json stream = video_stream();
        // A merge patch deletes a key whose new value is null, so the "duration missing" row tests
        // an absent key, not a null one. Arrays are replaced whole.
        stream.merge_patch(c.stream_patch);
        auto probe = parse_probe_report(report_with(stream, c.format).dump());
        ASSERT_TRUE(probe.ok()) << probe.error();
        // The comparison allows for the last bits, which sums such as 0.2 + 60 may not hit
        // exactly.
        EXPECT_DOUBLE_EQ(probe->duration, c.duration);
        EXPECT_DOUBLE_EQ(probe->display_width, c.display_width);
        EXPECT_DOUBLE_EQ(probe->display_height, c.display_height);
    }
}

TEST(ProbeReport, Refusals) {
    struct Case {
        const char* what;
        std::string report;
        std::string error;
    };
    // The default container keeps a valid duration, so a patch to another property is refused for
    // that property and not for a lack of length. Rows about duration pass their own container to
    // remove this fallback.
    auto with = [](json patch, json format = json::parse(R"({"duration":"60"})")) {
        json stream = video_stream();
        stream.merge_patch(patch);
        return report_with(stream, format).dump();
    };
    // The negative row starts at -1.0 and lasts 0.5, so it would end at -0.5, before the film
    // begins. The padded row shows that a number with a leading space is not accepted as one. A
    // report that cannot be parsed, one without a stream array and one without a playable stream
    // each have their own sentence.
    const std::vector<Case> cases{
        {"not JSON", "moov atom not found", "Could not inspect video streams."},
        {"streams missing", R"({"format":{}})", "No video streams found."},
        {"streams not an array", R"({"streams":{}})", "No video streams found."},
        {"no streams", R"({"streams":[]})", "Source has no playable video stream."},
        {"audio only", R"({"streams":[{"index":0,"codec_type":"audio"}]})", "Source has no playable video stream."},
        {"cover art only", with(json::parse(R"({"disposition":{"attached_pic":1}})")),
         "Source has no playable video stream."},
        {"negative duration", with(json::parse(R"({"start_time":"-1.0","duration":"0.5"})"),
                                   json::parse(R"({"start_time":"0"})")),
         "Source video has no valid duration."},
        {"no duration anywhere", with(json::parse(R"({"duration":null})"), json::object()),
         "Source video has no valid duration."},
        {"padded duration text", with(json::parse(R"({"duration":" 60"})"), json::object()),
         "Source video has no valid duration."},
        {"width 1", with(json::parse(R"({"width":1})")), "Source video dimensions are invalid."},
        {"height missing", with(json::parse(R"({"height":null})")), "Source video dimensions are invalid."},
        {"rotation 45", with(json::parse(R"({"side_data_list":[{"rotation":45}]})")),
         "Source rotation is unsupported. Use film with 0, 90, 180 or 270 degree rotation."},
        {"index missing", with(json::parse(R"({"index":null})")), "Video stream index missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto probe = parse_probe_report(c.report);
        // error() is read only after the parse is known to have failed, so an unexpected success
        // stops the test here.
        ASSERT_FALSE(probe.ok());
        EXPECT_EQ(probe.error(), c.error);
    }
}

// The cover comes first in the array and differs from a film stream by its attached_pic flag, so
// picking the first stream of type video would be wrong.
TEST(ProbeReport, CoverArtIsSkippedForTheRealVideoStream) {
    json cover = video_stream();
    cover["index"] = 0;
    cover["disposition"]["attached_pic"] = 1;
    json real = video_stream();
    // The index is 3 although the stream stands second in the array, which shows that the reported
    // index is read from the stream and not counted.
    real["index"] = 3;
    real["codec_name"] = "hevc";
    json report{{"streams", json::array({cover, real})}, {"format", json::parse(R"({"duration":"5"})")}};
    auto probe = parse_probe_report(report.dump());
    ASSERT_TRUE(probe.ok());
    EXPECT_EQ(probe->video_stream_index, 3u);
    EXPECT_EQ(probe->video_codec, "hevc");
    // Missing sound is no error: the flag stays false and the codec name empty, and the export can
    // then supply silence.
    EXPECT_FALSE(probe->has_audio);
    EXPECT_EQ(probe->audio_codec, "");
}

}  // namespace
}  // namespace velic
