// Installing an update: the installer written into a private folder, started detached with
// our fixed arguments, and leftovers of earlier runs removed without following links.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "updater.h"
#include "updater_test_support.h"

namespace velic::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;

// A file that cannot be opened reads as an empty string, which wait_for_record relies on when its
// time runs out.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record a recording installer leaves, once it is there (waits up to 10 s).
std::vector<std::string> wait_for_record(const fs::path& record) {
    // After the deadline the caller gets an empty list, so a record that never appears fails a
    // comparison instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::vector<std::string> lines;
    std::stringstream text(read_file(record));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Returns what follows the prefix, in the original order: with "arg ", the line "arg a b" gives "a
// b".
std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// lstat describes a link itself and not its target. The status starts zeroed, so for a missing
// path the mode is 0 and neither the file nor the folder check passes.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode;
}

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / platform::temporary_name("velic-update-install");
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed cleanup cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_F(UpdateInstall, WritesTheInstallerIntoANewPrivateFolderWhateverTheUmask) {
    // This mask takes away the owner's execute bit and every right of group and others: a
    // requested 0700 becomes 0600, a file that cannot run and a folder that cannot be entered. The
    // modes below are reached only if they are set explicitly after creation. The mask belongs to
    // the whole process, so it is put back before the first assertion can leave the test.
    const mode_t previous = ::umask(0177);
    Result<fs::path> first = write_installer(m_folder / "cache", "#!/bin/sh\necho one\n");
    Result<fs::path> second = write_installer(m_folder / "cache", "#!/bin/sh\necho two\n");
    ::umask(previous);
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    for (const fs::path& file : {*first, *second}) {
        EXPECT_EQ(file.filename(), "velic-zizi-update");
        EXPECT_EQ(file.parent_path().parent_path(), m_folder / "cache");
        EXPECT_TRUE(file.parent_path().filename().string().starts_with("update-"));
        EXPECT_TRUE(S_ISREG(mode_of(file)));
        // 07777 also covers the set-user, set-group and sticky bits, which must be clear.
        EXPECT_EQ(mode_of(file) & 07777, 0700u);
        EXPECT_TRUE(S_ISDIR(mode_of(file.parent_path())));
        EXPECT_EQ(mode_of(file.parent_path()) & 07777, 0700u);
    }
    // Each call makes a folder of its own, so a second download does not overwrite the first.
    EXPECT_NE(first->parent_path(), second->parent_path());
    EXPECT_EQ(read_file(*first), "#!/bin/sh\necho one\n");
    EXPECT_EQ(read_file(*second), "#!/bin/sh\necho two\n");
}

TEST_F(UpdateInstall, LeftoverUpdateFoldersGoWithoutFollowingLinks) {
    const fs::path cache = m_folder / "cache";
    const fs::path outside = m_folder / "outside";
    fs::create_directories(outside / "film");
    std::ofstream(outside / "film" / "game.mp4") << "film";
    fs::create_directories(cache / "update-a1b2c3" / "nested");
    std::ofstream(cache / "update-a1b2c3" / "nested" / "velic-zizi-update") << "#!/bin/sh\n";
    // One link lies inside a leftover folder and the next is itself named like one. Both lead to a
    // folder outside the cache whose film must survive, so removal has to take the link and leave
    // its target.
    fs::create_directory_symlink(outside / "film", cache / "update-a1b2c3" / "link-to-film");
    fs::create_directory_symlink(outside / "film", cache / "update-link");
    std::ofstream(cache / "update-file") << "x";
    // Has no update- prefix, so it must be left alone.
    fs::create_directories(cache / "webview");
    std::ofstream(cache / "webview" / "keep") << "keep";

    remove_leftover_update_folders(cache);

    // symlink_status looks at the entry itself. A plain exists would follow a link, and one whose
    // target is gone would look removed while still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "update-a1b2c3")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "update-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "update-file")));
    EXPECT_EQ(read_file(outside / "film" / "game.mp4"), "film");
    EXPECT_EQ(read_file(cache / "webview" / "keep"), "keep");
    remove_leftover_update_folders(m_folder / "no-such-folder");  // nothing to do, no fault
}

