// The package export: validation, the hidden working folder, copying, cancellation,
// publication without replacing anything, and a round trip through the package reader.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "export_locks.h"
#include "portable_export.h"
#include "portable_test_support.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using testing::RecordingChannel;
using testing::ScratchFolder;

// Gives each test a fresh scratch folder with two small clips and two requests that are valid as
// they stand. A test changes one detail of a request, so the outcome can be traced to that change.
class PortableExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The different sizes tell the clips apart by length. Later tests also rely on them: 3000
        // is expected in the manifest, and 2000 marks the end of the second copy.
        wide = scratch.write_file(scratch.film() / "Wide - Clip 001.mp4", 3000, 1);
        tight = scratch.write_file(scratch.film() / "Tight - Clip 001.mp4", 2000, 2);
    }
#ifdef VELIC_TEST_HOOKS
    // Hooks hold references to a test's locals, so none may outlive the test that set it.
    void TearDown() override { set_portable_copy_block_hook(nullptr); }
#endif

    // The output paths here and those in the manifest must stay the same set, because the export
    // refuses a package whose manifest lists other media.
    ExportZiziArgs package_request() const {
        ExportZiziArgs args;
        args.target = "velic";
        args.source_root = scratch.film().string();
        args.destination_parent = scratch.out().string();
        args.folder_name = "Game Package";
        args.files = {{wide.string(), "media/0001/Wide - Clip 001.mp4", {}, {}},
                      {tight.string(), "media/0002/Tight - Clip 001.mp4", {}, {}}};
        args.metadata_name = "velic-film-package.json";
        args.metadata_contents =
            testing::manifest_for({"media/0001/Wide - Clip 001.mp4", "media/0002/Tight - Clip 001.mp4"}).dump(2);
        return args;
    }
    // Starts from the package request and replaces whatever depends on the target: flat file names
    // and a CSV in place of the JSON manifest.
    ExportZiziArgs clip_request() const {
        ExportZiziArgs args = package_request();
        args.target = "hudl";
        args.folder_name = "Clips";
        args.files = {{wide.string(), "Wide - clip 0001.mp4", {}, {}}, {tight.string(), "Tight - clip 0001.mp4", {}, {}}};
        args.metadata_name = "breakdown.csv";
        // The literal is split because "C" is a hex digit and would otherwise be read as part of
        // the escape before it. The three bytes are a UTF-8 byte order mark.
        args.metadata_contents = "\xEF\xBB\xBF" "Clip #,PLAY #,Down\r\n1,,2";
        return args;
    }
    fs::path final_folder(const ExportZiziArgs& args) const { return scratch.out() / args.folder_name; }

    ScratchFolder scratch;
    fs::path wide;
    fs::path tight;
};

// One row of the refusal table. The change is applied to a valid request and may also create files
// or folders in the scratch area.
struct ValidationCase {
    const char* name;
    std::function<void(ExportZiziArgs&, const ScratchFolder&)> change;
    // Only the start of the error is compared, so a sentence that ends in a path can be given
    // without it.
    std::string sentence;
    // False only for the package without metadata, which is refused before the first progress
    // message.
    bool sends_preparing = true;
    bool hudl = false;
};

