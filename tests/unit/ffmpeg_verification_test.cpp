// verify_ffmpeg against small fake FFmpeg and ffprobe scripts written at test time.

#include <gtest/gtest.h>

#include "ffmpeg.h"
#include "ffmpeg_test_support.h"

namespace velic {
namespace {

using namespace testing_support;

// Runs verify_ffmpeg on fake ffmpeg and ffprobe scripts and checks which sentence it gives for the
// first thing wrong. Most cases go through the fixture's verify helper, which writes a configured
// fake into a scratch folder and turns the result into a string. The tests vary the path itself,
// the version output, the companion ffprobe and the capability listings. The expected sentences
// depend on the order of the probe table, so reordering its rows changes results here.
constexpr const char* missing =
    "The FFmpeg executable is missing or unavailable. Choose FFmpeg again in Settings → Export.";
constexpr const char* not_verified =
    "This file could not be verified as FFmpeg. Choose a working FFmpeg executable and try again.";
constexpr const char* incomplete =
    "This FFmpeg copy is incomplete: ffprobe must be beside ffmpeg. Choose the recommended Release Essentials build in "
    "Settings > Export.";
// Meant for an ffprobe that exists and exits normally but prints no acceptable version line. An
// absent one gives the "incomplete" sentence, and one that exits with an error gives the general
// "not verified" one.
constexpr const char* ffprobe_not_verified =
    "The companion ffprobe could not be verified. Choose the recommended complete build.";

// Gives each test a scratch folder and, through the base class, a final check that no verification
// folder was left in the private TMPDIR. Tests that verify several fakes pass a folder name per
// case, so files such as an ffprobe from an earlier case cannot affect a later one.
class VerifyFfmpeg : public FfmpegScratchTest {
protected:
    // The first failure's sentence, or "" when verified.
    std::string verify(const FakeFfmpeg& fake, const std::string& folder = "bin") {
        const fs::path ffmpeg = fake.write(m_scratch.make_folder(folder));
        const Status result = verify_ffmpeg(ffmpeg);
        return result ? "" : result.error();
    }
};

TEST(FfmpegCapabilityProbes, ListTheSevenRowsInOrder) {
    std::vector<std::string> flags;
    for (const auto& probe : ffmpeg_capability_probes()) flags.emplace_back(probe.flag);
    // The order matters beyond this test: when several rows lack names, the earliest row is the
    // one reported.
    EXPECT_EQ(flags, (std::vector<std::string>{"-encoders", "-decoders", "-filters", "-devices", "-demuxers", "-muxers",
                                               "-pix_fmts"}));
    // Index 2 is the -filters row. The oversized listing test at the end relies on the same
    // position.
    const auto& filters = ffmpeg_capability_probes()[2].names;
    EXPECT_EQ(std::vector<std::string_view>(filters.begin(), filters.end()),
              (std::vector<std::string_view>{"trim", "scale", "setsar", "pad", "fps", "tpad", "atrim", "aresample",
                                             "apad", "anullsrc"}));
}

TEST_F(VerifyFfmpeg, ACompleteFakeBuildIsVerified) { EXPECT_EQ(verify(FakeFfmpeg{}), ""); }

TEST_F(VerifyFfmpeg, RefusesPathsThatAreNotAnExecutableFile) {
    const fs::path folder = m_scratch.make_folder("bin");
    FakeFfmpeg{}.write(folder);
    // A valid script without execute permission. It exists as a regular file, so it gets the "not
    // verified" sentence where the other cases get "missing".
    const fs::path plain = folder / "plain";
    write_file(plain, "#!/bin/sh\necho 'ffmpeg version 6'\n");
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);  // a bare name must not find the file in the working folder