TEST_F(UpdateInstall, ADetachedProgramRunsInItsOwnSessionWithNothingInherited) {
    const fs::path record = m_folder / "record";
    Result<fs::path> installer = write_installer(m_folder / "cache", recording_installer(record.string()));
    ASSERT_TRUE(installer.ok()) << installer.error();
    // A descriptor of ours without close-on-exec must not reach the child.
    const int leaked = ::open((m_folder / "cache").c_str(), O_RDONLY | O_DIRECTORY);
    // Any number will do, because the check below goes by what a descriptor points to and not by
    // its number.
    ASSERT_GE(leaked, 0);
    // The argument with a space must arrive as one, which shows that no shell splits the list.
    Result<pid_t> started = platform::start_detached(*installer, {"--passive", "a b", "--wait-pid", "1"});
    ::close(leaked);
    ASSERT_TRUE(started.ok()) << started.error();

    const std::vector<std::string> lines = wait_for_record(record);
    EXPECT_EQ(with_prefix(lines, "arg "), (std::vector<std::string>{"--passive", "a b", "--wait-pid", "1"}));
    // Must hold before front is called, since that is undefined on an empty list.
    ASSERT_EQ(with_prefix(lines, "pid ").size(), 1u);
    // The number returned is that of the running program itself, not of a process used in between
    // to detach it.
    EXPECT_EQ(with_prefix(lines, "pid ").front(), std::to_string(*started));
    EXPECT_EQ(with_prefix(lines, "session "), with_prefix(lines, "pid "));  // leads a session of its own
    std::map<std::string, std::string> descriptors;
    for (const std::string& line : with_prefix(lines, "fd ")) {
        // Splits at the first space only: "0 /dev/null" becomes key 0 with the value /dev/null,
        // and a target containing spaces stays whole.
        descriptors[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    }
    EXPECT_EQ(descriptors["0"], "/dev/null");
    EXPECT_EQ(descriptors["1"], "/dev/null");
    EXPECT_EQ(descriptors["2"], "/dev/null");
    // The leaked descriptor was opened on the cache folder, so that target gives it away under
    // whatever number it appears.
    for (const auto& [number, target] : descriptors) {
        EXPECT_NE(target, (m_folder / "cache").string()) << "descriptor " << number << " was inherited";
    }

    EXPECT_FALSE(platform::start_detached("relative/program", {}).ok());
    // Error 2 is ENOENT on Linux: a program that cannot be started is reported to the caller even
    // though it would run detached.
    Result<pid_t> missing = platform::start_detached(m_folder / "missing", {});
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
}

TEST_F(UpdateInstall, TheServiceStartsTheVerifiedInstallerWithExactlyOurArguments) {
    const fs::path record = m_folder / "record";
    ProductInfo product;
    product.version = "1.0.1-beta.7";
    product.semantic_version = *SemanticVersion::parse(product.version);
    UpdaterConfig config;
    config.endpoint = "https://example.invalid/latest.json";
    config.pubkey = "unused";
    // Only install is called on this service; the downloads it receives are made by hand below.
    const UpdateService service(config, product, m_folder / "cache");
    auto update = std::make_shared<const PendingUpdate>();
    // Ties a freshly written installer file to the update it belongs to. It throws because a fatal
    // assertion cannot be used in a function that returns a value; the test framework reports the
    // exception as a failure.
    const auto downloaded = [&](const std::shared_ptr<const PendingUpdate>& owner, std::string_view bytes) {
        Result<fs::path> file = write_installer(m_folder / "cache", bytes);
        if (!file) throw std::runtime_error(file.error());
        return std::make_shared<DownloadedUpdate>(owner, *file);
    };
    auto bytes = downloaded(update, recording_installer(record.string()));

    // Both pending updates are default-built and hold the same content, so the refusal must come
    // from which object owns the download, not from comparing fields.
    Status refused = service.install(*update, *downloaded(std::make_shared<const PendingUpdate>(), "#!/bin/sh\n"), true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The downloaded bytes do not belong to this update.");
    // Belongs to the right update but starts like a zip archive, so it passes the ownership check
    // and is refused for its content.
    auto archive = downloaded(update, "PK\x03\x04 an archive");
    // Noted now because the record that knows the path is destroyed before the folder is checked.
    const fs::path archive_folder = archive->file().parent_path();
    Status not_a_program = service.install(*update, *archive, true);
    ASSERT_FALSE(not_a_program.ok());
    EXPECT_EQ(not_a_program.error(), "The downloaded update is not an installer program for Linux.");
    // A download that was never started goes with its record.
    archive.reset();
    EXPECT_FALSE(fs::exists(archive_folder));

    // The same download is started twice, so installing must not use it up.
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restart" : "no restart");
        // Without this the second round would find the first round's record at once and compare
        // the wrong arguments.
        fs::remove(record);
        Status installed = service.install(*update, *bytes, restart);
        ASSERT_TRUE(installed.ok()) << installed.error();
        std::vector<std::string> expected{"--passive"};
        if (restart) expected.push_back("--restart");
        // The installer gets the process id to wait for and the path of the running program, which
        // is the test binary here. Order matters, as the lists are compared element by element.
        expected.insert(expected.end(), {"--wait-pid", std::to_string(::getpid()), "--app",
                                         fs::read_symlink("/proc/self/exe").string()});
        EXPECT_EQ(with_prefix(wait_for_record(record), "arg "), expected);
    }
    // The installer that was started from the file may still read it: the file stays.
    const fs::path installer = bytes->file();
    // Unlike the archive above, this download has been started, so destroying its record must
    // leave the file in place.
    bytes.reset();
    EXPECT_EQ(read_file(installer), recording_installer(record.string()));
}

}  // namespace
}  // namespace velic::updater