TEST_F(PortableExport, EveryValidationStepAnswersItsSentenceAndWritesNothing) {
    // The rows share one scratch folder, so files made by one row are still there for the next.
    // The metadata of 33,554,433 bytes is one byte more than 32 × 1024 × 1024.
    const std::vector<ValidationCase> cases = {
        {"package without metadata", [](auto& a, auto&) { a.include_breakdown = false; },
         "Velic Zizi Package requires its metadata.", false},
        {"no files", [](auto& a, auto&) { a.files.clear(); }, "Invalid export size."},
        {"metadata over 32 MiB", [](auto& a, auto&) { a.metadata_contents = std::string(33'554'433, ' '); },
         "Invalid export size."},
        {"target in another letter case", [](auto& a, auto&) { a.target = "Velic"; }, "Unknown export target."},
        {"wrong metadata name", [](auto& a, auto&) { a.metadata_name = "breakdown.csv"; }, "Invalid export metadata file."},
        {"missing source root", [](auto& a, auto& s) { a.source_root = (s.root() / "nowhere").string(); },
         "Choose an existing, accessible folder."},
        {"source root is a file", [](auto& a, auto& s) { a.source_root = s.write_file(s.root() / "f.txt", 3).string(); },
         "Choose an existing folder."},
        {"empty destination", [](auto& a, auto&) { a.destination_parent = ""; }, "Choose an existing, accessible folder."},
        {"destination is the film", [](auto& a, auto&) { a.destination_parent = a.source_root; },
         "Choose a destination outside the source film folder."},
        {"destination inside the film",
         [](auto& a, auto& s) {
             // The folder has to exist, or the answer would be the one for an inaccessible
             // destination.
             fs::create_directories(s.film() / "Exports");
             a.destination_parent = (s.film() / "Exports").string();
         },
         "Choose a destination outside the source film folder."},
        {"nested folder name", [](auto& a, auto&) { a.folder_name = "a/b"; }, "Choose a single folder name."},
        {"folder name ..", [](auto& a, auto&) { a.folder_name = ".."; }, "Unsafe package-relative file name."},
        {"existing folder",
         [](auto& a, auto& s) { fs::create_directories(s.out() / a.folder_name); },
         "That export folder already exists. Choose a new folder name."},
        {"escaping output", [](auto& a, auto&) { a.files[0].relative_path = "../Wide.mp4"; },
         "Unsafe package-relative file name."},
        {"output not MP4", [](auto& a, auto&) { a.files[0].relative_path = "media/0001/Wide.mov"; },
         "Duplicate or invalid output media name."},
        {"outputs differing in case",
         [](auto& a, auto&) {
             // The paths differ only in letter case, which a case-insensitive file system would
             // treat as one file.
             a.files[0].relative_path = "media/0001/Play.mp4";
             a.files[1].relative_path = "media/0001/play.MP4";
         },
         "Duplicate or invalid output media name."},
        {"missing source", [](auto& a, auto& s) { a.files[1].source_path = (s.film() / "Gone.mp4").string(); },
         "Source media is missing: "},
        {"relative source", [](auto& a, auto&) { a.files[1].source_path = "Film/Tight - Clip 001.mp4"; },
         "Source media is missing: Film/Tight - Clip 001.mp4"},
        {"source folder named like a clip",
         [](auto& a, auto& s) {
             // The name ends in .mp4, so a look at the extension alone would accept this folder.
             fs::create_directories(s.film() / "dir.mp4");
             a.files[0].source_path = (s.film() / "dir.mp4").string();
         },
         "Source media must be a non-empty MP4 file."},
        {"empty source",
         [](auto& a, auto& s) { a.files[0].source_path = s.write_file(s.film() / "empty.mp4", 0).string(); },
         "Source media must be a non-empty MP4 file."},
        {"source not MP4",
         [](auto& a, auto& s) { a.files[0].source_path = s.write_file(s.film() / "clip.mov", 10).string(); },
         "Source media must be a non-empty MP4 file."},
        {"destination in a source media folder",
         [](auto& a, auto& s) {
             // The source now lies directly in the destination's parent. It is outside the film
             // folder, so the check against the film does not catch it.
             a.files[0].source_path = s.write_file(s.out() / "outside.mp4", 10).string();
         },
         "Choose a destination outside all source media folders."},
        {"package file with times", [](auto& a, auto&) { a.files[0].end_seconds = 4.0; },
         "Invalid source-video boundaries or rendering target."},
        {"clip with only a start", [](auto& a, auto&) { a.files[0].start_seconds = 1.0; },
         "Invalid source-video boundaries or rendering target.", true, true},
        {"clip with an empty range",
         [](auto& a, auto&) {
             // Equal times give a clip of zero length, so the end must be strictly greater than
             // the start.
             a.files[0].start_seconds = 12.5;
             a.files[0].end_seconds = 12.5;
         },
         "Invalid source-video boundaries or rendering target.", true, true},
        {"clip with a negative start",
         [](auto& a, auto&) {
             // The end lies after the start, which leaves the sign as the only thing wrong.
             a.files[0].start_seconds = -1.0;
             a.files[0].end_seconds = 2.0;
         },
         "Invalid source-video boundaries or rendering target.", true, true},
        {"clip with an infinite end",
         [](auto& a, auto&) {
             // Infinity is greater than any start, so comparing the two times would accept it. The
             // value itself must be checked for being finite.
             a.files[0].start_seconds = 0.0;
             a.files[0].end_seconds = INFINITY;
         },
         "Invalid source-video boundaries or rendering target.", true, true},
        {"CSV in another letter case", [](auto& a, auto&) { a.metadata_contents = "clip #,PLAY #"; },
         "Missing Hudl-compatible row mapping headers.", true, true},
        {"CSV with a space", [](auto& a, auto&) { a.metadata_contents = "Clip #, PLAY #"; },
         "Missing Hudl-compatible row mapping headers.", true, true},
        {"manifest not JSON", [](auto& a, auto&) { a.metadata_contents = "{"; }, "Invalid export manifest JSON."},
        {"manifest version 1.0",
         [](auto& a, auto&) {
             // The number is written as 1.0 and parsed again as floating point. The JSON library
             // treats 1.0 and 1 as equal, so the refusal has to look at the number's type as well.
             json m = json::parse(a.metadata_contents);
             m["formatVersion"] = 1.0;
             a.metadata_contents = m.dump();
         },
         "Invalid export manifest format."},
        {"manifest not an object", [](auto& a, auto&) { a.metadata_contents = "[1]"; }, "Invalid export manifest format."},
        {"manifest without media",
         [](auto& a, auto&) {
             // The key is still present but holds an object instead of a list, which is answered
             // as if the media were missing.
             json m = json::parse(a.metadata_contents);
             m["media"] = json::object();
             a.metadata_contents = m.dump();
         },
         "Missing manifest media."},
        {"manifest listing a path twice",
         [](auto& a, auto&) {
             // Three entries name only two different paths. Compared as plain sets, the manifest
             // and the files would match, so the repeat must count too.
             a.metadata_contents = testing::manifest_for({"media/0001/Wide - Clip 001.mp4", "media/0002/Tight - Clip 001.mp4",
                                                          "media/0002/Tight - Clip 001.mp4"})
                                       .dump();
         },
         "Manifest and exported media do not match."},
        {"manifest naming other media",
         [](auto& a, auto&) {
             // The number of entries is right and one path is wrong, so comparing counts would not
             // be enough.
             a.metadata_contents = testing::manifest_for({"media/0001/Wide - Clip 001.mp4", "media/0003/x.mp4"}).dump();
         },
         "Manifest and exported media do not match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportZiziArgs args = c.hudl ? clip_request() : package_request();
        c.change(args, scratch);
        RecordingChannel channel;
        auto result = run_portable_export(args, &channel, std::nullopt, std::nullopt);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().starts_with(c.sentence)) << result.error();
        const auto phases = channel.phases();
        // A lone "preparing" shows that the refusal came before any file was copied.
        EXPECT_EQ(phases, c.sends_preparing ? std::vector<std::string>{"preparing"} : std::vector<std::string>{});
        EXPECT_TRUE(scratch.leftovers().empty());
        // Rows that change the name to "a/b" or ".." are left out. With ".." the joined path is
        // the folder above the output folder, which exists and must not be removed.
        if (args.folder_name == "Game Package" || args.folder_name == "Clips") {
            // This row creates the folder itself, so its presence says nothing about the export.
            if (std::string(c.name) != "existing folder") {
                EXPECT_FALSE(fs::exists(final_folder(args)));
            }
            std::error_code ignored;
            // Clears the folder that the "existing folder" row made, or later rows would be
            // refused for it. Only an empty folder can be removed this way.
            fs::remove(final_folder(args), ignored);
        }
    }
}

