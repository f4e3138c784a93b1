// The FFmpeg command lines of a highlight export and the numbers written into them.
#include <gtest/gtest.h>

#include "highlight_export.h"

namespace velic {
namespace {

// Values are written with the fewest digits that read back as the same double, and without an
// exponent at either end of the scale. 12.3 - 2.2 therefore keeps its binary error as
// 10.100000000000001, and 1e21 is spelled out with all its zeros.
TEST(SecondsText, ShortestPlainDecimal) {
    struct Case {
        double seconds;
        const char* text;
    };
    const std::vector<Case> cases{
        {5.0, "5"},          {12.345, "12.345"},     {10.01, "10.01"}, {301.0 / 30, "10.033333333333333"},
        {0.0000001, "0.0000001"}, {0.0, "0"},       {-2.5, "-2.5"},   {12.3 - 2.2, "10.100000000000001"},
        {1e21, "1000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(seconds_text(c.seconds), c.text) << c.text;
}

TEST(ClipFiles, NamesAndJoinListLines) {
    // Six digits is a minimum width, not a limit: index 41 is padded to 000041, while 1234567
    // keeps all seven digits.
    EXPECT_EQ(clip_file_name(0), "clip-000000.mkv");
    EXPECT_EQ(clip_file_name(41), "clip-000041.mkv");
    EXPECT_EQ(clip_file_name(1234567), "clip-1234567.mkv");
    // The line carries its own newline, so the lines of several clips can be appended one after
    // another to form the concat list.
    EXPECT_EQ(join_list_line(41), "file 'clip-000041.mkv'\n");
}

TEST(OutputFrameSize, FitsTheFirstClipIntoTheQualityBoxNeverEnlarging) {
    struct Case {
        double width, height;
        Quality quality;
        std::uint32_t out_width, out_height;
    };
    // The scale is the smaller of the two side ratios, capped at 1, and each side is then cut down
    // to an even number. 1366x768 in the 1280x720 box scales by 1280/1366, giving a height of
    // about 719.7, which becomes 718. 1080x1920 scales by 0.375 to a width of 405, which becomes
    // 404. Even 3x2, which needs no scaling, loses a column to become 2x2.
    const std::vector<Case> cases{
        {1920, 1080, Quality::standard, 1280, 720}, {1920, 1080, Quality::high, 1920, 1080},
        {640, 480, Quality::standard, 640, 480},    {640, 480, Quality::high, 640, 480},
        {1366, 768, Quality::standard, 1280, 718},  {1080, 1920, Quality::standard, 404, 720},
        {1080, 1920, Quality::high, 606, 1080},     {321, 241, Quality::high, 320, 240},
        {3, 2, Quality::high, 2, 2},                {1440, 810, Quality::high, 1440, 810},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const FrameSize frame = output_frame_size(c.width, c.height, c.quality);
        EXPECT_EQ(frame.width, c.out_width);
        EXPECT_EQ(frame.height, c.out_height);
    }
}

TEST(Filters, CarryTheUnroundedLengthAndTheFrame) {
    // Trim cuts at the exact 10.01 s, while the clip is rendered for 301 frames, or 10.0333 s.
    // Cloning the last frame for 0.05 s covers that gap of about 0.023 s, so the picture does not
    // end before the output limit.
    EXPECT_EQ(video_filter(10.01, {404, 720}),
              "trim=start=0:end=10.01,scale=w='trunc(min(iw,iw*sar)/2)*2':h='trunc(min(ih,ih/sar)/2)*2',setsar=1,"
              "scale=w='min(iw,404)':h='min(ih,720)':force_original_aspect_ratio=decrease:force_divisible_by=2,"
              "pad=404:720:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=fps=30:start_time=0,tpad=stop_mode=clone:stop_duration=0.05");
    // A bare apad adds silence without end, so this filter relies on the "-t" of the render
    // command to stop the output.
    EXPECT_EQ(audio_filter(10.01), "atrim=start=0:end=10.01,aresample=48000:async=1:first_pts=0,apad");
}

ClipRender sample_clip(bool has_audio, Quality quality) {
    ClipRender clip;
    clip.start = 0;
    clip.source = "/films/Game 1/Wide - Clip 001.mp4";
    clip.probe.video_stream_index = 0;
    clip.probe.has_audio = has_audio;
    if (has_audio) clip.probe.audio_stream_index = 1;
    clip.length = 10.01;
    // 10.01 s at 30 frames per second is 300.3 frames, rounded up to 301 whole frames.
    clip.rendered_duration = 301.0 / 30;
    clip.frame = {1280, 720};
    clip.quality = quality;
    clip.clip_path = "/exports/.velic-highlight-1-2/clip-000000.mkv";
    return clip;
}

TEST(ClipRenderArguments, SourceWithSound) {
    const auto clip = sample_clip(true, Quality::standard);
    // "-ss" stands before "-i", so it seeks in the source and timestamps restart near zero, which
    // the filters' start=0 expects. "-t" comes after the input and therefore limits the output,
    // using the rounded duration and not the clip length.
    const std::vector<std::string> expected{
        "-hide_banner", "-loglevel", "error", "-nostdin", "-n", "-ss", "0", "-i",
        "file:/films/Game 1/Wide - Clip 001.mp4", "-map", "0:0", "-map", "0:1", "-t", "10.033333333333333", "-vf",
        video_filter(10.01, {1280, 720}), "-af", audio_filter(10.01), "-ac", "2", "-c:v", "libx264", "-preset",
        "medium", "-crf", "24", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-map_metadata", "-1", "-map_chapters",
        "-1", "file:/exports/.velic-highlight-1-2/clip-000000.mkv"};
    EXPECT_EQ(clip_render_arguments(clip), expected);
}

TEST(ClipRenderArguments, SilentSourceGetsGeneratedSilence) {
    auto clip = sample_clip(false, Quality::high);
    clip.start = 2.2;
    const auto arguments = clip_render_arguments(clip);
    // The silence is a second input, hence the map "1:a:0" in place of a source stream. The join
    // maps an audio stream from its list, so a silent source still has to yield a clip with sound.
    const std::vector<std::string> head{"-hide_banner", "-loglevel", "error", "-nostdin", "-n", "-ss", "2.2", "-i",
                                        "file:/films/Game 1/Wide - Clip 001.mp4", "-f", "lavfi", "-i",
                                        "anullsrc=channel_layout=stereo:sample_rate=48000", "-map", "0:0", "-map",
                                        "1:a:0"};
    // Without this check, a shorter argument list would send the iterator range below past its
    // end.
    ASSERT_GT(arguments.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + head.size()), head);
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "20"), arguments.end());
}

TEST(JoinAndDecodeCheckArguments, AreFixed) {
    // Video is copied because the clips are already encoded, and the PCM sound is encoded to AAC
    // here. The list name is relative, so the command has to run in the folder that holds
    // concat.txt.
    const std::vector<std::string> join{"-hide_banner", "-loglevel", "error", "-nostdin", "-n", "-f", "concat", "-safe",
                                        "1", "-i", "file:concat.txt", "-map", "0:v:0", "-map", "0:a:0", "-c:v", "copy",
                                        "-c:a", "aac", "-b:a", "128k", "-map_metadata", "-1", "-map_chapters", "-1",
                                        "-movflags", "+faststart", "file:/w/complete.mp4"};
    EXPECT_EQ(join_arguments(Quality::standard, "/w/complete.mp4"), join);
    // Element 20 is the value after "-b:a", counting from zero in the list above.
    EXPECT_EQ(join_arguments(Quality::high, "/w/complete.mp4")[20], "192k");
    // "-xerror" turns a decoding error into a failed exit, and the null output discards the
    // frames, so the exit status is the answer.
    const std::vector<std::string> decode{"-hide_banner", "-loglevel", "error", "-xerror", "-nostdin", "-i",
                                          "file:/w/complete.mp4", "-map", "0:v:0", "-map", "0:a:0", "-f", "null", "-"};
    EXPECT_EQ(decode_check_arguments("/w/complete.mp4"), decode);
}

}  // namespace
}  // namespace velic