    // "ffmpeg" and "./ffmpeg" do exist in the working folder, yet relative paths are refused. The
    // folder and /dev/null exist but are not regular files. The length 9 keeps the NUL and the "x"
    // after "/ffmpeg"; cut off at the NUL, as a C string would be, the path would name the working
    // fake.
    const std::vector<std::pair<fs::path, const char*>> cases = {
        {"ffmpeg", missing},
        {"./ffmpeg", missing},
        {folder / "no-such-ffmpeg", missing},
        {folder, missing},
        {"/dev/null", missing},
        {fs::path(folder.string() + std::string("/ffmpeg\0x", 9)), missing},
        {plain, not_verified},
    };
    for (const auto& [path, sentence] : cases) {
        SCOPED_TRACE(path.string());
        const Status result = verify_ffmpeg(path);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), sentence);
    }
    fs::current_path(previous);
}

TEST_F(VerifyFfmpeg, ReadsTheVersionLines) {
    struct Case {
        const char* name;
        std::string ffmpeg_version;
        std::string ffprobe_version;
        std::string expected;
    };
    const std::string probe_ok = "ffprobe version 6.1\n";
    // An empty expected string means verified. The ffmpeg line may be indented and may follow
    // other lines, while an indented ffprobe line is refused. Both need something other than
    // blanks after "version", and U+3000 counts as a blank. Bytes that are not UTF-8, here even
    // within the version, do not spoil an otherwise good line.
    const std::vector<Case> cases = {
        {"version line indented by blanks", "   \tffmpeg version 6.1 Copyright\n", probe_ok, ""},
        {"version line after other lines", "banner\n\nffmpeg version n7\n", probe_ok, ""},
        {"version line with carriage returns", "ffmpeg version 6.1\r\nbuilt\r\n", "ffprobe version 6.1\r\n", ""},
        {"nothing after the words", "ffmpeg version \n", probe_ok, not_verified},
        {"only blanks after the words", "ffmpeg version  \u3000 \n", probe_ok, not_verified},
        {"another program", "Usage: tool [options]\n", probe_ok, not_verified},
        {"different case", "FFmpeg version 6.1\n", probe_ok, not_verified},
        {"invalid bytes around it", "\xFF\xFE\nffmpeg version \xC3\x28x\n", probe_ok, ""},
        {"ffprobe line indented", "ffmpeg version 6.1\n", "  ffprobe version 6.1\n", ffprobe_not_verified},
        {"ffprobe line without a version", "ffmpeg version 6.1\n", "ffprobe version \t \n", ffprobe_not_verified},
        {"ffprobe prints something else", "ffmpeg version 6.1\n", "ffmpeg version 6.1\n", ffprobe_not_verified},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        FakeFfmpeg fake;
        fake.version_output = cases[i].ffmpeg_version;
        fake.ffprobe_version_output = cases[i].ffprobe_version;
        EXPECT_EQ(verify(fake, "case-" + std::to_string(i)), cases[i].expected);
    }
}

TEST_F(VerifyFfmpeg, NeedsAWorkingFfprobeInTheSameFolder) {
    FakeFfmpeg without;
    without.with_ffprobe = false;
    // An ffprobe elsewhere (here: on the search path) does not count.
    FakeFfmpeg{}.write(m_scratch.make_folder("elsewhere"));
    ScopedEnv path("PATH", (m_scratch.path() / "elsewhere").string() + ":/usr/bin:/bin");
    // The fake in "elsewhere" is complete and first on PATH, so a lookup by name would have found
    // its ffprobe and verified this build.
    EXPECT_EQ(verify(without, "no-probe"), incomplete);

    FakeFfmpeg failing;
    // The extra line runs before the version is printed, so this ffprobe exits with 1 and no
    // output.
    failing.ffprobe_extra = "exit 1";
    EXPECT_EQ(verify(failing, "failing-probe"), not_verified);

    FakeFfmpeg hanging_output;
    // 70000 bytes are more than a verification run accepts, so the run itself fails and its own
    // sentence is returned, although the version line would follow.
    hanging_output.ffprobe_extra = "head -c 70000 /dev/zero";
    EXPECT_EQ(verify(hanging_output, "loud-probe"),
              "FFmpeg verification did not finish normally. Choose a working FFmpeg executable and try again.");
}