namespace velic::updater {
namespace {

// CMake stops a build whose updater settings could never update: one of the two alone, or an
// endpoint that is not HTTPS.
TEST(UpdaterBuildSettings, CMakeRefusesHalfAConfiguration) {
    const fs::path cmake = "/usr/bin/cmake";
    if (!fs::exists(cmake)) GTEST_SKIP() << "cmake is not at /usr/bin/cmake";
    // The source root lies two levels above the test support folder.
    const fs::path source = fs::path(VELIC_TEST_SUPPORT_DIR).parent_path().parent_path();
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::string message;
    };
    // The first two rows give one setting without the other; the third gives both, so only the
    // scheme of the address is wrong.
    const std::vector<Case> cases{
        {"an endpoint alone", {"-DVELIC_UPDATER_ENDPOINT=https://example.invalid/latest.json"},
         "VELIC_UPDATER_ENDPOINT is set but VELIC_UPDATER_PUBKEY is not"},
        {"a key alone", {"-DVELIC_UPDATER_PUBKEY=a2V5"}, "VELIC_UPDATER_PUBKEY is set but VELIC_UPDATER_ENDPOINT is not"},
        {"an http endpoint", {"-DVELIC_UPDATER_ENDPOINT=http://example.invalid/latest.json", "-DVELIC_UPDATER_PUBKEY=a2V5"},
         "VELIC_UPDATER_ENDPOINT must be an https:// address."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new build folder for each case, because CMake remembers settings in its cache and one
        // case's values would reach the next.
        const fs::path build = fs::temp_directory_path() / platform::temporary_name("velic-cmake-settings");
        platform::ProcessOptions options;
        options.program = cmake;
        options.arguments = {"-S", source.string(), "-B", build.string()};
        options.arguments.insert(options.arguments.end(), c.settings.begin(), c.settings.end());
        platform::RunLimits limits;
        // Configuring can be slow, but a hang must still end.
        limits.time_limit = 50s;
        const platform::RunResult result = platform::run(options, limits);
        std::error_code ignored;
        fs::remove_all(build, ignored);
        // A run that timed out would also count as not succeeded, so it is the message below that
        // ties the failure to the settings.
        EXPECT_FALSE(result.succeeded());
        EXPECT_NE(result.standard_error.bytes.find(c.message), std::string::npos) << result.standard_error.bytes;
    }
}

}  // namespace
}  // namespace velic::updater
