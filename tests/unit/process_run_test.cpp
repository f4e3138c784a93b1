// platform::run against small real programs: outcomes, caps, the time limit, cancelling and
// what the child inherits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/process.h"

namespace velic::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The script goes to sh as one argument after -c, so redirections, pipes and $$ work in it.
// Everything else keeps its default, and a caller may change the returned options before running
// them.
ProcessOptions shell(const std::string& script) {
    ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

// Turns the outcome into text so that a table row can hold it as a plain string: a child ended by
// signal 15 gives "signal 15". std::visit needs an overload for each alternative, so an
// alternative added to RunOutcome without one here stops the build.
std::string describe(const RunOutcome& outcome) {
    struct {
        std::string operator()(const Finished& finished) { return "finished " + std::to_string(finished.exit_code); }
        std::string operator()(const KilledBySignal& killed) { return "signal " + std::to_string(killed.signal); }
        std::string operator()(const Cancelled&) { return "cancelled"; }
        std::string operator()(const TimedOut&) { return "timed out"; }
        std::string operator()(const FailedToStart& failed) { return "failed to start " + std::to_string(failed.error_number); }
    } visitor;
    return std::visit(visitor, outcome);
}

TEST(ProcessRun, OutcomesAndCapturedOutputAsATable) {
    struct Case {
        const char* name;
        std::string script;
        std::size_t cap;
        std::string outcome;
        std::string out;
        bool out_truncated;
        std::string err;
    };
    // The two cap rows fix the boundary: ten bytes under a cap of 10 are kept whole and not marked
    // truncated, while 3000000 bytes keep the first ten and are marked. That second row still
    // finishes with 0, so reaching the cap must not end the child. In the last row cat returns at
    // once only because its input is at its end.
    const std::vector<Case> cases{
        {"success", "printf out; printf err >&2", 100, "finished 0", "out", false, "err"},
        {"an exit code", "printf partial; exit 3", 100, "finished 3", "partial", false, ""},
        {"exit code 255", "exit 255", 100, "finished 255", "", false, ""},
        {"a signal", "kill -TERM $$", 100, "signal 15", "", false, ""},
        {"output beyond the cap", "head -c 3000000 /dev/zero | tr '\\0' a", 10, "finished 0", "aaaaaaaaaa", true, ""},
        {"exactly the cap", "printf 0123456789", 10, "finished 0", "0123456789", false, ""},
        {"standard input is the null device", "cat; readlink /proc/$$/fd/0 >&2", 100, "finished 0", "", false,
         "/dev/null\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunLimits limits;
        limits.stdout_cap = c.cap;
        limits.stderr_cap = c.cap;
        // Bounds a hanging row: its outcome would then read "timed out" and not match.
        limits.time_limit = 20s;
        const RunResult result = run(shell(c.script), limits);
        EXPECT_EQ(describe(result.outcome), c.outcome);
        EXPECT_EQ(result.standard_output.bytes, c.out);
        EXPECT_EQ(result.standard_output.truncated, c.out_truncated);
        EXPECT_EQ(result.standard_error.bytes, c.err);
        // Only exit code 0 counts as success; exit 3 and signal 15 both give false.
        EXPECT_EQ(result.succeeded(), c.outcome == "finished 0");
    }
}

TEST(ProcessRun, EveryChunkReachesTheCallbackWhateverTheCap) {
    RunLimits limits;
    limits.stdout_cap = 0;
    limits.stderr_cap = 0;
    // Atomic, so the sums hold even if chunks of the two streams arrive on different threads.
    std::atomic<std::size_t> out{0}, err{0};
    limits.on_output = [&](OutputStream stream, std::string_view chunk) {
        (stream == OutputStream::standard_output ? out : err) += chunk.size();
    };
    // All of standard output is written before standard error, and both amounts are far more than
    // a pipe holds. The run must therefore keep draining each stream although it stores nothing,
    // or head would block and the child would never finish.
    const RunResult result = run(shell("head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2"), limits);
    EXPECT_TRUE(result.succeeded()) << describe(result.outcome);
    EXPECT_EQ(out.load(), 3000000u);
    EXPECT_EQ(err.load(), 2000000u);
    // With a cap of 0 nothing is stored, and the first byte already makes the stream truncated.
    EXPECT_TRUE(result.standard_output.bytes.empty());
    EXPECT_TRUE(result.standard_output.truncated);
    EXPECT_TRUE(result.standard_error.truncated);
}

TEST(ProcessRun, ATimeLimitKillsTheChildPromptly) {
    RunLimits limits;
    limits.time_limit = 200ms;
    const auto start = std::chrono::steady_clock::now();
    // exec replaces the shell with sleep, so the process that gets killed is the sleeping one and
    // no grandchild is left holding the output pipes.
    const RunResult result = run(shell("exec sleep 30"), limits);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(describe(result.outcome), "timed out");
    // The lower bound shows that the limit was waited for, the upper one that the run did not sit
    // out the 30 seconds.
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 2s);
}

TEST(ProcessRun, ACancelStopsAChildThatKeepsWritingOutput) {
    RunLimits limits;
    limits.stdout_cap = 4096;
    std::atomic<bool> writing{false};
    limits.on_output = [&](OutputStream, std::string_view) { writing = true; };
    // A plain variable written by the canceller thread. It may be read here only after join, which
    // orders the write before the read.
    std::chrono::steady_clock::time_point cancelled_at;
    std::thread canceller([&] {
        while (!writing) std::this_thread::sleep_for(1ms);
        // Lets output keep flowing for a while, so the cancel arrives in the middle of a busy
        // stream and not at its first chunk.
        std::this_thread::sleep_for(100ms);
        cancelled_at = std::chrono::steady_clock::now();
        limits.cancel.cancel();
    });
    const RunResult result = run(shell("exec yes velic"), limits);
    // Taken before join, so the time spent waiting for the canceller does not count.
    const auto answered_at = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_EQ(describe(result.outcome), "cancelled");
    EXPECT_LT(answered_at - cancelled_at, 500ms);
    // What was captured before the cancel is still returned, filled exactly to the cap.
    EXPECT_EQ(result.standard_output.bytes.size(), 4096u);
    EXPECT_TRUE(result.standard_output.truncated);
}

TEST(ProcessRun, ACancelledTokenStartsNothingAndAStopRequestEndsTheRun) {
    const fs::path marker = fs::temp_directory_path() / ("velic-run-marker-" + std::to_string(::getpid()));
    RunLimits cancelled;
    // Cancelled before the run begins. The script would create the marker file, so its absence
    // shows that no child ran.
    cancelled.cancel.cancel();
    EXPECT_EQ(describe(run(shell("touch '" + marker.string() + "'"), cancelled).outcome), "cancelled");
    EXPECT_FALSE(fs::exists(marker));

    RunLimits stopping;
    int rounds = 0;
    // Answers true on the third call only. The count of exactly 3 below also shows that the run
    // does not ask again once it has been told to stop.
    stopping.stop_requested = [&] { return ++rounds == 3; };
    EXPECT_EQ(describe(run(shell("exec sleep 30"), stopping).outcome), "cancelled");
    EXPECT_EQ(rounds, 3);
}

TEST(ProcessRun, AProgramThatCannotStartGivesTheSystemsErrorNumber) {
    const fs::path data = fs::temp_directory_path() / ("velic-run-data-" + std::to_string(::getpid()));
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before its permissions change.
    std::ofstream(data) << "not a program\n";
    // Readable but not executable, which makes the system refuse to run it with EACCES.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        fs::path program;
        int error_number;
    };
    for (const auto& c : {Case{"/nonexistent/tool", ENOENT}, Case{data, EACCES}}) {
        SCOPED_TRACE(c.program.string());
        ProcessOptions options;
        options.program = c.program;
        // The system's number must come back as a failed start and not as an exit code of some
        // child.
        EXPECT_EQ(describe(run(options, RunLimits{}).outcome), "failed to start " + std::to_string(c.error_number));
    }
    fs::remove(data);
}

