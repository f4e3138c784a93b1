#include "shell/fs_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include "lib.h"
#include "platform/files.h"

namespace velic::shell {

namespace fs = std::filesystem;

namespace {

std::string key_of(std::string_view command) { return "plugin:fs|" + std::string(command); }

std::string os_text(const std::error_code& error) { return platform::os_error_text(error.value()); }

Result<std::string> read_whole_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("failed to open file at path: " + path.string() + ": " + platform::os_error_text(errno));
    std::string content;
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return fail("failed to read file at path: " + path.string() + ": " + platform::os_error_text(error));
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return content;
}

Result<bool> optional_bool(const json& args, std::string_view command, const char* key) {
    if (!args.contains(key) || args.at(key).is_null()) return false;
    Result<bool> value = read_bool(args.at(key));
    if (!value) return fail(invalid_args_sentence(key, key_of(command), value.error()));
    return value;
}

}  // namespace

Result<fs::path> resolve_fs_path(std::string_view command_key, const json& args, const fs::path& app_data) {
    if (!args.is_object() || !args.contains("path")) {
        return fail(invalid_args_sentence("path", command_key, missing_key_reason(command_key, "path")));
    }
    Result<std::string> path = read_string(args.at("path"));
    if (!path) return fail(invalid_args_sentence("path", command_key, path.error()));
    if (platform::contains_nul(*path)) return fail(forbidden_path_sentence(*path));
    fs::path target = *path;
    if (args.contains("baseDir") && !args.at("baseDir").is_null()) {
        const json& base = args.at("baseDir");
        if (!base.is_string() || base.get<std::string>() != "appData") {
            return fail(invalid_args_sentence("baseDir", command_key, mismatch_reason(base, "\"appData\"")));
        }
        target = app_data / target;
    }
    if (!target.is_absolute()) return fail(forbidden_path_sentence(*path));
    return normalize_lexically(target);
}

Status write_file_atomically(const fs::path& path, std::string_view contents) {
    const fs::path folder = path.parent_path();
    const fs::path temporary = folder / ("." + path.filename().string() + "." + platform::temporary_name("velic-write", ".tmp"));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("failed to write file at path: " + path.string() + ": " + platform::os_error_text(errno));
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("failed to write file at path: " + path.string() + ": " + platform::os_error_text(error));
    };
    // Keep the permissions of the file being replaced.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("failed to write file at path: " + path.string() + ": " + platform::os_error_text(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("failed to write file at path: " + path.string() + ": " + platform::os_error_text(error));
    }
    platform::sync_directory(folder);
    return success();
}

CommandReply run_fs_command(std::string_view command, const json& args, const ScopeSet& scopes, const fs::path& app_data) {
    const std::string key = key_of(command);
    Result<fs::path> resolved = resolve_fs_path(key, args, app_data);
    if (!resolved) return CommandReply::failure(resolved.error());
    const fs::path& path = *resolved;
    if (Status allowed = check_path(scopes, path); !allowed) return CommandReply::failure(allowed.error());

    std::error_code error;
    if (command == "exists") {
        struct stat info {};
        return CommandReply::success(::lstat(path.c_str(), &info) == 0);
    }
    if (command == "mkdir") {
        Result<bool> recursive = optional_bool(args, command, "recursive");
        if (!recursive) return CommandReply::failure(recursive.error());
        if (*recursive) {
            fs::create_directories(path, error);
        } else if (!fs::create_directory(path, error) && !error) {
            error = std::make_error_code(std::errc::file_exists);
        }
        if (error) return CommandReply::failure("failed to create directory at path: " + path.string() + ": " + os_text(error));
        return CommandReply::success();
    }
    if (command == "read_dir") {
        fs::directory_iterator iterator(path, error);
        if (error) return CommandReply::failure("failed to read directory at path: " + path.string() + ": " + os_text(error));
        json entries = json::array();
        for (const fs::directory_entry& entry : iterator) {
            std::error_code status_error;
            const bool is_symlink = entry.is_symlink(status_error);
            const bool is_directory = entry.is_directory(status_error);
            const bool is_file = entry.is_regular_file(status_error);
            entries.push_back(json{{"name", entry.path().filename().string()},
                                   {"isDirectory", is_directory},
                                   {"isFile", is_file},
                                   {"isSymlink", is_symlink}});
        }
        return CommandReply::success(std::move(entries));
    }
    if (command == "read_file" || command == "read_text_file") {
        Result<std::string> content = read_whole_file(path);
        if (!content) return CommandReply::failure(content.error());
        if (command == "read_text_file") {
            // Text with bytes that are not UTF-8 is refused rather than altered, so a caller
            // that must keep such a file can read its bytes instead.
            if (!g_utf8_validate_len(content->data(), content->size(), nullptr)) {
                return CommandReply::failure("failed to read file as text at path: " + path.string() +
                                             ": stream did not contain valid UTF-8");
            }
            return CommandReply::success(std::move(content.value()));
        }
        std::unique_ptr<gchar, decltype(&g_free)> encoded(
            g_base64_encode(reinterpret_cast<const guchar*>(content->data()), content->size()), g_free);
        return CommandReply::success(std::string(encoded.get()));
    }
    if (command == "write_text_file") {
        if (!args.contains("contents")) {
            return CommandReply::failure(invalid_args_sentence("contents", key, missing_key_reason(key, "contents")));
        }
        Result<std::string> contents = read_string(args.at("contents"));
        if (!contents) return CommandReply::failure(invalid_args_sentence("contents", key, contents.error()));
        Status written = write_file_atomically(path, *contents);
        if (!written) return CommandReply::failure(written.error());
        return CommandReply::success();
    }
    if (command == "remove") {
        Result<bool> recursive = optional_bool(args, command, "recursive");
        if (!recursive) return CommandReply::failure(recursive.error());
        if (*recursive) {
            if (fs::remove_all(path, error) == 0 && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
        } else if (!fs::remove(path, error) && !error) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (error) return CommandReply::failure("failed to remove path: " + path.string() + ": " + os_text(error));
        return CommandReply::success();
    }
    return CommandReply::failure(command_not_found_sentence(key));
}

}  // namespace velic::shell
