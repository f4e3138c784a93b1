// The verification runner: output through two files in a private folder, 20 ms polling,
// the time and size limits, and the folder that is always removed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>

#include "ffmpeg.h"
#include "ffmpeg_test_support.h"

namespace velic {
namespace {

using namespace testing_support;
using ::testing::MatchesRegex;

// The cases below divide failures between these sentences: a program that cannot start, exits with
// a failure or dies from a signal is not verified, while one that exceeds the time or size limit
// did not finish normally.
constexpr const char* not_verified =
    "This file could not be verified as FFmpeg. Choose a working FFmpeg executable and try again.";
constexpr const char* abnormal =
    "FFmpeg verification did not finish normally. Choose a working FFmpeg executable and try again.";

class FfmpegVerificationRunner : public FfmpegScratchTest {
protected:
    // Writes the body to the same path on every call, replacing the previous script. That works
    // because the probe returns only when its run is over.
    Result<std::string> run_script(const std::string& body) {
        const fs::path script = m_scratch.path() / "bin" / "tool";
        write_script(script, body);
        return run_verification_probe(hidden_command(script));
    }
};

// A row sets either captured_size or error. The test branches on captured_size, so error may be
// null in a success row but not in a failure row.
struct RunnerCase {
    const char* name;
    std::string script;
    std::optional<std::size_t> captured_size;  // success: length of the captured buffer
    const char* error;                         // failure: the sentence
};

TEST_F(FfmpegVerificationRunner, BoundsOutputAndExitCodeAsATable) {
    // Each stream is followed by one line feed, so a silent program yields 2 bytes and a full
    // stream yields 65536 + 2 = 65538. The limit applies to each stream and is inclusive: 65536
    // bytes pass and 65537 fail. In the exit 1 row the output looks right, yet the exit code
    // decides.
    const std::vector<RunnerCase> cases = {
        {"silent", "exit 0\n", 2, nullptr},
        {"stdout exactly at the limit", "exec head -c 65536 /dev/zero\n", 65536 + 2, nullptr},
        {"stderr exactly at the limit", "exec head -c 65536 /dev/zero >&2\n", 65536 + 2, nullptr},
        {"stdout one byte over", "exec head -c 65537 /dev/zero\n", std::nullopt, abnormal},
        {"stderr one byte over", "exec head -c 65537 /dev/zero >&2\n", std::nullopt, abnormal},
        {"exit 1 whatever it printed", "echo 'ffmpeg version 6'\nexit 1\n", std::nullopt, not_verified},
        {"unknown option", "echo 'Unrecognized option' >&2\nexit 8\n", std::nullopt, not_verified},
        {"killed by a signal", "kill -9 $$\n", std::nullopt, not_verified},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Result<std::string> result = run_script(test.script);
        if (test.captured_size) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value().size(), *test.captured_size);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), test.error);
        }
        // Checked after successes and failures alike, since the private folder must go on each way
        // out.
        EXPECT_TRUE(verification_leftovers(m_tmp).empty());
    }
}

TEST_F(FfmpegVerificationRunner, CapturesStdoutThenStderrEachFollowedByALineFeed) {
    // The doubled backslashes reach the shell's printf as escapes, where \377 is the single byte
    // 0xFF. The capture must keep that byte and the CR LF pair as they are, with no text
    // conversion.
    const Result<std::string> result = run_script("printf 'out\\r\\n\\377x'\nprintf 'err' >&2\n");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), std::string("out\r\n\xFFx\nerr\n"));
}

TEST_F(FfmpegVerificationRunner, GivesTheChildItsOwnOutputFilesInANamedFolderAndNoStandardInput) {
    // $$ is the shell's own process id, so readlink reports the shell's descriptors. The stdin
    // line is sent to stderr because stdout is itself under test.
    const Result<std::string> result =
        run_script("readlink /proc/$$/fd/1\nreadlink /proc/$$/fd/2 >&2\nreadlink /proc/$$/fd/0 >&2\n");
    ASSERT_TRUE(result.ok()) << result.error();
    // The folder name holds this process's id, not the child's, followed by a run number. The
    // cleanup of abandoned folders relies on that id to tell whether the owner still runs.
    const std::string folder = m_tmp.string() + "/velic-ffmpeg-check-" + std::to_string(::getpid()) + "-[0-9]+";
    EXPECT_THAT(result.value(), MatchesRegex(folder + "/stdout\n\n" + folder + "/stderr\n/dev/null\n\n"));
}

