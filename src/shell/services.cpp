/*
 * Provides the table entries behind the page's file, dialog, folder, application and resource
 * calls. Each entry lists access_arg as its first argument, which yields the scopes or the refusal
 * for that call. The handlers keep a reference to one ServiceHost and read its folders, dialogs
 * and resources when called, so the host has to stay in place as long as the table. ResourceTable
 * guards its map and id counter with a single mutex.
 */
#include "shell/services.h"

#include <glib.h>

#include <cstdint>
#include <string>

#include "fs_call_log.h"
#include "lib.h"
#include "shell/fs_service.h"

namespace velic::shell {

std::uint32_t ResourceTable::add_entry(Entry entry) {
    std::lock_guard guard(m_mutex);
    // Ids start at 1 and count up; closing a resource does not hand its id to the next add.
    const std::uint32_t id = m_next_id++;
    m_resources.emplace(id, std::move(entry));
    return id;
}

// Returns a copy, whose shared_ptr keeps the resource alive after the lock is released, even if
// another thread closes the id meanwhile. An unknown id gives an empty Entry, which get() turns
// into a null pointer.
ResourceTable::Entry ResourceTable::find(std::uint32_t id) const {
    std::lock_guard guard(m_mutex);
    const auto found = m_resources.find(id);
    return found == m_resources.end() ? Entry{} : found->second;
}

bool ResourceTable::close(std::uint32_t id) {
    std::lock_guard guard(m_mutex);
    // Drops only the table's own reference; a caller that already got the resource keeps it. A
    // second close of the same id returns false.
    return m_resources.erase(id) > 0;
}

std::string not_allowed_sentence(std::string_view command_key) {
    return std::string(command_key) + " not allowed by the access list";
}

// With the single extension "pdf", "/a/report" becomes "/a/report.pdf" and "/a/report.PDF" stays
// as it is. Filters of any other shape leave the path unchanged, since they do not settle on one
// extension.
std::string apply_save_extension(const std::string& path, const json& filters) {
    if (!filters.is_array() || filters.size() != 1 || !filters[0].is_object()) return path;
    const json& extensions = filters[0].value("extensions", json::array());
    if (!extensions.is_array() || extensions.size() != 1 || !extensions[0].is_string()) return path;
    const std::string extension = extensions[0].get<std::string>();
    // A wildcard names no definite suffix, and a slash would turn the suffix into a further path
    // component.
    if (extension.empty() || extension == "*" || extension.find_first_of("*?/") != std::string::npos) return path;
    const std::string suffix = "." + extension;
    const std::string name = std::filesystem::path(path).filename().string();
    // Strictly longer, so that a name made up of the suffix alone does not count as having it:
    // ".pdf" becomes ".pdf.pdf".
    if (name.size() > suffix.size() &&
        g_ascii_strcasecmp(name.substr(name.size() - suffix.size()).c_str(), suffix.c_str()) == 0) {
        return path;
    }
    return path + suffix;
}

namespace {

constexpr std::string_view plugin_prefix = "plugin:";

CommandReply resolve_directory(const Call& call, const KnownFolders& folders) {
    if (!call.args.is_object() || !call.args.contains("directory")) {
        return CommandReply::failure(invalid_args_sentence("directory", call.name, missing_key_reason(call.name, "directory")));
    }
    const json& directory = call.args.at("directory");
    // A value that is not a string becomes an empty name, which matches no folder and so ends in
    // the mismatch failure below.
    const std::string name = directory.is_string() ? directory.get<std::string>() : std::string();
    if (name == "document") return CommandReply::success(folders.documents.string());
    if (name == "desktop") return CommandReply::success(folders.desktop.string());
    if (name == "appData") return CommandReply::success(folders.app_data.string());
    return CommandReply::failure(
        invalid_args_sentence("directory", call.name, mismatch_reason(directory, "one of \"document\", \"desktop\", \"appData\"")));
}

// Turns a standard exception from the file operation into a failure reply that carries its text,
// so the caller gets an answer in that case too.
CommandReply run_fs_service_command(const std::string& command, const json& args, const ScopeSet& scopes,
                                    const std::filesystem::path& app_data) {
    try {
        return run_fs_command(command, args, scopes, app_data);
    } catch (const std::exception& error) {
        return CommandReply::failure(std::string("The file operation failed: ") + error.what());
    }
}

#ifdef VELIC_TEST_HOOKS
// Takes the first of "path" and "from" that holds a string; a "path" of another type is passed
// over in favour of "from".
std::string recorded_path(const json& args) {
    if (!args.is_object()) return {};
    for (const char* key : {"path", "from"}) {
        if (args.contains(key) && args.at(key).is_string()) return args.at(key).get<std::string>();
    }
    return {};
}

std::string recorded_base_dir(const json& args) {
    return args.is_object() && args.contains("baseDir") && args.at("baseDir").is_string()
               ? args.at("baseDir").get<std::string>()
               : std::string();
}
#endif

// The call itself, for services that read their arguments as they go.
Argument<Call> call_arg() {
    return Argument<Call>{[](const Call& call) -> Result<Call> { return call; }};
}

}  // namespace

// The decision is made anew for each call, from the command's full name and the label of the
// calling window, with the origin fixed as local. A refusal becomes the argument's error; a grant
// moves the scopes out to the handler.
Argument<ScopeSet> access_arg(const ServiceHost& host) {
    return Argument<ScopeSet>{[&host](const Call& call) -> Result<ScopeSet> {
        auto scopes = host.context->access.decide(call.name, call.window.label, OriginKind::local);
        if (!scopes) return fail(not_allowed_sentence(call.name));
        return std::move(*scopes);
    }};
}

std::vector<CommandEntry> service_table(const ServiceHost& host) {
    std::vector<CommandEntry> table;
    static constexpr const char* fs_commands[] = {
        "exists",         "stat",           "mkdir",           "read_dir", "read_dir_tree", "read_file",
        "read_file_range", "read_text_file", "write_text_file", "remove",   "copy_file"};
    for (const char* command : fs_commands) {
        table.push_back(make_command(
            std::string("plugin:fs|") + command, CommandMode::blocking, "The file operation failed.",
            [command = std::string(command), &host](const CommandContext&, ScopeSet scopes, Call call) {
#ifdef VELIC_TEST_HOOKS
                // The clock is read before and after the operation, and the reply is held back
                // until the record is written.
                const std::int64_t started = test_hooks::fs_call_clock_us();
                CommandReply reply = run_fs_service_command(command, call.args, scopes, host.folders.app_data);
                test_hooks::record_fs_call({command, recorded_path(call.args), recorded_base_dir(call.args), started,
                                            test_hooks::fs_call_clock_us()});
                return reply;
#else
                return run_fs_service_command(command, call.args, scopes, host.folders.app_data);
#endif
            },
            access_arg(host), call_arg()));
    }
    using DialogMethod = void (DialogService::*)(const json&, Responder);
    // Pointers to members let one handler body serve all three dialogs; the loop copies the
    // pointer into each entry.
    const std::pair<const char*, DialogMethod> dialog_commands[] = {
        {"open", &DialogService::open}, {"save", &DialogService::save}, {"message", &DialogService::message}};
    for (const auto& [command, method] : dialog_commands) {
        table.push_back(make_command(
            std::string("plugin:dialog|") + command, CommandMode::quick, "The dialog could not be shown.",
            [method, &host](const CommandContext&, ScopeSet, Call call, Responder respond) -> ReplyLater {
                // A host without dialogs answers as if the command did not exist. Here the
                // responder is settled at once; otherwise it is moved into the dialog service,
                // which settles it later.
                if (!host.dialogs) {
                    respond(CommandReply::failure(command_not_found_sentence(call.name)));
                    return {};
                }
                // Arguments that are not an object are replaced by an empty one, so the dialog
                // methods can rely on getting an object.
                const json options = call.args.is_object() ? call.args : json::object();
                (host.dialogs->*method)(options, std::move(respond));
                return {};
            },
            access_arg(host), call_arg(), responder_arg()));
    }
    table.push_back(make_command(
        "plugin:path|resolve_directory", CommandMode::quick, "The folder could not be resolved.",
        [&host](const CommandContext&, ScopeSet, Call call) { return resolve_directory(call, host.folders); },
        access_arg(host), call_arg()));
    using ProductField = std::string ProductInfo::*;
    // The product field is picked by member pointer and read at call time, so the table holds no
    // copy of the value.
    const std::pair<const char*, ProductField> app_commands[] = {
        {"version", &ProductInfo::version}, {"name", &ProductInfo::name}, {"identifier", &ProductInfo::identifier}};
    for (const auto& [command, field] : app_commands) {
        table.push_back(make_command(
            std::string("plugin:app|") + command, CommandMode::quick, "The application information is unavailable.",
            [field, &host](const CommandContext&, ScopeSet) { return CommandReply::success(host.context->product.*field); },
            access_arg(host)));
    }
    table.push_back(make_command(
        "plugin:resources|close", CommandMode::quick, "The resource could not be closed.",
        [&host](const CommandContext&, ScopeSet, Call call) {
            const std::string& key = call.name;
            if (!host.resources) return CommandReply::failure(command_not_found_sentence(key));
            if (!call.args.is_object() || !call.args.contains("rid")) {
                return CommandReply::failure(invalid_args_sentence("rid", key, missing_key_reason(key, "rid")));
            }
            Result<std::int64_t> id = read_integer(call.args.at("rid"));
            // Checked before the cast below: 4294967297 would otherwise shrink to 1 and close an
            // unrelated resource. A number out of range is reported as a mismatch, a value that
            // read_integer rejects with that function's own error.
            if (!id || *id < 0 || *id > UINT32_MAX) {
                return CommandReply::failure(
                    invalid_args_sentence("rid", key, id ? mismatch_reason(call.args.at("rid"), "a u32") : id.error()));
            }
            if (!host.resources->close(static_cast<std::uint32_t>(*id))) {
                return CommandReply::failure("resource id " + std::to_string(*id) + " is invalid");
            }
            return CommandReply::success();
        },
        access_arg(host), call_arg()));
    return table;
}

std::string unknown_command_sentence(const Call& call, const ServiceHost& host) {
    // Searching from position 0 only makes this a prefix test. Names without the prefix skip the
    // access list and are reported as not found.
    if (call.name.rfind(plugin_prefix, 0) == 0 &&
        !host.context->access.decide(call.name, call.window.label, OriginKind::local)) {
        return not_allowed_sentence(call.name);
    }
    // Granted by the access list but not provided by this shell, or no command at all.
    return command_not_found_sentence(call.name);
}

}  // namespace velic::shell
