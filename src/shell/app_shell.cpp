#include "shell/app_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "caption_theme.h"
#include "data_folder.h"
#include "shell/asset_server.h"
#include "shell/caption_gtk.h"
#include "shell/dialogs.h"
#include "shell/glib_runtime.h"
#include "shell/gobject_ptr.h"
#include "shell/page_scheme.h"
#include "shell/services.h"

namespace velic::shell {

namespace {

constexpr const char* automation_browser_name = "velic-zizi";
constexpr const char* message_handler_name = "velic";

std::string serialize(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::filesystem::path folder_or_home(GUserDirectory directory, const char* fallback) {
    if (const char* path = g_get_user_special_dir(directory)) return path;
    return std::filesystem::path(g_get_home_dir()) / fallback;
}

class Shell;

// One page call in flight: its id and the channels it carries.
class CallState;

class BridgeChannel final : public ProgressChannel {
public:
    BridgeChannel(Shell* shell, std::int64_t id) : m_shell(shell), m_id(id) {}
    void send(const json& message) override;
    // Ends the channel; later sends are dropped. Returns nothing; posts channelEnd.
    void end();

private:
    Shell* m_shell;
    std::int64_t m_id;
    std::mutex m_mutex;
    std::int64_t m_next_index = 0;
    bool m_ended = false;
};

class CallState {
public:
    CallState(Shell* shell, std::int64_t id) : m_shell(shell), m_id(id) {}
    void settle(CommandReply reply);
    std::shared_ptr<ProgressChannel> channel_for(const json& value);

private:
    Shell* m_shell;
    std::int64_t m_id;
    std::mutex m_mutex;
    bool m_settled = false;
    std::vector<std::shared_ptr<BridgeChannel>> m_channels;
};

class Shell final : public ShellApplication, public DesktopServices {
public:
    Shell(AppContext context, ShellOptions options)
        : m_context(std::move(context)), m_options(std::move(options)), m_runtime(m_main_queue),
          m_assets(m_context.security.asset_scope) {}

    int run();

    // Thread-safe: queues one message for the page; messages reach it in the order queued.
    void post_to_page(const json& message);
    // A message already written as JSON text.
    void post_text_to_page(std::string text);

    // ShellApplication
    std::optional<CallingWindow> main_window() override {
        if (!m_window) return std::nullopt;
        return CallingWindow{"main", true, m_window};
    }
    std::optional<bool> window_theme_is_dark(const CallingWindow& window) override {
        if (!window.native || !GTK_IS_WINDOW(window.native)) return std::nullopt;
        return window_prefers_dark(GTK_WINDOW(window.native));
    }
    Status register_update_service() override;

    // DesktopServices (called from worker threads)
    std::optional<std::string> choose_file(const std::string& title, const std::vector<FileFilter>& filters) override;
    Status open_url(const std::string& url) override;
    Status reveal_item(const std::filesystem::path& path) override;

private:
    void create_window();
    void shut_down_web_engine();
    void flush_to_page();
    void receive_from_page(const std::string& text);

    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void on_page_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_web_view_close(WebKitWebView*, gpointer self);
    static void on_window_destroy(GtkWidget*, gpointer self);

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
    bool m_update_service_registered = false;

    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_web_context = nullptr;

    std::mutex m_outbound_mutex;
    std::vector<std::string> m_outbound;
    bool m_flush_scheduled = false;
};

void BridgeChannel::send(const json& message) {
    std::lock_guard guard(m_mutex);
    if (m_ended) return;
    const std::int64_t index = m_next_index++;
    m_shell->post_to_page(json{{"kind", "channel"}, {"channel", m_id}, {"index", index}, {"message", message}});
}

void BridgeChannel::end() {
    std::lock_guard guard(m_mutex);
    if (m_ended) return;
    m_ended = true;
    m_shell->post_to_page(json{{"kind", "channelEnd"}, {"channel", m_id}, {"count", m_next_index}});
}

void CallState::settle(CommandReply reply) {
    std::lock_guard guard(m_mutex);
    if (m_settled) return;
    m_settled = true;
    // Every message of the call's channels is queued before the reply.
    for (const auto& channel : m_channels) channel->end();
    json message{{"kind", "reply"}, {"id", m_id}, {"ok", reply.ok}};
    if (reply.ok && reply.value_text) {
        // The command wrote its result itself: splice the text in as the value.
        std::string text = serialize(message);
        text.pop_back();
        text += ",\"value\":" + *reply.value_text + "}";
        m_shell->post_text_to_page(std::move(text));
        return;
    }
    if (reply.ok) {
        message["value"] = std::move(reply.value);
    } else {
        message["error"] = std::move(reply.error);
    }
    m_shell->post_to_page(message);
}

std::shared_ptr<ProgressChannel> CallState::channel_for(const json& value) {
    if (!value.is_object() || !value.contains("__velicChannel") || !value.at("__velicChannel").is_number_integer()) {
        return nullptr;
    }
    auto channel = std::make_shared<BridgeChannel>(m_shell, value.at("__velicChannel").get<std::int64_t>());
    std::lock_guard guard(m_mutex);
    m_channels.push_back(channel);
    return channel;
}

void Shell::post_to_page(const json& message) { post_text_to_page(serialize(message)); }

void Shell::post_text_to_page(std::string text) {
    std::lock_guard guard(m_outbound_mutex);
    m_outbound.push_back(std::move(text));
    if (!m_flush_scheduled) {
        m_flush_scheduled = true;
        m_main_queue.post([this] { flush_to_page(); });
    }
}

void Shell::flush_to_page() {
    std::vector<std::string> batch;
    {
        std::lock_guard guard(m_outbound_mutex);
        batch.swap(m_outbound);
        m_flush_scheduled = false;
    }
    if (!m_view || batch.empty()) return;
    std::string script = "{const b=window.__velicBridge;if(b){";
    for (const auto& message : batch) script += "b.receive(" + message + ");";
    script += "}}";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void Shell::receive_from_page(const std::string& text) {
    // Only the main window's page, served from the page scheme, may call.
    const char* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    if (!uri || !page_path_of(uri)) return;
    const json message = json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    const auto id = message.find("id");
    const auto command = message.find("cmd");
    if (id == message.end() || !id->is_number_integer() || command == message.end() || !command->is_string()) return;

    auto state = std::make_shared<CallState>(this, id->get<std::int64_t>());
    Call call;
    call.name = command->get<std::string>();
    const auto args = message.find("args");
    call.args = args != message.end() && !args->is_null() ? *args : json::object();
    call.window = CallingWindow{"main", true, m_window};
    call.respond = [state](CommandReply reply) { state->settle(std::move(reply)); };
    call.channel_for = [state](const json& value) { return state->channel_for(value); };

    const Responder respond = call.respond;
    const std::string name = call.name;
    if (name.rfind("plugin:", 0) == 0) {
        dispatch_service(std::move(call), m_services, m_runtime);
        return;
    }
    if (!call_invoke_handler(std::move(call), m_environment, m_runtime)) {
        respond(CommandReply::failure(command_not_found_sentence(name)));
    }
}

void Shell::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    GCharPtr text(jsc_value_to_string(value));
    static_cast<Shell*>(self)->receive_from_page(text.get());
}

void Shell::on_page_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    const auto path = page_path_of(webkit_uri_scheme_request_get_uri(request));
    const page::EmbeddedFile* file = path ? find_page_file(shell->m_context.page.files, *path) : nullptr;
    Result<std::string> content = file ? decompress_page_file(*file) : Result<std::string>(fail("not found"));
    if (!content) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, content.error().c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const std::string type = page_content_type(file->path);
    const gsize length = content->size();
    GBytes* bytes = g_bytes_new_take(g_memdup2(content->data(), length), length);
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(length), type.c_str());
}

gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && page_path_of(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Nothing leaves the page's origin; a link the user follows opens in the browser.
    if (uri && webkit_navigation_action_is_user_gesture(action) &&
        (g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "mailto:"))) {
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, automation_browser_name);
    webkit_application_info_set_version(info, 1, 0, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* Shell::on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<Shell*>(self)->m_view;
}

void Shell::on_web_view_close(WebKitWebView*, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    if (shell->m_window) gtk_widget_destroy(shell->m_window);
}

void Shell::on_window_destroy(GtkWidget*, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    shell->m_window = nullptr;
    shell->m_view = nullptr;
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

Status Shell::open_url(const std::string& url) {
    GErrorOut error;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return fail(error.message());
    return success();
}

Status Shell::reveal_item(const std::filesystem::path& path) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return fail("the path cannot be shown in the file manager");
    GErrorOut error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) {
        const char* uris[] = {uri.get(), nullptr};
        GVariant* result = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        g_object_unref(bus);
        if (result) {
            g_variant_unref(result);
            return success();
        }
    }
    GCharPtr folder(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
    if (!folder || !g_app_info_launch_default_for_uri(folder.get(), nullptr, error.out())) {
        return fail(error ? error.message() : "the folder cannot be opened");
    }
    return success();
}

void Shell::create_window() {
    const WindowConfig& config = m_context.windows.front();
    const std::filesystem::path data = app_data_dir() / "webview";
    const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / app_identifier / "webview";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(m_web_context, std::string(page_scheme).c_str(), on_page_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(page_scheme).c_str());
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context, TRUE);
        g_signal_connect(m_web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, (std::string("script-message-received::") + message_handler_name).c_str(),
                     G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler(content, message_handler_name);
    json shell_info{{"assetOrigin", m_assets.origin()}};
    if (const auto warning = check_data_folders({app_data_dir(), data})) shell_info["dataFolderWarning"] = *warning;
    const std::string start_script = "window.__VELIC_SHELL__=Object.freeze(" + serialize(shell_info) + ");";
    const std::string allowed_origin = std::string(page_origin) + "/*";
    const char* allow_list[] = {allowed_origin.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context, "user-content-manager",
                                          content, "settings", settings, "website-policies", policies,
                                          "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    g_object_unref(policies);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_web_view_close), this);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), config.title.c_str());
    install_caption_header_bar(GTK_WINDOW(m_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), config.width, config.height);
    gtk_widget_set_size_request(GTK_WIDGET(m_view), config.min_width.value_or(-1), config.min_height.value_or(-1));
    gtk_window_set_resizable(GTK_WINDOW(m_window), config.resizable);
    const WindowIcon& icon = m_context.default_icon;
    if (!icon.rgba.empty()) {
        GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                      icon.width * 4));
        g_bytes_unref(pixels);
        gtk_window_set_icon(GTK_WINDOW(m_window), pixbuf.get());
    }
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroy), this);

    const std::string start = std::string(page_origin) + "/" + config.url;
    webkit_web_view_load_uri(m_view, start.c_str());
    if (config.visible) gtk_widget_show_all(m_window);
}