TEST_F(PortableExport, PackageIsCopiedWithByteLengthsInASortedIndentedManifest) {
    ExportZiziArgs args = package_request();
    json manifest = json::parse(args.metadata_contents);
    manifest["media"][1]["byteLength"] = 1;                       // replaced by the real size
    // The run still succeeds, so matching the manifest against the files ignores letter case,
    // while filling in the byte length needs the exact path.
    manifest["media"][1]["path"] = "media/0002/TIGHT - Clip 001.mp4";  // another letter case: left alone
    args.metadata_contents = manifest.dump();
    RecordingChannel channel;
    auto result = run_portable_export(args, &channel, std::nullopt, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->output_path, (scratch.out() / "Game Package").string());
    EXPECT_EQ(result->file_count, 2u);
    // Each file gets one "copying" message before its copy starts, counting those already done.
    // Two files give 0 of 2 and 1 of 2, and "complete" takes the place of 2 of 2.
    EXPECT_EQ(channel.phases(),
              (std::vector<std::string>{"preparing", "copying", "copying", "writing_metadata", "complete"}));
    EXPECT_EQ(channel.messages()[2], (json{{"phase", "copying"}, {"completed", 1}, {"total", 2}}));

    const fs::path folder = final_folder(args);
    EXPECT_EQ(ScratchFolder::read_text(folder / "media/0001/Wide - Clip 001.mp4"), ScratchFolder::read_text(wide));
    EXPECT_EQ(fs::file_size(folder / "media/0002/Tight - Clip 001.mp4"), 2000u);
    const std::string written = ScratchFolder::read_text(folder / "velic-film-package.json");
    // The manifest ends with its closing brace, without a final newline.
    EXPECT_NE(written.back(), '\n');
    EXPECT_EQ(written.substr(0, 4), "{\n  ");
    const json read_back = json::parse(written);
    EXPECT_EQ(read_back["media"][0], (json{{"byteLength", 3000}, {"path", "media/0001/Wide - Clip 001.mp4"}}));
    // Still the 1 set above and not the real 2000, because the entry spells its path with "TIGHT".
    EXPECT_EQ(read_back["media"][1]["byteLength"], 1);
    // Comparing parsed objects ignores the order of their keys, so the sorted order has to be
    // checked in the written text.
    EXPECT_LT(written.find("\"byteLength\": 3000"), written.find("\"path\": \"media/0001"));
    EXPECT_TRUE(scratch.leftovers().empty());
}

