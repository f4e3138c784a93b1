#pragma once
// The web view that shows the page: its web context (data folders, the page scheme,
// automation), the script message handler the page posts to, the start-up script, the
// navigation policy and the delivery of scripts. Main thread only.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config.h"
#include "shell/gobject_ptr.h"

namespace velic::shell {

struct WebViewOptions {
    bool automation = false;             // WebDriver may drive the view
    std::string asset_origin;            // told to the page in window.__VELIC_SHELL__
    std::string updater_pubkey;          // the same; empty when the build has no update key
    std::filesystem::path data_folder;   // the view's own storage (local storage)
    std::filesystem::path cache_folder;
    std::optional<std::string> data_folder_warning;  // told to the page when its data cannot be saved
};

struct WebViewEvents {
    // A message the page posted (text), with the address of the page that posted it.
    std::function<void(const std::string& text, const std::string& page_uri)> on_message;
    // The page or the automation asked to close the view (the shell asks the page first).
    std::function<void()> on_close;
};

class WebView {
public:
    WebView(const PageAssets& page, WebViewOptions options, WebViewEvents events);
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    WebKitWebView* widget() const { return m_view.get(); }
    // Loads a path of the page scheme.
    void load_page(const std::string& path);
    // Runs a script in the page's top frame.
    void evaluate(const std::string& script);
    // Releases the view and its context, and lets the network process end in order, which
    // writes the page's local storage to disk: waits a moment for that.
    void shut_down();

private:
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void on_page_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);

    const PageAssets& m_page;
    WebViewOptions m_options;
    WebViewEvents m_events;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitWebView> m_view;  // also held by the window while it is shown
};

}  // namespace velic::shell