int Shell::run() {
    Result<std::string> origin = m_assets.start();
    if (!origin) {
        std::cerr << "error while running Velic Zizi: " << origin.error() << std::endl;
        return 1;
    }
    const std::filesystem::path app_data = app_data_dir();
    m_context.access.expand_app_data(app_data);
    remove_interrupted_saves(app_data);

    create_window();
    if (m_options.automation) {
        m_dialogs = std::make_unique<ScriptedDialogService>(m_options.dialog_answers.value_or(std::filesystem::path()));
    } else {
        m_dialogs = std::make_unique<GtkDialogService>(GTK_WINDOW(m_window));
    }
    m_services.context = &m_context;
    m_services.folders = KnownFolders{folder_or_home(G_USER_DIRECTORY_DOCUMENTS, "Documents"),
                                      folder_or_home(G_USER_DIRECTORY_DESKTOP, "Desktop"), app_data};
    m_services.dialogs = m_dialogs.get();
    m_services.resources = &m_resources;
    m_environment.app_data_dir = app_data;
    m_environment.desktop = this;
    set_caption_backend(&m_caption);

    if (Status setup = setup_app(*this); !setup) {
        std::cerr << setup_failure_sentence(setup.error()) << std::endl;
        return 1;
    }
    gtk_main();
    shut_down_web_engine();
    return 0;
}

void Shell::shut_down_web_engine() {
    // Releasing the web context lets the network process end in order, which writes the
    // page's local storage to disk; wait a moment for that, then the process ends.
    if (m_web_context) {
        g_object_unref(m_web_context);
        m_web_context = nullptr;
    }
    const gint64 deadline = g_get_monotonic_time() + 400 * G_TIME_SPAN_MILLISECOND;
    while (g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
    }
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