TEST_F(FfmpegVerificationRunner, KillsAChildThatRunsPastTheTimeLimit) {
    const auto start = std::chrono::steady_clock::now();
    // With exec, sleep takes over the shell's process id, so the process that gets killed is the
    // sleeper itself.
    const Result<std::string> result = run_script("exec sleep 30\n");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), abnormal);
    // The lower bound shows that the child got its full five seconds; the upper one leaves room
    // for polling and a slow machine but is far below the 30 seconds of the sleep.
    EXPECT_GE(elapsed, std::chrono::seconds(5));
    EXPECT_LT(elapsed, std::chrono::seconds(7));
}

TEST_F(FfmpegVerificationRunner, AcceptsAChildThatEndsWithinTheWholeFourthSecond) {
    // Ends after about 4.3 seconds, inside the limit. The result is "late" with its own line feed,
    // then one added for stdout and one for the empty stderr.
    const Result<std::string> result = run_script("sleep 4.3\necho late\n");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), "late\n\n\n");
}

TEST_F(FfmpegVerificationRunner, FailsToPrepareWithoutAUsableTemporaryFolder) {
    {
        // The inner block ends this override before the second case sets TMPDIR again.
        ScopedEnv missing("TMPDIR", (m_scratch.path() / "no-such-folder").string());
        const Result<std::string> result = run_script("exit 0\n");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Could not prepare FFmpeg verification. Try again.");
    }
    // Root may write regardless of permission bits, so for root this folder would be usable and
    // the case would not fail as expected.
    if (::geteuid() != 0) {
        const fs::path read_only = m_scratch.make_folder("read-only");
        fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
        ScopedEnv locked("TMPDIR", read_only.string());
        const Result<std::string> result = run_script("exit 0\n");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Could not prepare FFmpeg verification. Try again.");
    }
}

TEST_F(FfmpegVerificationRunner, AFileThatCannotBeStartedIsNotVerified) {
    const fs::path data = m_scratch.path() / "data";
    write_file(data, "not a program\n");
    // The execute bit is set so that permissions are not what stops it; the content is neither a
    // binary nor a script with an interpreter line.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    for (const fs::path& program : {data, m_scratch.path() / "missing"}) {
        SCOPED_TRACE(program.string());
        const Result<std::string> result = run_verification_probe(hidden_command(program));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), not_verified);
    }
}

// The runner treats an exit state that can't be queried as a failure; the process primitive
// must report such a child as ended rather than running forever.
TEST(FfmpegChildProcess, AChildReapedElsewhereCountsAsEndedUnsuccessfully) {
    platform::ProcessOptions options = hidden_command("/bin/sh");
    options.arguments = {"-c", "exit 0"};
    Result<platform::ChildProcess> child = platform::ChildProcess::start(options);
    ASSERT_TRUE(child.ok()) << child.error();
    int raw = 0;
    // Collects the child directly, behind the object's back, so its own later wait finds no such
    // child. The real exit code was 0, but the object can't learn it and must report an
    // unsuccessful end.
    ASSERT_EQ(::waitpid(child.value().pid(), &raw, 0), child.value().pid());
    const std::optional<platform::ExitStatus> status = child.value().try_wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->success());
}

TEST(FfmpegVerificationFolder, RemovalDeletesTheTwoFilesAndTheFolderAndIgnoresErrors) {
    ScratchFolder scratch;
    const fs::path folder = scratch.make_folder("velic-ffmpeg-check-1-2");
    write_file(folder / "stdout", "a");
    write_file(folder / "stderr", "b");
    remove_verification_folder(folder);
    EXPECT_FALSE(fs::exists(folder));
    remove_verification_folder(folder);  // already gone: nothing happens

    const fs::path kept = scratch.make_folder("velic-ffmpeg-check-3-4");
    write_file(kept / "stdout", "a");
    write_file(kept / "other", "c");
    // The folder is removed only when empty, not recursively, so "other" keeps it in place.
    remove_verification_folder(kept);  // not empty: only the known file goes
    EXPECT_FALSE(fs::exists(kept / "stdout"));
    EXPECT_TRUE(fs::exists(kept / "other"));
}

