#include "shell/app_shell.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "caption_theme.h"
#include "data_folder.h"
#include "ffmpeg.h"
#include "platform/desktop.h"
#include "updater.h"
#include "shell/asset_server.h"
#include "shell/bridge.h"
#include "shell/caption_gtk.h"
#include "shell/close_handshake.h"
#include "shell/dialogs.h"
#include "shell/glib_runtime.h"
#include "shell/gobject_ptr.h"
#include "shell/page_scheme.h"
#include "shell/services.h"
#include "shell/update_commands.h"
#include "shell/web_view.h"

namespace velic::shell {

namespace {

// How long the program's end waits for a running update download to stop and remove its
// partial file (the transfer looks at its cancel token about once a second while it stalls).
constexpr std::chrono::milliseconds update_download_end_limit{3000};

std::filesystem::path folder_or_home(GUserDirectory directory, const char* fallback) {
    if (const char* path = g_get_user_special_dir(directory)) return path;
    return std::filesystem::path(g_get_home_dir()) / fallback;
}

// The window "main" with its web view, the bridge and the services; runs the event loop.
class Shell final : public ShellApplication, public DesktopServices {
public:
    Shell(AppContext context, ShellOptions options)
        : m_context(std::move(context)), m_options(std::move(options)), m_runtime(m_main_queue),
          m_assets(m_context.security.asset_scope),
          m_bridge([this](std::function<void()> task) { m_main_queue.post(std::move(task)); },
                   [this](const std::string& script) {
                       if (m_web_view && m_window) m_web_view->evaluate(script);
                   }) {}

    int run();

    // ShellApplication
    std::optional<CallingWindow> main_window() override {
        if (!m_window) return std::nullopt;
        return CallingWindow{"main", true, m_window.get()};
    }
    std::optional<bool> window_theme_is_dark(const CallingWindow& window) override {
        if (!window.native || !GTK_IS_WINDOW(window.native)) return std::nullopt;
        return window_prefers_dark(GTK_WINDOW(window.native));
    }
    Status register_update_service() override;

    // DesktopServices (called from worker threads)
    std::optional<std::string> choose_file(const std::string& title, const std::vector<FileFilter>& filters) override;
    Status open_url(const std::string& url) override { return platform::open_url(url); }
    Status reveal_item(const std::filesystem::path& path) override { return platform::reveal_item(path); }

private:
    void create_window();
    void receive_from_page(const std::string& text, const std::string& page_uri);
    void route(Call call);
    // The window's close button or the automation's close: asks the page first.
    void request_close();
    void close_window();

    static void on_window_destroy(GtkWidget*, gpointer self);
    static gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_close_timeout(gpointer self);

    AppContext m_context;
    ShellOptions m_options;
    MainQueue m_main_queue;
    GlibRuntime m_runtime;
    AssetServer m_assets;
    GtkCaptionBackend m_caption;
    ResourceTable m_resources;
    std::unique_ptr<DialogService> m_dialogs;
    ServiceHost m_services;
    AppEnvironment m_environment;
    // The program's commands and the shell's services, dispatched alike.
    std::vector<CommandEntry> m_table;
    bool m_update_service_registered = false;
    UpdateDownloads m_update_downloads;
    // The updater's settings in effect (test builds may replace the build's).
    updater::UpdaterConfig m_updater_config;
    Bridge m_bridge;

