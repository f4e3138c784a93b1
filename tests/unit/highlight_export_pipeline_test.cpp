// The highlight pipeline with stand-in FFmpeg and ffprobe scripts: the source probes run a
// few at once, yet the answer, the progress messages and the sentence chosen are those of
// probing clip by clip; a file is probed once however many clips cut from it; a cancel during
// the probes stops them promptly. Real renders are in the ffmpeg suite.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "ffmpeg_test_support.h"
#include "highlight_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScratchFolder;
using testing_support::write_file;
using testing_support::write_script;

// The lock lets one thread send while another reads the recorded messages, and it keeps the order
// in which sends arrived.
class RecordingChannel : public ProgressChannel {
public:
    void send(const json& message) override {
        std::lock_guard guard(m_mutex);
        m_messages.push_back(message);
    }
    // Returns a copy made under the lock, so a caller can compare it while later sends go on.
    std::vector<json> messages() {
        std::lock_guard guard(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::vector<json> m_messages;
};

// The stand-in ffprobe logs the file it is asked about and then runs that file as a shell
// snippet, so every "video" says itself how long ffprobe takes and what it answers. The
// stand-in FFmpeg writes such a snippet as each output: an intermediate as long as its "-t",
// a joined file 10 s per line of concat.txt; the decode check (output "-") succeeds.
constexpr const char* fake_ffprobe = R"(for last; do :; done
file="${last#file:}"
echo "$file" >> "$PROBE_LOG"
. "$file"
)";
// The first loop leaves the output path in "last", because the output is the final argument. "-"
// leaves before anything is written. Otherwise the outer printf writes a shell snippet that prints
// a probe report when the ffprobe script runs it, which is why its inner percent sign is doubled.
// An intermediate reports PCM sound and the value after "-t"; a join reports AAC and, for five
// list lines, 5 * 10 = 50 s. The 1280x720 size is the standard frame for the 1920x1080 sources.
constexpr const char* fake_ffmpeg = R"(for last; do :; done
[ "$last" = "-" ] && exit 0
seconds=""; previous=""
for argument; do [ "$previous" = "-t" ] && seconds="$argument"; previous="$argument"; done
audio=pcm_s16le
case " $* " in *" concat "*) seconds=$(( $(wc -l < concat.txt) * 10 )); audio=aac;; esac
printf "printf '%%s' '{\"streams\":[{\"index\":0,\"codec_type\":\"video\",\"codec_name\":\"h264\",\"width\":1280,\"height\":720},{\"index\":1,\"codec_type\":\"audio\",\"codec_name\":\"%s\"}],\"format\":{\"duration\":\"%s\"}}'\n" "$audio" "$seconds" > "${last#file:}"
)";

// Each such source claims 10 s, and the joined length in the FFmpeg script counts on that figure.
// Change one and the other has to follow.
std::string source_answering(double delay) {
    return "sleep " + std::to_string(delay) +
           "\nprintf '%s' '{\"streams\":[{\"index\":0,\"codec_type\":\"video\",\"codec_name\":\"h264\",\"width\":1920,"
           "\"height\":1080},{\"index\":1,\"codec_type\":\"audio\",\"codec_name\":\"aac\"}],\"format\":{\"duration\":"
           "\"10\"}}'\n";
}
// The reason goes to stderr through echo, which adds the newline seen at the end of the expected
// sentences. It is placed between single quotes in the script, so it must not contain one itself.
std::string source_failing(double delay, const std::string& why) {
    return "sleep " + std::to_string(delay) + "\necho '" + why + "' >&2\nexit 1\n";
}

// Members are built in the order they are declared, so root must stay first: the folders and paths
// below it are derived from it. The environment variable comes last because it needs the finished
// log path, and the script reads it to know where to log.
struct Pipeline {
    ScratchFolder root;
    fs::path game = root.make_folder("Game");
    fs::path exports = root.make_folder("Exports");
    fs::path ffmpeg = root.path() / "tools" / "ffmpeg";
    fs::path probe_log = root.path() / "probes.log";
    testing_support::ScopedEnv log_variable{"PROBE_LOG", probe_log.string()};

    // The tests pass just the FFmpeg path to the export, so the ffprobe script is put beside it in
    // the same folder.
    Pipeline() {
        write_script(ffmpeg, fake_ffmpeg);
        write_script(root.path() / "tools" / "ffprobe", fake_ffprobe);
    }