TEST_F(VerifyFfmpeg, ReportsTheFirstRowWithMissingNamesInTableOrder) {
    struct Case {
        const char* name;
        std::set<std::string> omitted;
        std::string expected;
    };
    // Builds the full expected sentence, so each case states just the flag and the missing names.
    auto missing_row = [](const std::string& flag, const std::string& names) {
        return "This FFmpeg build cannot export highlight video. Missing " + flag + ": " + names +
               ". Choose the recommended Release Essentials build in Settings > Export.";
    };
    // Names follow the table, not the set: {"apad", "tpad"} is reported as "tpad, apad" because
    // tpad comes first in the -filters row. One row is reported at a time: with libx264 and trim
    // both gone, -encoders comes before -filters and trim is not mentioned. In the last case
    // -demuxers precedes -muxers, and matroska is the one omitted name it needs.
    const std::vector<Case> cases = {
        {"two filters", {"apad", "tpad"}, missing_row("-filters", "tpad, apad")},
        {"encoder and filter: only the first row", {"libx264", "trim"}, missing_row("-encoders", "libx264")},
        {"aac misses from two rows", {"aac"}, missing_row("-encoders", "aac")},
        {"device", {"lavfi"}, missing_row("-devices", "lavfi")},
        {"pixel format", {"yuv420p"}, missing_row("-pix_fmts", "yuv420p")},
        {"all muxers", {"mp4", "matroska", "null"}, missing_row("-demuxers", "matroska")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        FakeFfmpeg fake;
        // Omitted names disappear from every generated listing, which is how leaving out aac
        // affects two rows at once.
        fake.omitted_names = cases[i].omitted;
        EXPECT_EQ(verify(fake, "case-" + std::to_string(i)), cases[i].expected);
    }
}

TEST_F(VerifyFfmpeg, TakesNamesOnlyFromTheSecondColumn) {
    struct Case {
        const char* name;
        std::string muxers;
        std::string expected;
    };
    const std::string missing_matroska =
        "This FFmpeg build cannot export highlight video. Missing -muxers: matroska. Choose the recommended Release "
        "Essentials build in Settings > Export.";
    // The second column is split at commas and each part must match exactly, so "webm,matroska"
    // counts but "matroska2" and "Matroska" do not. Each refused listing still offers mp4 and
    // null, leaving matroska as the one missing name. In the last case a no-break space precedes
    // the first column and an em space separates the two, so Unicode blanks have to work as
    // separators.
    const std::vector<Case> cases = {
        {"comma-separated names", " E mp4 MP4\n E matroska,webm Matroska\n E null raw null\n", ""},
        {"crlf listing", " E mp4 MP4\r\n E webm,matroska Matroska\r\n E null raw\r\n", ""},
        {"name only in the description", " E mp4 MP4\n E mkv matroska\n E null raw\n", missing_matroska},
        {"name alone on a line", " E mp4 MP4\nmatroska\n E null raw\n", missing_matroska},
        {"case matters", " E mp4 MP4\n E Matroska x\n E null raw\n", missing_matroska},
        {"no partial names", " E mp4 MP4\n E matroska2 x\n E null raw\n", missing_matroska},
        {"tab-separated columns", " E\tmp4\n\u00A0E\u2003matroska\n E null\n", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        FakeFfmpeg fake;
        // The text replaces the generated -muxers listing completely; the other rows stay complete
        // and cannot cause the failure.
        fake.listings["-muxers"] = cases[i].muxers;
        EXPECT_EQ(verify(fake, "case-" + std::to_string(i)), cases[i].expected);
    }
}

TEST_F(VerifyFfmpeg, ARunnerFailureDuringAListingIsPassedOn) {
    FakeFfmpeg huge;
    // Starts from a complete listing, so every filter name is present and the added 70000
    // characters are the only problem. The expected sentence is the one for a run that did not
    // finish, not one about missing filters.
    std::string filters = huge.generated_listing(ffmpeg_capability_probes()[2]);
    huge.listings["-filters"] = filters + std::string(70000, 'x') + "\n";
    EXPECT_EQ(verify(huge, "huge"),
              "FFmpeg verification did not finish normally. Choose a working FFmpeg executable and try again.");
}

}  // namespace
}  // namespace velic