TEST_F(PortableExport, ClipFolderWithoutBreakdownHasOnlyMedia) {
    ExportZiziArgs args = clip_request();
    // A clip folder may leave out its metadata, while a package is refused for the same setting.
    // The CSV text stays in the request but is not written.
    args.include_breakdown = false;
    RecordingChannel channel;
    auto result = run_portable_export(args, &channel, std::nullopt, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(channel.phases(), (std::vector<std::string>{"preparing", "copying", "copying", "complete"}));
    EXPECT_FALSE(fs::exists(final_folder(args) / "breakdown.csv"));

    args.include_breakdown = true;
    // The first run left a folder named "Clips", and an existing folder is refused, so this run
    // needs another name.
    args.folder_name = "Clips 2";
    // The header check must look past both byte order marks, and the file must still be written
    // byte for byte with the two of them.
    args.metadata_contents = "\xEF\xBB\xBF\xEF\xBB\xBF" "Clip #,PLAY #\r\n1,";
    ASSERT_TRUE(run_portable_export(args, nullptr, std::nullopt, std::nullopt).ok());
    EXPECT_EQ(ScratchFolder::read_text(final_folder(args) / "breakdown.csv"), args.metadata_contents);
}

#ifdef VELIC_TEST_HOOKS  // a hook inside the copy loop
TEST_F(PortableExport, BlockBoundariesCopyExactly) {
    // One size fills a block exactly and the other spills a single byte into the next.
    for (std::size_t size : {std::size_t{1'048'576}, std::size_t{1'048'577}}) {
        SCOPED_TRACE(size);
        const fs::path big = scratch.write_file(scratch.film() / ("big" + std::to_string(size) + ".mp4"), size, 7);
        ExportZiziArgs args = clip_request();
        args.folder_name = "Big " + std::to_string(size);
        args.files = {{big.string(), "Big - clip 0001.mp4", {}, {}}};
        std::vector<std::uint64_t> blocks;
        set_portable_copy_block_hook([&](std::size_t, std::uint64_t copied) { blocks.push_back(copied); });
        ASSERT_TRUE(run_portable_export(args, nullptr, std::nullopt, std::nullopt).ok());
        // The hook also runs before the first block, with 0 bytes copied. 1,048,576 bytes give 0
        // and 1,048,576, which is two calls; one byte more adds 1,048,577 as a third.
        EXPECT_EQ(blocks.size(), size == 1'048'576 ? 2u : 3u);
        EXPECT_EQ(ScratchFolder::read_text(final_folder(args) / "Big - clip 0001.mp4"), ScratchFolder::read_text(big));
    }
}
#endif

TEST_F(PortableExport, CancelBetweenFilesLeavesNoHiddenFolder) {
    ExportZiziArgs args = package_request();
    args.job_id = "job-between-files";
    auto channel = std::make_shared<RecordingChannel>();
    std::vector<std::string> working_folders;
    channel->on_message = [&](const json& message) {
        // The list is taken while the first file is about to be copied, to prove that the hidden
        // folder really existed before its removal is checked.
        if (message["phase"] == "copying" && message["completed"] == 0) working_folders = scratch.leftovers();
        if (message["phase"] == "copying" && message["completed"] == 1) {
            // An id that belongs to no running job is also answered with success.
            ASSERT_TRUE(cancel_portable_zizi("another-job").ok());
            ASSERT_TRUE(cancel_portable_zizi("job-between-files").ok());
        }
    };
    // Unlike run_portable_export, this entry point takes the export lock and registers the job id,
    // which a cancel needs to find the run.
    auto result = export_portable_zizi(AppEnvironment{}, args, channel);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Export cancelled.");
    EXPECT_TRUE(scratch.leftovers().empty());
    EXPECT_FALSE(fs::exists(final_folder(args)));
    // Cancelling sends no message of its own; the caller learns of it from the returned error.
    EXPECT_EQ(channel->phases().back(), "copying");
    ASSERT_EQ(working_folders.size(), 1u);
    // The name holds the process id and a 19-digit number that does not start with zero.
    EXPECT_TRUE(std::regex_match(working_folders[0],
                                 std::regex("\\.velic-export-" + std::to_string(::getpid()) + "-[1-9][0-9]{18}")))
        << working_folders[0];

    // The job slot was emptied and the lock released: the next export runs to its end.
    ASSERT_TRUE(cancel_portable_zizi("job-between-files").ok());
    // The same job id was cancelled just above while nothing was running. This run must succeed,
    // so a cancel is not remembered for a later job.
    auto again = export_portable_zizi(AppEnvironment{}, args, std::make_shared<RecordingChannel>());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value()["fileCount"], 2);
}

