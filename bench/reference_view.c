/* The benchmarks' reference: a bare GTK 3 + WebKitGTK 4.1 window that shows a trivial page
 * (or the URI given as its argument) and, like Velic Zizi, lets WebKitWebDriver drive it.
 * A script message handler "echo" posts each message straight back to window.__echo, the
 * least any native bridge can do for a round trip. Built only for benchmarks. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/* The name this program reports to the automation session as its application's name. */
#define BROWSER_NAME "velic-bench-reference"

static const char *trivial_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Reference</title></head>"
    "<body><h1>Reference</h1><p>A trivial local page.</p></body></html>";

/* Answers the driver's request for a web view with the one already in the window instead of a new
   one, so the driver works on the visible page. */
static WebKitWebView *on_create_web_view(WebKitAutomationSession *session, gpointer view) {
  (void)session;
  return WEBKIT_WEB_VIEW(view);
}

/* Runs when the driver opens a session. The session object does not exist before that, so its name
   and its "create-web-view" handler can only be set here. */
static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer view) {
  (void)context;
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, BROWSER_NAME);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

/* The message is turned into JSON and set into the script as a literal: posting {a: 1} runs
   window.__echo({"a":1}). The guard in front makes it a no-op on a page that has not defined
   __echo. The -1 means that the script ends at its zero byte, and without a callback the result is
   dropped. */
static void on_echo(WebKitUserContentManager *content, WebKitJavascriptResult *message, gpointer view) {
  (void)content;
  JSCValue *value = webkit_javascript_result_get_js_value(message);
  char *text = jsc_value_to_json(value, 0);
  char *script = g_strdup_printf("window.__echo && window.__echo(%s);", text);
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script, -1, NULL, NULL, NULL, NULL, NULL);
  g_free(script);
  g_free(text);
}

/* Destroying the window fires its "destroy" signal, which leaves gtk_main, so a page that closes
   itself also ends the program. */
static void on_close(WebKitWebView *view, gpointer window) {
  (void)view;
  gtk_widget_destroy(GTK_WIDGET(window));
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  /* g_strcmp0 accepts NULL, so an unset variable simply means no automation. */
  const gboolean automation = g_strcmp0(g_getenv("VELIC_AUTOMATION"), "1") == 0;
  WebKitWebContext *context = webkit_web_context_new();
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  /* The context, the content manager and the automation flag can only be set while the view is
     constructed, hence g_object_new with properties instead of setters afterwards. */
  WebKitWebView *view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                     "user-content-manager", content, "settings", settings,
                                                     "is-controlled-by-automation", automation, NULL));
  /* The view holds its own reference to the settings; this gives up ours. */
  g_object_unref(settings);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  /* Connected before the handler is registered, so that no message can arrive unheard. The "echo"
     after the colons must equal the registered name. */
  g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_echo), view);
  webkit_user_content_manager_register_script_message_handler(content, "echo");
  g_object_unref(content);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_signal_connect(view, "close", G_CALLBACK(on_close), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* gtk_init has already taken its own options out of argv, so the first one left is the URI. */
  if (argc > 1) {
    webkit_web_view_load_uri(view, argv[1]);
  } else {
    webkit_web_view_load_html(view, trivial_page, "file:///velic-bench-reference/");
  }
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
