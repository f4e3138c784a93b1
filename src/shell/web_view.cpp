/*
 * Shows the page in a WebKitGTK view and links it to the shell through the callbacks in
 * WebViewEvents. The constructor builds the parts in order of dependence: the context with the
 * page scheme, the script handler and start-up script, the settings, then the view. From then on
 * WebKit's signals drive the code: page requests are answered from embedded files, posted strings
 * go to on_message, and navigation is held to the page's own addresses. The callbacks get the
 * object as a raw pointer, so it must outlive the signals. After shut_down the view is null, and
 * loading, evaluating and incoming messages do nothing.
 */
#include "shell/web_view.h"

#include <string>

#include "platform/desktop.h"
#include "shell/page_scheme.h"

namespace velic::shell {

namespace {

constexpr const char* automation_browser_name = "velic-zizi";
// The page posts to window.webkit.messageHandlers under this name, and the signal connected in the
// constructor carries it as its detail, so the two must stay equal.
constexpr const char* message_handler_name = "velic";

}  // namespace

WebView::WebView(const PageAssets& page, WebViewOptions options, WebViewEvents events)
    : m_page(page), m_options(std::move(options)), m_events(std::move(events)) {
    // The folders are construct-only properties, so they are given here, before the context that
    // uses them is made.
    auto manager = adopt(webkit_website_data_manager_new("base-data-directory", m_options.data_folder.c_str(),
                                                         "base-cache-directory", m_options.cache_folder.c_str(),
                                                         nullptr));
    m_context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(page_scheme).c_str(), on_page_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context.get());
    // A custom scheme is not secure by default; the mark keeps WebKit from raising mixed-content
    // warnings for it.
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(page_scheme).c_str());
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        g_signal_connect(m_context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
    }

    auto content = adopt(webkit_user_content_manager_new());
    // Connected before the handler is registered, so that no message can arrive while nobody
    // listens.
    g_signal_connect(content.get(), (std::string("script-message-received::") + message_handler_name).c_str(),
                     G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler(content.get(), message_handler_name);
    nlohmann::json shell_info{{"assetOrigin", m_options.asset_origin}, {"updaterPubkey", m_options.updater_pubkey}};
    if (m_options.data_folder_warning) shell_info["dataFolderWarning"] = *m_options.data_folder_warning;
    // With the replace handler, invalid UTF-8 in a value, such as the folder warning, becomes
    // U+FFFD; the default handler would throw from dump and end the constructor.
    const std::string start_script =
        "window.__VELIC_SHELL__=Object.freeze(" + shell_info.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
    const std::string allowed_origin = std::string(page_origin) + "/*";
    // The list ends with a null pointer. It limits the script to documents of the page's origin,
    // and injection at document start sets the values before the page's own scripts run.
    const char* allow_list[] = {allowed_origin.c_str(), nullptr};
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);

    auto settings = adopt(webkit_settings_new());
    webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    auto policies = adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

    // A widget starts with a floating reference: take it, so the view is ours until shut_down.
    m_view = adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager", content.get(), "settings",
        settings.get(), "website-policies", policies.get(), "is-controlled-by-automation",
        m_options.automation ? TRUE : FALSE, nullptr))));
    g_signal_connect(m_view.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view.get(), "close", G_CALLBACK(on_close), this);
}

void WebView::load_page(const std::string& path) {
    if (!m_view) return;
    const std::string start = std::string(page_origin) + "/" + path;
    webkit_web_view_load_uri(m_view.get(), start.c_str());
}

void WebView::evaluate(const std::string& script) {
    if (!m_view) return;
    // The length is passed, so the script is not measured by its first NUL. There is no callback:
    // the result and a script error are dropped.
    webkit_web_view_evaluate_javascript(m_view.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// Blocks for about 400 ms even when nothing is pending. The references are dropped first, so that
// the main loop turned below can carry out the teardown they set off.
void WebView::shut_down() {
    m_view.reset();
    m_context.reset();
    const gint64 deadline = g_get_monotonic_time() + 400 * G_TIME_SPAN_MILLISECOND;
    while (g_get_monotonic_time() < deadline) {
        // The iteration does not block, so the deadline holds; the 10 ms sleep keeps an idle loop
        // from spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
    }
}

void WebView::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // A value that is not a string is dropped without a reply, and so is a message that arrives
    // while shut_down turns the main loop.
    if (!jsc_value_is_string(value) || !view->m_view) return;
    GCharPtr text(jsc_value_to_string(value));
    const char* uri = webkit_web_view_get_uri(view->m_view.get());
    if (view->m_events.on_message) view->m_events.on_message(text.get(), uri ? uri : "");
}

void WebView::on_page_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    const auto path = page_path_of(webkit_uri_scheme_request_get_uri(request));
    const page::EmbeddedFile* file = path ? find_page_file(view->m_page.files, *path) : nullptr;
    // An address outside the page scheme, an unknown file and a failed decompression all end as a
    // NOT_FOUND error. Past the check below, file is therefore not null.
    Result<std::string> content = file ? decompress_page_file(*file) : Result<std::string>(fail("not found"));
    if (!content) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, content.error().c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const std::string type = page_content_type(file->path);
    const gsize length = content->size();
    // g_bytes_new copies the content: WebKit reads the stream after this function has returned and
    // its string is gone.
    g_autoptr(GBytes) bytes = g_bytes_new(content->data(), length);
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(length), type.c_str());
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // FALSE leaves responses to WebKit's default handling; the cast below is valid just for
    // navigation and new-window decisions.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A new window is refused even for a page address, because this branch takes plain navigation
    // alone.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && page_path_of(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Nothing leaves the page's origin; a link the user follows opens in the browser.
    if (uri && webkit_navigation_action_is_user_gesture(action) &&
        (g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "mailto:"))) {
        (void)platform::open_url(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, automation_browser_name);
    webkit_application_info_set_version(info, 1, 0, 1);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* WebView::on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
    // Automation gets the view that is already shown instead of a new one; it was created with
    // is-controlled-by-automation set.
    return static_cast<WebView*>(self)->m_view.get();
}

void WebView::on_close(WebKitWebView*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    // The view is not destroyed here; the request is passed on and the shell decides.
    if (view->m_events.on_close) view->m_events.on_close();
}

}  // namespace velic::shell
