#include "platform/desktop.h"

#include <gio/gio.h>

namespace velic::platform {

Status open_url(const std::string& url) {
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        return fail(error ? error->message : "the address cannot be opened");
    }
    return success();
}

Status reveal_item(const std::filesystem::path& path) {
    g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return fail("the path cannot be shown in the file manager");
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) {
        const char* uris[] = {uri, nullptr};
        g_autoptr(GVariant) result = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (result) return success();
    }
    g_autofree gchar* folder = g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr);
    g_autoptr(GError) error = nullptr;
    if (!folder || !g_app_info_launch_default_for_uri(folder, nullptr, &error)) {
        return fail(error ? error->message : "the folder cannot be opened");
    }
    return success();
}

}  // namespace velic::platform
