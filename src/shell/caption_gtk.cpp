/*
 * Colours a window's own GTK header bar from numbered caption attributes.
 * install_caption_header_bar puts the bar in place, native_handle admits only a window that has
 * one, and set_attribute then either swaps a style class (20) or loads new CSS into a provider (35
 * and 36). The providers are kept as object data on the window, so a later colour replaces the
 * earlier one instead of piling up, and they go when the window goes.
 */
#include "shell/caption_gtk.h"

#include <string>

#include "shell/gobject_ptr.h"

namespace velic::shell {

namespace {

constexpr std::int32_t status_ok = 0;
constexpr auto status_failed = static_cast<std::int32_t>(0x80004005u);        // unspecified failure
constexpr auto status_invalid_argument = static_cast<std::int32_t>(0x80070057u);

// Doubles as the list of colour attributes: set_attribute refuses a number that gives null here
// before provider_for uses the key.
const char* provider_key(int attribute) {
    switch (attribute) {
        case 35: return "velic-caption-colour";
        case 36: return "velic-caption-text-colour";
        default: return nullptr;
    }
}

void add_provider_to_tree(GtkWidget* widget, GtkStyleProvider* provider);

void add_provider_to_child(GtkWidget* child, gpointer provider) {
    add_provider_to_tree(child, static_cast<GtkStyleProvider*>(provider));
}

// A provider added to a style context styles that widget alone, not its children, so it is
// attached to each widget of the tree in turn. forall also reaches internal children, which
// foreach would skip. Widgets added to the bar later are not covered.
void add_provider_to_tree(GtkWidget* widget, GtkStyleProvider* provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), provider,
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), add_provider_to_child, provider);
}

// The window's provider for one attribute, created and attached on first use.
GtkCssProvider* provider_for(GtkWindow* window, GtkWidget* header_bar, int attribute) {
    const char* key = provider_key(attribute);
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(window), key));
    if (provider) return provider;
    auto created = adopt(gtk_css_provider_new());
    provider = created.get();
    // The window keeps the provider from here on.
    g_object_set_data_full(G_OBJECT(window), key, created.release(), g_object_unref);
    // The background rule names the headerbar node only, so one context is enough; the `*` rule
    // for the text colour has to reach the label and the buttons.
    if (attribute == 35) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(header_bar), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    } else {
        add_provider_to_tree(header_bar, GTK_STYLE_PROVIDER(provider));
    }
    return provider;
}

}  // namespace

Result<void*> GtkCaptionBackend::native_handle(void* window) {
    if (!window || !GTK_IS_WINDOW(window)) return fail("the caller is not a GTK window");
    GtkWidget* title_bar = gtk_window_get_titlebar(GTK_WINDOW(window));
    if (!title_bar || !GTK_IS_HEADER_BAR(title_bar)) return fail("the window draws no caption of its own");
    return window;
}

std::int32_t GtkCaptionBackend::set_attribute(void* handle, int attribute, std::uint32_t value) {
    auto* window = GTK_WINDOW(handle);
    GtkWidget* header_bar = gtk_window_get_titlebar(window);
    if (!header_bar) return status_failed;
    if (attribute == 20) {
        GtkStyleContext* style = gtk_widget_get_style_context(header_bar);
        // Taking the opposite class off first keeps at most one of the two on the bar; removing a
        // class that is not there does nothing.
        gtk_style_context_remove_class(style, value ? "velic-caption-light" : "velic-caption-dark");
        gtk_style_context_add_class(style, value ? "velic-caption-dark" : "velic-caption-light");
        return status_ok;
    }
    if (!provider_key(attribute)) return status_invalid_argument;
    const std::string colour = colour_reference_to_css(value);
    const std::string css = attribute == 35
                                ? "headerbar { background: " + colour + "; background-image: none; box-shadow: none; }"
                                : "* { color: " + colour + "; -gtk-icon-style: symbolic; }";
    // Loading replaces all the CSS the provider held, so only the last colour counts.
    GtkCssProvider* provider = provider_for(window, header_bar, attribute);
    GErrorOut error;
    if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, error.out())) return status_failed;
    return status_ok;
}

void GtkCaptionBackend::retain(void* window) {
    if (window) g_object_ref(window);
}

void GtkCaptionBackend::release(void* window) {
    if (window) g_object_unref(window);
}

void install_caption_header_bar(GtkWindow* window, const char* title) {
    GtkWidget* header_bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_bar), TRUE);
    // The custom title replaces the bar's built-in one, so the label carries the "title" class for
    // themes to style it alike.
    GtkWidget* label = gtk_label_new(title);
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "title");
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header_bar), label);
    gtk_widget_show_all(header_bar);
    // Call this before the window is realized: GTK warns when a title bar is set on a realized
    // one.
    gtk_window_set_titlebar(window, header_bar);
}

bool window_prefers_dark(GtkWindow* window) {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    g_autofree gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
    // The explicit setting wins; otherwise the theme's name decides, so "Adwaita-dark" is dark and
    // "Adwaita" is not.
    if (prefer_dark) return true;
    if (!theme_name) return false;
    const std::string name = theme_name;
    return name.ends_with("-dark") || name.ends_with("-Dark") || name.ends_with(":dark");
}

}  // namespace velic::shell