#ifdef VELIC_TEST_HOOKS  // a hook inside the copy loop
TEST_F(PortableExport, CancelBetweenBlocksStopsTheCopyAndRemovesTheHiddenFolder) {
    // At one MiB per block this file takes six blocks, the last of 3 bytes, so four are still to
    // come when the cancel arrives after the second.
    const fs::path big = scratch.write_file(scratch.film() / "Full Game.mp4", 5 * 1'048'576 + 3, 9);
    ExportZiziArgs args = clip_request();
    args.job_id = "job-blocks";
    args.files.push_back({big.string(), "Full - clip 0002.mp4", {}, {}});
    std::uint64_t last_copied = 0;
    int blocks_after_cancel = 0;
    bool cancelled = false;
    set_portable_copy_block_hook([&](std::size_t file_index, std::uint64_t copied) {
        // The hook runs for the two small clips as well. The big file was added third, so its
        // index is 2.
        if (file_index != 2) return;
        // This comes before the cancel below, so the call that cancels is not counted, only later
        // ones.
        if (cancelled) ++blocks_after_cancel;
        last_copied = copied;
        if (copied == 2 * 1'048'576) {
            ASSERT_TRUE(cancel_portable_zizi("job-blocks").ok());
            cancelled = true;
        }
    });
    auto result = export_portable_zizi(AppEnvironment{}, args, std::make_shared<RecordingChannel>());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Export cancelled.");
    EXPECT_EQ(last_copied, 2u * 1'048'576);  // no block was copied after the cancel
    EXPECT_EQ(blocks_after_cancel, 0);
    EXPECT_TRUE(scratch.leftovers().empty());
    EXPECT_FALSE(fs::exists(final_folder(args)));
}
#endif