TEST(ProcessRun, NoDescriptorIsInherited) {
    // Opened without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 exist in the child anyway, so the check below means something only for a
    // higher number.
    ASSERT_GE(leaked, 3);
    const std::string fd = std::to_string(leaked);
    // The shell looks for the same number among its own descriptors: if the leaked one is 5, it
    // tests /proc/$$/fd/5. The descriptor stays open here until the run is over, since closing it
    // earlier would leave nothing to inherit.
    const RunResult result =
        run(shell("if [ -e /proc/$$/fd/" + fd + " ]; then echo inherited; else echo clean; fi"), RunLimits{});
    ::close(leaked);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standard_output.bytes, "clean\n");
}

TEST(ProcessRun, OutputSentToFilesOrDiscardedIsNotCaptured) {
    const fs::path file = fs::temp_directory_path() / ("velic-run-out-" + std::to_string(::getpid()));
    ProcessOptions options = shell("printf to-file; printf gone >&2");
    // Each stream has its own mode, so one run covers both: the file receives the text, the
    // discarded stream leaves no trace, and neither shows up in the result.
    options.stdout_mode = OutputMode::file;
    options.stdout_file = file;
    options.stderr_mode = OutputMode::discard;
    const RunResult result = run(options, RunLimits{});
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(result.standard_output.bytes.empty());
    EXPECT_TRUE(result.standard_error.bytes.empty());
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "to-file");
    fs::remove(file);
}

}  // namespace
}  // namespace velic::platform