    // Clips get their list position as index and leave their start and end at the defaults. Names
    // are joined to the game folder as given, so "./wide.mp4" or a link name reaches the export
    // unresolved.
    HighlightExportArgs args(const std::vector<std::string>& sources) const {
        HighlightExportArgs args;
        args.quality = Quality::standard;
        args.playlist_id = "playlist";
        args.name = "Highlights";
        args.job_id = "job";
        args.output_path = (exports / "Highlights.mp4").string();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            HighlightEntry entry;
            entry.index = i;
            entry.game_path = game.string();
            entry.clip_id = "clip-" + std::to_string(i);
            entry.source_path = (game / sources[i]).string();
            entry.angle = "Wide";
            args.entries.push_back(entry);
        }
        return args;
    }

    // Gives the bare file names in the order the probes were logged. Before the first probe there
    // is no log; the stream then fails to open and the list is empty, which lets a caller poll
    // this from the beginning.
    std::vector<std::string> probed() const {
        std::vector<std::string> lines;
        std::ifstream in(probe_log);
        for (std::string line; std::getline(in, line);) lines.push_back(fs::path(line).filename().string());
        return lines;
    }
};

json message(const char* phase, std::size_t completed, std::size_t total) {
    return json{{"phase", phase}, {"completed", completed}, {"total", total}};
}

// A clip is announced with the number of clips before it, so reaching the second of four clips
// gives 0/4 and 1/4. The count never arrives at the total in this phase.
std::vector<json> preparing_messages(std::size_t reached, std::size_t total) {
    std::vector<json> messages;
    for (std::size_t i = 0; i < reached; ++i) messages.push_back(message("preparing", i, total));
    return messages;
}

// Rendering reports before and after each clip, so inner counts appear twice. For two clips the
// messages are preparing 0 and 1, rendering 0, 1, 1 and 2, then combining 2 and finishing 2.
std::vector<json> successful_messages(std::size_t total) {
    std::vector<json> messages = preparing_messages(total, total);
    for (std::size_t k = 0; k < total; ++k) {
        messages.push_back(message("rendering", k, total));
        messages.push_back(message("rendering", k + 1, total));
    }
    messages.push_back(message("combining", total, total));
    messages.push_back(message("finishing", total, total));
    return messages;
}

TEST(HighlightPipeline, ProbingAFewAtOnceKeepsTheAnswerMessagesAndSentenceOfClipOrder) {
    const std::string failed = "Video processing failed. Check the source and your FFmpeg installation. ";
    struct Case {
        const char* name;
        std::vector<std::string> snippets;      // one source file per clip, in clip order
        int bad_reference = -1;                 // clip whose saved reference is broken
        std::optional<double> end_of;           // endSeconds of clip 0
        std::optional<std::string> sentence;    // nullopt: the export succeeds
        std::size_t preparing_reached = 0;      // "preparing" messages before a failure
    };
    // The delays make probes finish out of clip order, so an export that reported the first
    // failure to arrive would choose the wrong sentence. In the failing rows the last number
    // equals the clip number in the sentence, since clips after the failing one are not announced.
    // The boundary row ends clip 1 at 12 s in a 10 s source, which can be known only once its slow
    // probe has answered, long after clip 2 has failed.
    const std::vector<Case> cases = {
        {"later clips answer first", {source_answering(0.4), source_answering(0), source_answering(0.2),
                                      source_answering(0.1), source_answering(0.3)}, -1, std::nullopt, std::nullopt, 0},
        {"a slow failure beats a fast later one", {source_answering(0), source_failing(0.5, "slow"),
                                                   source_answering(0), source_failing(0, "fast")},
         -1, std::nullopt, "Clip 2: " + failed + "slow\n", 2},
        {"a slow probe failure beats a later broken reference", {source_failing(0.4, "first"), source_answering(0),
                                                                 source_answering(0)},
         2, std::nullopt, "Clip 1: " + failed + "first\n", 1},
        {"a broken reference after good clips", {source_answering(0.2), source_answering(0), source_answering(0)},
         2, std::nullopt, "Clip 3 has an invalid saved reference.", 3},
        {"bad boundaries of a slow clip beat a fast failure", {source_answering(0.4), source_failing(0, "fast")},
         -1, 12.0, "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film.", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh set of folders for each case keeps leftovers of one export out of the checks of
        // the next.
        Pipeline pipeline;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < test.snippets.size(); ++i) {
            names.push_back("clip-" + std::to_string(i) + ".mp4");
            write_file(pipeline.game / names.back(), test.snippets[i]);
        }
        auto args = pipeline.args(names);
        // The entry's index no longer matches its place in the list, while its source file stays
        // good, so the fault lies in the reference alone.
        if (test.bad_reference >= 0) args.entries[test.bad_reference].index = 99;
        args.entries[0].end_seconds = test.end_of;
        auto channel = std::make_shared<RecordingChannel>();
        const auto result = run_highlight_export(pipeline.ffmpeg, args, platform::CancelToken{}, channel);
        const std::size_t count = names.size();
        if (test.sentence) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *test.sentence);
            EXPECT_EQ(channel->messages(), preparing_messages(test.preparing_reached, count));
            EXPECT_FALSE(fs::exists(args.output_path));
        } else {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(result->clip_count, count);
            EXPECT_EQ(result->duration_seconds, 10.0 * count);
            EXPECT_EQ(channel->messages(), successful_messages(count));
            EXPECT_TRUE(fs::exists(args.output_path));
        }
        // The working folder must be gone after success and failure alike. rfind with position 0
        // returns 0 just when the name starts with the prefix.
        for (const auto& entry : fs::directory_iterator(pipeline.exports))
            EXPECT_NE(entry.path().filename().string().rfind(".velic-highlight-", 0), 0u) << entry.path();
    }
}