TEST_F(PortableExport, ExportWithoutJobIdIgnoresCancels) {
    ExportZiziArgs args = package_request();
    auto channel = std::make_shared<RecordingChannel>();
    // An empty id arrives with every progress message and must not match a run that was started
    // without an id.
    channel->on_message = [](const json&) { ASSERT_TRUE(cancel_portable_zizi("").ok()); };
    EXPECT_TRUE(export_portable_zizi(AppEnvironment{}, args, channel).ok());
}

TEST_F(PortableExport, ABusyExportLockRefusesAtOnceWithoutMessages) {
    // The guard holds the lock until the test ends. An export that waited for it would never
    // return, so the refusal has to come at once.
    auto [state, guard] = export_lock().try_lock();
    ASSERT_EQ(state, BreakableLock::TryState::acquired);
    auto channel = std::make_shared<RecordingChannel>();
    auto result = export_portable_zizi(AppEnvironment{}, package_request(), channel);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Another export is running. Wait for it to finish.");
    EXPECT_TRUE(channel->messages().empty());
}

TEST_F(PortableExport, ABrokenJobRegistryRefusesExportsAndCancelsButFreesTheLock) {
    // A broken registry stays broken for the life of the process, so this runs in a child.
    const ExportZiziArgs args = package_request();
    // The child's changes to the registry do not reach this process. Its checks come back only as
    // an exit code, 0 when all of them held and 1 otherwise, so a failure does not say which one
    // it was.
    EXPECT_EXIT(
        {
            package_job_registry().mark_broken();
            ExportZiziArgs with_job = args;
            with_job.job_id = "job";
            const auto first = export_portable_zizi(AppEnvironment{}, with_job, nullptr);
            const auto second = export_portable_zizi(AppEnvironment{}, args, nullptr);
            const bool refused = !first.ok() && first.error() == "Export state unavailable." && !second.ok() &&
                                 second.error() == "Export state unavailable.";
            const bool cancel_refused = cancel_portable_zizi("job").error() == "Export state unavailable.";
            const bool check_refused = check_portable_cancelled(std::string("job")).error() == "Export state unavailable.";
            const bool lock_free = export_lock().try_lock().first == BreakableLock::TryState::acquired;
            std::exit(refused && cancel_refused && check_refused && lock_free && scratch.leftovers().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PortableExport, APackageNeverRendersMedia) {
    ExportZiziArgs args = package_request();
    // The request has two faults, an end time and an unknown target. The answer names the
    // rendering, so that check runs before the validation and before the first message.
    args.files[1].end_seconds = 3.0;
    args.target = "not validated yet";
    auto channel = std::make_shared<RecordingChannel>();
    auto result = export_portable_zizi(AppEnvironment{}, args, channel);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Velic Zizi packages never render media.");
    EXPECT_TRUE(channel->messages().empty());
}

TEST_F(PortableExport, AFolderAppearingAtTheDestinationIsNeverReplaced) {
    ExportZiziArgs args = package_request();
    RecordingChannel channel;
    const fs::path destination = final_folder(args);
    // The folder appears after the early check has found the name free and before the finished
    // export is moved there. It is empty on purpose: a plain POSIX rename silently replaces an
    // empty folder.
    channel.on_message = [&](const json& message) {
        if (message["phase"] == "writing_metadata") fs::create_directories(destination);
    };
    auto result = run_portable_export(args, &channel, std::nullopt, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Export destination appeared while copying. Choose a new name.");
    EXPECT_TRUE(fs::is_directory(destination));
    // Still empty, so nothing was moved into the other folder either.
    EXPECT_TRUE(fs::is_empty(destination));
    EXPECT_TRUE(scratch.leftovers().empty());
}

#ifdef VELIC_TEST_HOOKS  // a hook inside the copy loop
TEST_F(PortableExport, ASourceChangingDuringTheExportStopsIt) {
    ExportZiziArgs args = clip_request();
    set_portable_copy_block_hook([&](std::size_t file_index, std::uint64_t copied) {
        if (file_index == 0 && copied == 0) {
            // Written before the first block is read, so the copy meets five bytes more than the
            // size seen at validation. The temporary stream closes at once, which puts the bytes
            // in the file.
            std::ofstream(wide, std::ios::app) << "grown";
        }
    });
    auto grown = run_portable_export(args, nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(grown.ok());
    EXPECT_EQ(grown.error(), "Source size changed while copying. Export was not completed.");

    // Replaces the earlier hook. The same request can be used again because a failed export leaves
    // no final folder behind.
    set_portable_copy_block_hook([&](std::size_t file_index, std::uint64_t copied) {
        // All 2000 bytes are copied by now, so the size check passes and only a later look at the
        // source can notice the change.
        if (file_index == 1 && copied == 2000) {
            // UTIME_OMIT leaves the access time alone, and the second entry sets the modification
            // time to 12,345 seconds after 1970. Size and contents stay the same.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
            ::utimensat(AT_FDCWD, tight.c_str(), times, 0);
        }
    });
    auto touched = run_portable_export(args, nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(touched.ok());
    EXPECT_EQ(touched.error(), "Source changed during export. Try again when it is no longer being written.");

    set_portable_copy_block_hook([&](std::size_t file_index, std::uint64_t copied) {
        // The copy is already complete, yet the export still fails, because the source is looked
        // at again after its last block.
        if (file_index == 1 && copied == 2000) fs::remove(tight);
    });
    auto removed = run_portable_export(args, nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), "Source became unavailable during export.");
    EXPECT_TRUE(scratch.leftovers().empty());
    EXPECT_FALSE(fs::exists(final_folder(args)));
}
#endif

TEST_F(PortableExport, AManifestThatWouldBeTooLargeToReadBackIsNotPublished) {
    ExportZiziArgs args = package_request();
    json manifest = json::parse(args.metadata_contents);
    manifest["games"][0]["padding"] = "";
    // Measured with the empty padding in place, so its key and quotes are already counted and each
    // added character adds exactly one byte.
    const std::size_t compact = manifest.dump().size();
    // The compact text comes to the limit minus 8 bytes, so the request itself is accepted.
    // Writing it indented adds far more than 8 bytes and takes the manifest over the limit.
    manifest["games"][0]["padding"] = std::string(package_manifest_limit - compact - 8, 'x');
    args.metadata_contents = manifest.dump();
    // Makes sure that the refusal below concerns the written manifest and not the size of the
    // request.
    ASSERT_LE(args.metadata_contents.size(), package_manifest_limit);
    auto result = run_portable_export(args, nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with("The package manifest would be larger than 32 MiB")) << result.error();
    EXPECT_FALSE(fs::exists(final_folder(args)));
    EXPECT_TRUE(scratch.leftovers().empty());
}

TEST_F(PortableExport, RoundTripFindsTheSameRowsDetailsAndMedia) {
    const fs::path source_video = scratch.write_file(scratch.film() / "Full Game.mp4", 4096, 3);
    // The paths inside the film are already those of the package, so the reader must return it
    // exactly as it was given. It mixes physical and source-video rows, a virtual clip and fields
    // stored under that clip's id.
    const json film = {
        {"id", "zizi-1"},
        {"metadata", {{"displayName", "Eagles vs Lions"}, {"sportProfileId", "football"}, {"seasonLabel", "2024"}}},
        {"clips", json::array({{{"name", "Wide - Clip 001.mp4"}, {"path", "media/0001/Wide - Clip 001.mp4"}, {"clipNumber", 1}, {"angle", "Wide"}},
                               {{"name", "Tight - Clip 001.mp4"}, {"path", "media/0002/Tight - Clip 001.mp4"}, {"clipNumber", 1}, {"angle", "Tight"}}})},
        {"sourceVideos", json::array({{{"name", "Full Game.mp4"}, {"path", "media/0003/Full Game.mp4"}}})},
        {"rows", json::array({{{"id", "clip-1"}, {"rowKind", "physical"}, {"values", {{"DN", "1"}, {"PLAY TYPE", "Run"}}}},
                              {{"id", "source-video-package-1"}, {"rowKind", "sourceVideo"}, {"values", json::object()}}})},
        {"virtualClips", json::array({{{"id", "virtual-a1"}, {"sourceFilePath", "media/0003/Full Game.mp4"},
                                       {"sourceRelativePath", "media/0003/Full Game.mp4"}, {"startSeconds", 12.5},
                                       {"endSeconds", 20}}})},
        {"virtualFields", {{"virtual-a1", {{"RESULT", "TD"}}}}},
    };
    json manifest = testing::manifest_for(
        {"media/0001/Wide - Clip 001.mp4", "media/0002/Tight - Clip 001.mp4", "media/0003/Full Game.mp4"});
    manifest["games"] = json::array({film});
    ExportZiziArgs args = package_request();
    args.job_id = "round-trip";
    // The manifest now lists three paths, so the third file must be exported too or the two would
    // not match.
    args.files.push_back({source_video.string(), "media/0003/Full Game.mp4", {}, {}});
    args.metadata_contents = manifest.dump(2);

    auto exported = export_portable_zizi(AppEnvironment{}, args, std::make_shared<RecordingChannel>());
    ASSERT_TRUE(exported.ok()) << exported.error();
    const std::string folder = exported.value()["outputPath"].get<std::string>();

    auto read = read_zizi_package(folder);
    ASSERT_TRUE(read.ok()) << read.error();
    // Compares the whole film at once, so a lost, added or altered field at any depth fails the
    // test.
    EXPECT_EQ(read.value()["games"][0], film);
    EXPECT_EQ(read.value()["exportedByVersion"], "1.0.1-beta.7");
    ASSERT_EQ(read.value()["media"].size(), 3u);
    for (const auto& entry : read.value()["media"]) {
        const fs::path file = fs::path(folder) / entry["path"].get<std::string>();
        // The recorded lengths must agree with the files on disk, for example 4096 for the full
        // game.
        EXPECT_EQ(entry["byteLength"].get<std::uint64_t>(), fs::file_size(file));
    }
    EXPECT_EQ(ScratchFolder::read_text(fs::path(folder) / "media/0003/Full Game.mp4"), ScratchFolder::read_text(source_video));
}

}  // namespace
}  // namespace velic