    std::unique_ptr<WebView> m_web_view;
    GObjectPtr<GtkWidget> m_window;
    CloseHandshake m_close;
    guint m_close_timer = 0;
};

void Shell::receive_from_page(const std::string& text, const std::string& page_uri) {
    // Only the main window's page, served from the page scheme, may call.
    if (!m_window || !page_path_of(page_uri)) return;
    m_bridge.receive(text, CallingWindow{"main", true, m_window.get()}, [this](Call call) { route(std::move(call)); });
}

void Shell::route(Call call) {
    if (call.name == close_ready_command) {
        call.respond(CommandReply::success());
        if (m_close.answer()) close_window();
        return;
    }
    const Responder respond = call.respond;
    const std::string sentence = unknown_command_sentence(call, m_services);
    if (!dispatch(m_table, std::move(call), m_environment, m_runtime)) respond(CommandReply::failure(sentence));
}

void Shell::request_close() {
    if (!m_window || m_close.request() != CloseHandshake::Step::ask_page) return;
    // The page stores what it holds, then answers with the reserved command.
    m_bridge.post_to_page(json{{"kind", "closeRequest"}});
    m_close_timer = g_timeout_add(static_cast<guint>(close_answer_timeout.count()), on_close_timeout, this);
}

void Shell::close_window() {
    if (m_close_timer != 0) {
        g_source_remove(m_close_timer);
        m_close_timer = 0;
    }
    if (m_window) gtk_widget_destroy(m_window.get());
}

gboolean Shell::on_close_timeout(gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    shell->m_close_timer = 0;
    if (!shell->m_close.timeout()) return G_SOURCE_REMOVE;
    std::cerr << "The page did not answer the close request within "
              << std::chrono::duration_cast<std::chrono::seconds>(close_answer_timeout).count()
              << " seconds; the window closes without its answer." << std::endl;
    shell->close_window();
    return G_SOURCE_REMOVE;
}

gboolean Shell::on_window_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<Shell*>(self)->request_close();
    return TRUE;  // the window closes once the page answered or the wait ran out
}

void Shell::on_window_destroy(GtkWidget*, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    if (shell->m_close_timer != 0) {
        g_source_remove(shell->m_close_timer);
        shell->m_close_timer = 0;
    }
    shell->m_window.reset();
    gtk_main_quit();
}

Status Shell::register_update_service() {
    // The update service reads its endpoint, key and install mode from the configuration.
    const UpdaterSettings& settings = m_context.updater;
    for (const auto& endpoint : settings.endpoints) {
        if (endpoint.rfind("https://", 0) != 0) return fail("the update endpoint " + endpoint + " does not use https");
    }
    if (!settings.pubkey.empty()) {
        gsize length = 0;
        GCharPtr decoded(reinterpret_cast<gchar*>(g_base64_decode(settings.pubkey.c_str(), &length)));
        if (length == 0) return fail("the update public key is not base-64");
    }
    const std::filesystem::path folder = updater::updates_folder();
    // An installer written by an earlier run is no longer needed.
    updater::remove_leftover_update_folders(folder);
    auto service = std::make_shared<const updater::UpdateService>(m_updater_config, m_context.product, folder);
    // After the installer started: close the window, which ends the event loop; the web
    // context is released and local storage written before the program exits with 0.
    auto leave = [this] { m_main_queue.post([this] { close_window(); }); };
    for (CommandEntry& entry : update_service_table(m_services, std::move(service), std::move(leave), m_update_downloads)) {
        m_table.push_back(std::move(entry));
    }
    m_update_service_registered = true;
    return success();
}

std::optional<std::string> Shell::choose_file(const std::string& title, const std::vector<FileFilter>& filters) {
    json options{{"title", title}, {"filters", json::array()}};
    for (const auto& filter : filters) {
        options["filters"].push_back(
            json{{"name", filter.name}, {"patterns", filter.patterns}, {"executablesOnly", filter.executables_only}});
    }
    auto answer = std::make_shared<std::promise<json>>();
    std::future<json> chosen = answer->get_future();
    m_main_queue.post([this, options, answer] {
        m_dialogs->open(options, [answer](CommandReply reply) { answer->set_value(reply.ok ? reply.value : json()); });
    });
    const json value = chosen.get();
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

void Shell::create_window() {
    const WindowConfig& config = m_context.windows.front();
    WebViewOptions view_options;
    view_options.automation = m_options.automation;
    view_options.asset_origin = m_assets.origin();
    view_options.updater_pubkey = m_updater_config.pubkey;
    view_options.data_folder = app_data_dir() / "webview";
    view_options.data_folder_warning = check_data_folders({app_data_dir(), view_options.data_folder});
    view_options.cache_folder = std::filesystem::path(g_get_user_cache_dir()) / app_identifier / "webview";
    WebViewEvents events;
    events.on_message = [this](const std::string& text, const std::string& page_uri) { receive_from_page(text, page_uri); };
    events.on_close = [this] { request_close(); };
    m_web_view = std::make_unique<WebView>(m_context.page, std::move(view_options), std::move(events));

    // A toplevel window is owned by GTK until destroyed; hold a reference of our own too.
    m_window = adopt(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    GtkWindow* window = GTK_WINDOW(m_window.get());
    gtk_window_set_title(window, config.title.c_str());
    install_caption_header_bar(window, config.title.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    GtkWidget* view = GTK_WIDGET(m_web_view->widget());
    gtk_widget_set_size_request(view, config.min_width.value_or(-1), config.min_height.value_or(-1));
    gtk_window_set_resizable(window, config.resizable);
    const WindowIcon& icon = m_context.default_icon;
    if (!icon.rgba.empty()) {
        g_autoptr(GBytes) pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                      icon.width * 4));
        gtk_window_set_icon(window, pixbuf.get());
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(m_window.get(), "destroy", G_CALLBACK(on_window_destroy), this);
    g_signal_connect(m_window.get(), "delete-event", G_CALLBACK(on_window_delete), this);

    m_web_view->load_page(config.url);
    if (config.visible) gtk_widget_show_all(m_window.get());
}

int Shell::run() {
    Result<std::string> origin = m_assets.start();
    if (!origin) {
        std::cerr << "error while running Velic Zizi: " << origin.error() << std::endl;
        return 1;
    }
    const std::filesystem::path app_data = app_data_dir();
    m_context.access.expand_app_data(app_data);
    m_updater_config = updater::updater_config(m_context.updater, [](const char* name) { return std::getenv(name); });
    remove_interrupted_saves(app_data);
    // Checks of an earlier run that ended while they ran left their folders behind.
    std::error_code temp_error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(temp_error);
    if (!temp_error) remove_abandoned_verification_folders(temp);

    create_window();
    if (m_options.automation) {
        m_dialogs = std::make_unique<ScriptedDialogService>(m_options.dialog_answers.value_or(std::filesystem::path()));
    } else {
        m_dialogs = std::make_unique<GtkDialogService>(GTK_WINDOW(m_window.get()));
    }
    m_services.context = &m_context;
    m_services.folders = KnownFolders{folder_or_home(G_USER_DIRECTORY_DOCUMENTS, "Documents"),
                                      folder_or_home(G_USER_DIRECTORY_DESKTOP, "Desktop"), app_data};
    m_services.dialogs = m_dialogs.get();
    m_services.resources = &m_resources;
    m_table = command_table();
    for (CommandEntry& entry : service_table(m_services)) m_table.push_back(std::move(entry));
    m_environment.app_data_dir = app_data;
    m_environment.desktop = this;
    set_caption_backend(&m_caption);

    if (Status setup = setup_app(*this); !setup) {
        std::cerr << setup_failure_sentence(setup.error()) << std::endl;
        return 1;
    }
    gtk_main();
    // A download still running ends with the program and takes its partial file away.
    m_update_downloads.end_all(update_download_end_limit);
    m_web_view->shut_down();
    return 0;
}

}  // namespace

ShellOptions shell_options_from_environment() {
    ShellOptions options;
    const char* automation = std::getenv("VELIC_AUTOMATION");
    options.automation = automation && std::string(automation) == "1";
    if (options.automation) {
        if (const char* answers = std::getenv("VELIC_DIALOG_ANSWERS"); answers && *answers) options.dialog_answers = answers;
    }
    return options;
}

int run_shell(AppContext context, ShellOptions options) {
    // Lives until the process ends: worker threads may still hold it when the window closes.
    auto* shell = new Shell(std::move(context), std::move(options));
    return shell->run();
}

}  // namespace velic::shell
