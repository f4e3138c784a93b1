/*
 * Binds the names the page calls to the functions that do the work. Each entry joins a name, a
 * mode, a failure sentence, a body and the readers of its arguments; small lambdas fit bodies of
 * other shapes to that form. The shell enters through call_invoke_handler or invoke_handler, which
 * pass the call and the shared table to dispatch. The caption command is written out here because
 * it has to move its work to the main thread while keeping the window alive.
 */
#include "command_table.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "caption_theme.h"
#include "ffmpeg.h"
#include "fs_call_log.h"
#include "game_folder.h"
#include "highlight_export.h"
#include "portable_export.h"
#include "video_export.h"

namespace velic {

void set_native_caption_theme(const CommandContext& context, const CallingWindow& window, bool dark) {
    // Calls from other windows end here without an error, so the page cannot tell them from a
    // change that was applied.
    if (window.label != "main") return;
    CaptionBackend* backend = caption_backend();
    if (!backend) {
        std::cerr << "Native caption update unavailable: no window system" << std::endl;
        return;
    }
    void* native = window.native;
    // The task runs later, when the window may already have been closed, so a reference is taken
    // before posting. Each retain is matched by one release: in the task when it was posted, or
    // below when posting failed.
    backend->retain(native);
    // run_caption_theme_task: applies the theme on the main thread, then lets the window go.
    Status posted = context.runtime.post_to_main([backend, native, dark]() {
        // The lambda holds copies of the pointers and the flag. It must not capture context or
        // window by reference, since both may be gone by the time the main thread gets here.
        apply_native_caption_theme(*backend, native, dark, std::cerr);
        backend->release(native);
    });
    // A refused task is taken as one that will not run, so its reference is given back here;
    // otherwise the window would stay retained.
    if (!posted) {
        backend->release(native);
        std::cerr << "Native caption update unavailable: " << posted.error() << std::endl;
    }
}

namespace {

#ifdef VELIC_TEST_HOOKS
// Test builds only: sends `count` messages through the channel, then answers "done".
json test_channel_order(const CommandContext&, std::int64_t count, std::shared_ptr<ProgressChannel> channel) {
    // The messages carry n from 0 to count - 1, so a count of 3 sends 0, 1 and 2. A count of zero
    // or less sends none and goes straight to the answer.
    for (std::int64_t index = 0; index < count; ++index) channel->send(json{{"n", index}});
    return "done";
}

// Test builds only: a body that ends abnormally.
json test_abnormal_end(const CommandContext&) { throw std::runtime_error("test body failure"); }
#endif

// One entry per command. A body written as a plain function of its arguments and what it
// needs is adapted with a lambda, for example:
//     table.push_back(make_command(
//         "export_highlight_video", CommandMode::blocking, highlight_export_abnormal_sentence,
//         [](const CommandContext& context, HighlightArgs args, std::shared_ptr<ProgressChannel> progress) {
//             return export_highlight_video(args, context.app, progress);
//         },
//         key_arg<HighlightArgs>("args", read_highlight_args), channel_arg("onProgress")));
std::vector<CommandEntry> build_command_table() {
    // The readers at the end of an entry stand in the order of the body's parameters after the
    // context. When a parameter is added or moved, its reader has to move with it. The key strings
    // are the names the page sends, so renaming one breaks the page's calls.
    std::vector<CommandEntry> table;
    table.push_back(make_command("create_game_folder", CommandMode::quick, create_game_folder_failed_sentence,
                                 [](const CommandContext&, const CreateGameFolderArgs& args) {
                                     return create_game_folder(args);
                                 },
                                 key_arg<CreateGameFolderArgs>("args", read_create_game_folder_args)));
    // The first reader takes the window from the call itself and not from the page's arguments, so
    // the page cannot name another window. It also refuses callers that are not a window's web
    // view.
    table.push_back(make_command("set_native_caption_theme", CommandMode::quick,
                                 "The caption theme could not be applied.", set_native_caption_theme,
                                 calling_window_arg(), key_arg<bool>("dark", read_bool)));
    // The context is left unused, so the job id is all that links a cancel request to the export
    // it should stop.
    table.push_back(make_command(
        "cancel_highlight_video", CommandMode::quick, highlight_export_abnormal_sentence,
        [](const CommandContext&, const std::string& job_id) { return cancel_highlight_video(job_id); },
        key_arg<std::string>("jobId", read_string)));
    table.push_back(make_command(
        "export_highlight_video", CommandMode::blocking, highlight_export_abnormal_sentence,
        [](const CommandContext& context, HighlightExportArgs args, std::shared_ptr<ProgressChannel> channel) {
            // The arguments and the channel are moved on because this body is their last user
            // here. The result is sent as ready-made text, which keeps the member order its writer
            // chose; passing it through a json object would sort the members by name.
            auto result = export_highlight_video(context.app, std::move(args), std::move(channel));
            if (!result) return CommandReply::failure(result.error());
            return CommandReply::success_text(highlight_export_result_text(result.value()));
        },
        key_arg<HighlightExportArgs>("args", read_highlight_export_args), channel_arg("onProgress")));
    table.push_back(make_command(
        "reveal_highlight_video", CommandMode::async, reveal_highlight_video_abnormal_sentence,
        [](const CommandContext& context, const std::string& path) { return reveal_highlight_video(path, context.app); },
        key_arg<std::string>("path", read_string)));
    table.push_back(make_command(
        "export_playlist_video", CommandMode::blocking, playlist_video_abnormal_sentence,
        [](const CommandContext& context, const ExportPlaylistVideoArgs& args) {
            auto result = export_playlist_video(context.app, args);
            if (!result) return CommandReply::failure(result.error());
            return CommandReply::success_text(playlist_video_export_result_text(result.value()));
        },
        key_arg<ExportPlaylistVideoArgs>("args", read_export_playlist_video_args)));
    table.push_back(make_command(
        "cancel_portable_zizi", CommandMode::quick, export_portable_zizi_abnormal_sentence,
        [](const CommandContext&, const std::string& job_id) { return cancel_portable_zizi(job_id); },
        key_arg<std::string>("jobId", read_string)));
    table.push_back(make_command(
        "export_portable_zizi", CommandMode::blocking, export_portable_zizi_abnormal_sentence,
        [](const CommandContext& context, const ExportZiziArgs& args, std::shared_ptr<ProgressChannel> channel) {
            // This export returns a json object, unlike the other two, which hand their result
            // straight to a text writer. The two members are therefore copied into an ExportResult
            // first. A missing member or one of the wrong type makes at() or get() throw, which
            // ends the body by exception instead of by a failure reply.
            auto result = export_portable_zizi(context.app, args, std::move(channel));
            if (!result) return CommandReply::failure(result.error());
            const ExportResult written{result->at("outputPath").get<std::string>(),
                                       result->at("fileCount").get<std::uint64_t>()};
            return CommandReply::success_text(export_result_text(written));
        },
        key_arg<ExportZiziArgs>("args", read_export_zizi_args), channel_arg("onProgress")));
    table.push_back(make_command(
        "read_zizi_package", CommandMode::blocking, read_zizi_package_abnormal_sentence,
        [](const CommandContext&, const std::string& folder) { return read_zizi_package(folder); },
        key_arg<std::string>("folder", read_string)));
    // Fits a function that needs nothing but the application environment to the body form. The
    // inner lambda copies the function pointer, so the entry stays valid after this local adapter
    // is gone.
    auto app_only = [](Result<json> (*body)(const AppEnvironment&)) {
        return [body](const CommandContext& context) { return body(context.app); };
    };
    // Same adaptation, but the result goes through video_export_status_reply, so these commands
    // answer with what that function makes of a success or an error.
    auto status_reply = [](Result<json> (*body)(const AppEnvironment&)) {
        return [body](const CommandContext& context) { return video_export_status_reply(body(context.app)); };
    };
    table.push_back(make_command("get_video_export_status", CommandMode::blocking,
                                 get_video_export_status_failure_sentence,
                                 status_reply(get_video_export_status_blocking)));
    table.push_back(make_command("choose_ffmpeg", CommandMode::blocking, choose_ffmpeg_failure_sentence,
                                 status_reply(choose_ffmpeg_blocking)));
    table.push_back(make_command("open_ffmpeg_download_page", CommandMode::blocking,
                                 open_ffmpeg_download_page_failure_sentence,
                                 app_only(open_ffmpeg_download_page_blocking)));
    table.push_back(make_command("open_ffmpeg_recommended_page", CommandMode::blocking,
                                 open_ffmpeg_recommended_page_failure_sentence,
                                 app_only(open_ffmpeg_recommended_page_blocking)));
#ifdef VELIC_TEST_HOOKS
    table.push_back(make_command("test_channel_order", CommandMode::blocking, "The channel test ended unexpectedly.",
                                 test_channel_order, key_arg<std::int64_t>("count", read_integer),
                                 channel_arg("onProgress")));
    table.push_back(make_command("test_abnormal_end", CommandMode::blocking, "The test command ended unexpectedly.",
                                 test_abnormal_end));
    table.push_back(make_command("test_fs_calls", CommandMode::quick, "The file call record is unavailable.",
                                 [](const CommandContext&) { return test_hooks::take_fs_calls(); }));
    // The calls still waiting for their answer; this one (quick) is never among them.
    table.push_back(make_command("test_open_calls", CommandMode::quick, "The open call count is unavailable.",
                                 [](const CommandContext&) { return json(test_hooks::open_calls()); }));
#endif
    return table;
}

}  // namespace

const std::vector<CommandEntry>& command_table() {
    // Built on the first call, and the language makes that initialisation safe between threads.
    // Later calls return the same vector, so references to its entries hold until the program
    // ends. If building throws, the next call tries again.
    static const std::vector<CommandEntry> table = build_command_table();
    return table;
}

// The call is taken by value and handed on whatever the result. A shell that moves its call in
// must keep its own copy of the responder if it wants to answer an unknown name after a false
// result.
bool invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime) {
    return dispatch(command_table(), std::move(call), app, runtime);
}

bool call_invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime) {
    return invoke_handler(std::move(call), app, runtime);
}

}  // namespace velic