TEST(FfmpegVerificationFolder, FoldersOfRunsWhoseProgramEndedAreRemovedAndNothingElse) {
    ScratchFolder scratch;
    // A process id that no running process has: a child that has ended and been reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips the exit handlers and buffered output it copied
    // from the test process.
    if (child == 0) ::_exit(0);
    // Until it is reaped, an ended child still occupies its process id and would look like an
    // existing process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    const std::string ours = std::to_string(::getpid());

    enum class Kind { folder, folder_with_other_file, file, link };
    struct Case {
        std::string name;
        Kind kind;
        bool removed;
    };
    // Only a real folder named with the exact prefix, the id of an ended process and a run number
    // may go. The near misses lack the run number or the id, have a trailing letter, or carry the
    // prefix in the middle. The first run number has 19 digits and does not fit in 32 bits. The
    // fourth row is looked up by index at the end, so its position matters.
    const std::vector<Case> cases = {
        {"velic-ffmpeg-check-" + ended + "-1797506645544875076", Kind::folder, true},
        {"velic-ffmpeg-check-" + ours + "-2", Kind::folder, false},   // a run of this process
        {"velic-ffmpeg-check-1-3", Kind::folder, false},              // a running process
        {"velic-ffmpeg-check-" + ended + "-4", Kind::folder_with_other_file, false},
        {"velic-ffmpeg-check-" + ended + "-5", Kind::file, false},
        {"velic-ffmpeg-check-" + ended + "-6", Kind::link, false},
        {"velic-ffmpeg-check-" + ended, Kind::folder, false},
        {"velic-ffmpeg-check-" + ended + "-7x", Kind::folder, false},
        {"velic-ffmpeg-check--8", Kind::folder, false},
        {"other-velic-ffmpeg-check-" + ended + "-9", Kind::folder, false},
    };
    const fs::path link_target = scratch.make_folder("link target");
    // If the cleanup followed the link, this file would disappear, as it has a name that a run
    // writes.
    write_file(link_target / "stdout", "kept");
    for (const Case& test : cases) {
        const fs::path path = scratch.path() / test.name;
        switch (test.kind) {
            case Kind::folder:
            case Kind::folder_with_other_file:
                fs::create_directory(path);
                write_file(path / "stdout", "a");
                write_file(path / "stderr", "b");
                if (test.kind == Kind::folder_with_other_file) write_file(path / "other", "c");
                break;
            case Kind::file:
                write_file(path, "a file");
                break;
            case Kind::link:
                fs::create_directory_symlink(link_target, path);
                break;
        }
    }

    // One call over all the entries together, so removing one must not disturb its neighbours.
    remove_abandoned_verification_folders(scratch.path());

    for (const Case& test : cases) {
        // symlink_status looks at the link itself, so the link case does not depend on its target.
        EXPECT_EQ(!fs::exists(fs::symlink_status(scratch.path() / test.name)), test.removed) << test.name;
    }
    EXPECT_TRUE(fs::exists(link_target / "stdout"));
    // A folder with more than a run writes keeps what is not the run's.
    EXPECT_TRUE(fs::exists(scratch.path() / cases[3].name / "other"));
    // A missing temporary folder is no error.
    remove_abandoned_verification_folders(scratch.path() / "no such folder");
}

TEST(FfmpegVerificationErrors, AnyIoErrorBecomesTheNotVerifiedSentence) {
    EXPECT_EQ(not_verified_error(std::make_error_code(std::errc::permission_denied)), not_verified);
    EXPECT_EQ(not_verified_error(std::make_error_code(std::errc::io_error)), not_verified);
}

TEST(FfmpegHiddenCommand, SetsOnlyTheProgram) {
    const platform::ProcessOptions options = hidden_command("/usr/bin/ffmpeg");
    EXPECT_EQ(options.program, fs::path("/usr/bin/ffmpeg"));
    // Arguments and the working folder are left for the caller, as the child process test above
    // does with its own arguments.
    EXPECT_TRUE(options.arguments.empty());
    EXPECT_FALSE(options.working_directory.has_value());
}

}  // namespace
}  // namespace velic
