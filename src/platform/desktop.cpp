/*
 * Hands addresses and files to the desktop through GIO and turns its answers into a Status.
 * Revealing an item goes from the most exact way to the plainest: the file manager is asked to
 * select it, and if there is no session bus or the call fails, the parent folder is opened
 * instead.
 */
#include "platform/desktop.h"

#include <gio/gio.h>

#ifdef VELIC_TEST_HOOKS
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#endif

namespace velic::platform {

#ifdef VELIC_TEST_HOOKS
namespace {

// Appends the path and a line feed with one write, so reveals from several threads never mix.
Status append_to_reveal_log(const char* log, const std::filesystem::path& path) {
    const std::string line = path.string() + "\n";
    FileDescriptor file(::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!file) return fail(os_error_text(errno));
    // A short write is reported rather than continued, since a second write could land after
    // another thread's line.
    const ssize_t written = ::write(file.get(), line.data(), line.size());
    if (written < 0) return fail(os_error_text(errno));
    if (static_cast<std::size_t>(written) != line.size()) return fail("the reveal log was written in part");
    if (const int error = file.close(); error != 0) return fail(os_error_text(error));
    return success();
}

}  // namespace
#endif

Status open_url(const std::string& url) {
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        return fail(error ? error->message : "the address cannot be opened");
    }
    return success();
}

Status reveal_item(const std::filesystem::path& path) {
#ifdef VELIC_TEST_HOOKS
    if (const char* log = std::getenv("VELIC_TEST_REVEAL_LOG"); log && *log) return append_to_reveal_log(log, path);
#endif
    // GLib makes no URI from a relative path, so such a path fails here.
    g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return fail("the path cannot be shown in the file manager");
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) {
        const char* uris[] = {uri, nullptr};
        // The array must end with a null pointer for "^as" to find its end; the last string is the
        // startup id. The call waits at most 5000 ms, and its error is ignored because the
        // fallback follows.
        g_autoptr(GVariant) result = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (result) return success();
    }
    g_autofree gchar* folder = g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr);
    g_autoptr(GError) error = nullptr;
    if (!folder || !g_app_info_launch_default_for_uri(folder, nullptr, &error)) {
        // When the folder URI could not be made, nothing has filled error, hence the fixed text.
        return fail(error ? error->message : "the folder cannot be opened");
    }
    return success();
}

}  // namespace velic::platform