TEST(HighlightPipeline, EachSourceFileIsProbedOnceHoweverManyClipsCutFromIt) {
    Pipeline pipeline;
    write_file(pipeline.game / "wide.mp4", source_answering(0.1));
    write_file(pipeline.game / "tight.mp4", source_answering(0));
    fs::create_symlink(pipeline.game / "wide.mp4", pipeline.game / "link to wide.mp4");
    // Five clips name two real files: the first, third and fourth all lead to wide.mp4, through a
    // plain name, a "./" path and a symbolic link.
    auto args = pipeline.args({"wide.mp4", "tight.mp4", "./wide.mp4", "link to wide.mp4", "tight.mp4"});
    auto channel = std::make_shared<RecordingChannel>();
    const auto result = run_highlight_export(pipeline.ffmpeg, args, platform::CancelToken{}, channel);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(channel->messages(), successful_messages(5));

    std::map<std::string, int> probes;
    for (const auto& name : pipeline.probed()) ++probes[name];
    EXPECT_EQ(probes["wide.mp4"], 1);
    EXPECT_EQ(probes["tight.mp4"], 1);
    EXPECT_EQ(probes.count("link to wide.mp4"), 0u) << "sources are probed under their canonical path";
    // The log also holds the checks of produced files, so five rendered clips and the joined video
    // add one probe each to the two for the sources.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(probes[clip_file_name(k)], 1) << k;
    EXPECT_EQ(probes["complete.mp4"], 1);
}

TEST(HighlightPipeline, ACancelDuringTheProbesStopsThemPromptly) {
    Pipeline pipeline;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("slow-" + std::to_string(i) + ".mp4");
        // exec makes the sleep take over the script's own process, so stopping that process ends
        // the wait and leaves no sleeping child behind.
        write_file(pipeline.game / names.back(), "exec sleep 30\n");
    }
    auto channel = std::make_shared<RecordingChannel>();
    platform::CancelToken cancel;
    // Waiting for four log lines makes sure that the cancel arrives while probes are running, not
    // before they start.
    std::thread canceller([&] {
        while (pipeline.probed().size() < 4) std::this_thread::sleep_for(5ms);
        cancel.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = run_highlight_export(pipeline.ffmpeg, pipeline.args(names), cancel, channel);
    const auto took = std::chrono::steady_clock::now() - started;
    // The thread is joined before the first ASSERT, because a failed ASSERT returns from the test
    // and destroying a joinable thread ends the program.
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Clip 1: Export cancelled. No completed video was published.");
    // The bound lies far below the 30 s sleep, so it can be met only if the running probes are cut
    // short.
    EXPECT_LT(took, 5s);
    EXPECT_EQ(channel->messages(), preparing_messages(1, 6));
    EXPECT_EQ(pipeline.probed().size(), 4u) << "at most four probes at once, none started after the cancel";
}

}  // namespace
}  // namespace velic
