#include "shell/services.h"

#include <glib.h>

#include "lib.h"
#include "shell/fs_service.h"

namespace velic::shell {

std::uint32_t ResourceTable::add(Resource resource) {
    std::lock_guard guard(m_mutex);
    const std::uint32_t id = m_next_id++;
    m_resources.emplace(id, std::move(resource));
    return id;
}

ResourceTable::Resource ResourceTable::get(std::uint32_t id) const {
    std::lock_guard guard(m_mutex);
    const auto found = m_resources.find(id);
    return found == m_resources.end() ? nullptr : found->second;
}

bool ResourceTable::close(std::uint32_t id) {
    std::lock_guard guard(m_mutex);
    return m_resources.erase(id) > 0;
}

std::string not_allowed_sentence(std::string_view command_key) {
    return std::string(command_key) + " not allowed by the access list";
}

std::string apply_save_extension(const std::string& path, const json& filters) {
    if (!filters.is_array() || filters.size() != 1 || !filters[0].is_object()) return path;
    const json& extensions = filters[0].value("extensions", json::array());
    if (!extensions.is_array() || extensions.size() != 1 || !extensions[0].is_string()) return path;
    const std::string extension = extensions[0].get<std::string>();
    if (extension.empty() || extension == "*" || extension.find_first_of("*?/") != std::string::npos) return path;
    const std::string suffix = "." + extension;
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > suffix.size() &&
        g_ascii_strcasecmp(name.substr(name.size() - suffix.size()).c_str(), suffix.c_str()) == 0) {
        return path;
    }
    return path + suffix;
}

namespace {

constexpr std::string_view plugin_prefix = "plugin:";

std::string_view command_of(std::string_view key) { return key.substr(key.find('|') + 1); }

CommandReply resolve_directory(const Call& call, const KnownFolders& folders) {
    if (!call.args.is_object() || !call.args.contains("directory")) {
        return CommandReply::failure(invalid_args_sentence("directory", call.name, missing_key_reason(call.name, "directory")));
    }
    const json& directory = call.args.at("directory");
    const std::string name = directory.is_string() ? directory.get<std::string>() : std::string();
    if (name == "document") return CommandReply::success(folders.documents.string());
    if (name == "desktop") return CommandReply::success(folders.desktop.string());
    if (name == "appData") return CommandReply::success(folders.app_data.string());
    return CommandReply::failure(
        invalid_args_sentence("directory", call.name, mismatch_reason(directory, "one of \"document\", \"desktop\", \"appData\"")));
}

}  // namespace

bool dispatch_service(Call call, ServiceHost& host, CommandRuntime& runtime) {
    if (call.name.rfind(plugin_prefix, 0) != 0) return false;
    const std::string key = call.name;
    auto scopes = host.context->access.decide(key, call.window.label, OriginKind::local);
    if (!scopes) {
        call.respond(CommandReply::failure(not_allowed_sentence(key)));
        return true;
    }
    const std::string_view service = service_of(key);
    const std::string_view command = command_of(key);

    if (service == "fs") {
        static constexpr std::string_view served[] = {"exists",         "mkdir",           "read_dir", "read_file",
                                                      "read_text_file", "write_text_file", "remove",
                                                      "copy_file"};
        if (std::find(std::begin(served), std::end(served), command) == std::end(served)) {
            call.respond(CommandReply::failure(command_not_found_sentence(key)));
            return true;
        }
        runtime.spawn_blocking([command = std::string(command), args = std::move(call.args), scopes = std::move(*scopes),
                                app_data = host.folders.app_data, respond = std::move(call.respond)]() {
            CommandReply reply;
            try {
                reply = run_fs_command(command, args, scopes, app_data);
            } catch (const std::exception& error) {
                reply = CommandReply::failure(std::string("The file operation failed: ") + error.what());
            }
            respond(std::move(reply));
        });
        return true;
    }
    if (service == "dialog" && host.dialogs) {
        const json options = call.args.is_object() ? call.args : json::object();
        if (command == "open") {
            host.dialogs->open(options, call.respond);
            return true;
        }
        if (command == "save") {
            host.dialogs->save(options, call.respond);
            return true;
        }
        if (command == "message") {
            host.dialogs->message(options, call.respond);
            return true;
        }
    }
    if (service == "path" && command == "resolve_directory") {
        call.respond(resolve_directory(call, host.folders));
        return true;
    }
    if (service == "app") {
        const ProductInfo& product = host.context->product;
        if (command == "version") return call.respond(CommandReply::success(product.version)), true;
        if (command == "name") return call.respond(CommandReply::success(product.name)), true;
        if (command == "identifier") return call.respond(CommandReply::success(product.identifier)), true;
    }
    if (service == "resources" && command == "close" && host.resources) {
        if (!call.args.is_object() || !call.args.contains("rid")) {
            call.respond(CommandReply::failure(invalid_args_sentence("rid", key, missing_key_reason(key, "rid"))));
            return true;
        }
        Result<std::int64_t> id = read_integer(call.args.at("rid"));
        if (!id || *id < 0 || *id > UINT32_MAX) {
            call.respond(CommandReply::failure(
                invalid_args_sentence("rid", key, id ? mismatch_reason(call.args.at("rid"), "a u32") : id.error())));
            return true;
        }
        if (!host.resources->close(static_cast<std::uint32_t>(*id))) {
            call.respond(CommandReply::failure("resource id " + std::to_string(*id) + " is invalid"));
            return true;
        }
        call.respond(CommandReply::success());
        return true;
    }
    // Granted by the access list but not provided by this shell.
    call.respond(CommandReply::failure(command_not_found_sentence(key)));
    return true;
}

}  // namespace velic::shell
