/*
 * Starts real shell scripts through run_video_tool and checks what comes back: standard output on
 * success, or one exact error sentence for a failed, cancelled, overdue or unstartable run. Most
 * tests write a script into a ScriptFolder, wrap its path with command_for and pass a CancelToken
 * and a time limit. The scripts leave traces on disk, such as a marker or a pid file, which show
 * from outside whether a process ran or still lives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ffmpeg.h"
#include "highlight_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScriptFolder {
public:
    ScriptFolder() {
        // mkdtemp replaces the six X characters inside this string, so it must be writable, and
        // the X's must come last.
        std::string pattern = (fs::temp_directory_path() / "velic-runner-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScriptFolder() {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A small shell script that ends in exec, so killing it leaves no grandchild.
    fs::path script(const std::string& name, const std::string& body) {
        const fs::path path = m_path / name;
        // The temporary stream closes at the end of this statement. Linux refuses to execute a
        // file that is still open for writing. Reusing a name overwrites the earlier script.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

platform::ProcessOptions command_for(const fs::path& program, std::vector<std::string> arguments = {}) {
    platform::ProcessOptions options = hidden_command(program);
    options.arguments = std::move(arguments);
    return options;
}

// Ends in a space because the tool's error text follows directly. A tool that prints nothing, as
// in the "exit 3" case, still gives this text with the space.
const std::string failure_prefix = "Video processing failed. Check the source and your FFmpeg installation. ";

TEST(VideoToolRunner, AnswersStandardOutputOfASuccessfulRun) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    const auto tool = folder.script("tool", "printf 'report\\n'; printf 'noise' >&2; exec true");
    auto output = run_video_tool(command_for(tool), cancel, 60s);
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(*output, "report\n");
}

TEST(VideoToolRunner, FailureCarriesTheFirst500CharactersOfStandardError) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    struct Case {
        std::string body;
        std::string expected_detail;
    };
    const std::vector<Case> cases{
        // 2,000 characters: the first 500 are kept.
        {"i=0; while [ $i -lt 200 ]; do printf 'abcdefghi\\n' >&2; i=$((i+1)); done; exit 1",
         [] {
             std::string text;
             // 50 lines of 10 characters make exactly 500, so the cut falls just after a newline,
             // and that newline must stay.
             for (int i = 0; i < 50; ++i) text += "abcdefghi\n";
             return text;
         }()},
        {"exit 3", ""},
        // Invalid UTF-8 shows as U+FFFD, one character each.
        {"printf 'bad \\377\\376 end' >&2; exit 1", "bad \xEF\xBF\xBD\xEF\xBF\xBD end"},
        // Multibyte characters count as one each.
        {"i=0; while [ $i -lt 600 ]; do printf '\\303\\251' >&2; i=$((i+1)); done; exit 1",
         [] {
             std::string text;
             // The script prints 600 two-byte characters. Keeping 500 of them means 1,000 bytes,
             // while a cut by bytes would keep only 250.
             for (int i = 0; i < 500; ++i) text += "\xC3\xA9";
             return text;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto tool = folder.script("tool", c.body);
        auto output = run_video_tool(command_for(tool), cancel, 60s);
        ASSERT_FALSE(output.ok());
        EXPECT_EQ(output.error(), failure_prefix + c.expected_detail);
    }
}

TEST(VideoToolRunner, AProcessThatPrintsMuchNeverStallsOnAFullPipe) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    // Both streams far exceed a pipe's buffer. Reading standard output to its end first would
    // hang, because the tool keeps it open while blocked on standard error.
    const auto tool = folder.script("tool", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2; exec true");
    auto output = run_video_tool(command_for(tool), cancel, 60s);
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(output->size(), 3000000u);
}

TEST(VideoToolRunner, CancelBeforeTheStartRunsNothing) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    cancel.cancel();
    // Only the script creates this file, so its absence shows that the tool never started.
    const auto marker = folder.path() / "ran";
    const auto tool = folder.script("tool", "touch '" + marker.string() + "'");
    auto output = run_video_tool(command_for(tool), cancel, 60s);
    EXPECT_EQ(output.error(), export_cancelled_sentence);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(VideoToolRunner, CancelWhileRunningTerminatesTheProcessPromptly) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    const auto pid_file = folder.path() / "pid";
    // $$ is the shell's pid and exec keeps it, so the file names the sleep process itself.
    const auto tool = folder.script("tool", "echo $$ > '" + pid_file.string() + "'; exec sleep 30");
    // The shell creates the pid file before echo fills it, hence the wait for a size above zero.
    // The extra 50 ms lets the shell reach its exec.
    std::thread canceller([&] {
        while (!fs::exists(pid_file) || fs::file_size(pid_file) == 0) std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(50ms);
        cancel.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    auto output = run_video_tool(command_for(tool), cancel, 60s);
    const auto took = std::chrono::steady_clock::now() - started;
    canceller.join();
    EXPECT_EQ(output.error(), export_cancelled_sentence);
    EXPECT_LT(took, 2s);
    std::ifstream in(pid_file);
    pid_t pid = 0;
    in >> pid;
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only tests whether the pid exists. An exited child that nobody
    // waited for would still count as existing, so this also checks that it was reaped.
    EXPECT_NE(::kill(pid, 0), 0) << "the tool still runs";
}

TEST(VideoToolRunner, ARunPastItsTimeLimitIsTerminated) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    const auto tool = folder.script("tool", "exec sleep 30");
    const auto started = std::chrono::steady_clock::now();
    auto output = run_video_tool(command_for(tool), cancel, 300ms);
    EXPECT_EQ(output.error(), "Video tool timed out. Check the source and try again.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(VideoToolRunner, EachRoundLooksAtTheTimeBeforeTheExitState) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    // This tool would succeed by itself, so only the order of the checks can turn the run into a
    // timeout.
    const auto tool = folder.script("tool", "exec true");
    // The limit has passed at the first look, before the tool's exit is ever asked for.
    auto output = run_video_tool(command_for(tool), cancel, 0ns);
    EXPECT_EQ(output.error(), "Video tool timed out. Check the source and try again.");
}

TEST(VideoToolRunner, AMissingExecutableGivesTheSystemsReason) {
    platform::CancelToken cancel;
    auto output = run_video_tool(command_for("/nonexistent/ffmpeg"), cancel, 60s);
    EXPECT_EQ(output.error(), "Could not start the configured video tool: No such file or directory (os error 2)");
}

TEST(VideoToolRunner, RunsInTheCommandsWorkingFolder) {
    ScriptFolder folder;
    platform::CancelToken cancel;
    const auto tool = folder.script("tool", "exec pwd");
    auto command = command_for(tool);
    command.working_directory = folder.path();
    auto output = run_video_tool(command, cancel, 60s);
    ASSERT_TRUE(output.ok());
    EXPECT_EQ(*output, folder.path().string() + "\n");
}

}  // namespace
}  // namespace velic
