/*
 * Answers open, save and message requests either with GTK dialogs or from a prepared list. The GTK
 * path is asynchronous: show_chooser moves the dialog and the responder into a heap request and
 * returns, and on_chooser_response later takes that request back, turns the selection into JSON
 * and responds. A cancelled chooser is a success with null, not a failure. The scripted service
 * responds before its method returns and picks answers by position, so its open and save calls
 * share one counter.
 */
#include "shell/dialogs.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shell/gobject_ptr.h"

namespace velic::shell {

namespace {

// A missing key and a value of the wrong type both read as empty, so callers treat them like an
// option that was not given.
std::string string_option(const json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool bool_option(const json& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_boolean() && found->get<bool>();
}

// A file that matches one of the patterns (any name when there are none) and may be run.
gboolean executable_matches(const GtkFileFilterInfo* info, gpointer data) {
    // Folders usually carry the executable bit too, so they are ruled out by a test of their own.
    if (!info->filename || g_file_test(info->filename, G_FILE_TEST_IS_DIR) ||
        !g_file_test(info->filename, G_FILE_TEST_IS_EXECUTABLE)) {
        return FALSE;
    }
    const auto& patterns = *static_cast<const std::vector<std::string>*>(data);
    if (patterns.empty()) return TRUE;
    GCharPtr name(g_path_get_basename(info->filename));
    for (const auto& pattern : patterns) {
        if (g_pattern_match_simple(pattern.c_str(), name.get())) return TRUE;
    }
    return FALSE;
}

// GTK calls this when it drops the filter; it pairs with the `new` in add_filters.
void free_patterns(gpointer data) { delete static_cast<std::vector<std::string>*>(data); }

// Entries of the wrong type are skipped rather than refused, so one bad filter does not stop the
// dialog.
void add_filters(GtkFileChooser* chooser, const json& options) {
    const auto filters = options.find("filters");
    if (filters == options.end() || !filters->is_array()) return;
    for (const json& filter : *filters) {
        if (!filter.is_object()) continue;
        // The new filter has a floating reference that the chooser takes over in
        // gtk_file_chooser_add_filter, so nothing in between may leave the loop round.
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, string_option(filter, "name").c_str());
        // Native callers give glob patterns of their own and may ask for executables only.
        std::vector<std::string> patterns;
        for (const json& pattern : filter.value("patterns", json::array())) {
            if (pattern.is_string()) patterns.push_back(pattern.get<std::string>());
        }
        // A GTK filter shows a file when any one of its rules matches. Patterns added beside the
        // executable test would therefore let plain files through, so the custom rule checks both
        // together. Extensions given as well remain further alternatives.
        if (filter.value("executablesOnly", false)) {
            gtk_file_filter_add_custom(gtk_filter, GTK_FILE_FILTER_FILENAME, executable_matches,
                                       new std::vector<std::string>(std::move(patterns)), free_patterns);
        } else {
            for (const auto& pattern : patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        }
        const json extensions = filter.value("extensions", json::array());
        for (const json& extension : extensions) {
            if (!extension.is_string()) continue;
            const std::string text = extension.get<std::string>();
            if (text == "*") {
                gtk_file_filter_add_pattern(gtk_filter, "*");
                continue;
            }
            // GTK 3 patterns are case-sensitive; match the extension in any case.
            std::string pattern = "*.";
            // Each letter becomes a two-letter class and other characters stay as they are: "7z"
            // gives "*.7[zZ]" and "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
            for (char c : text) {
                if (g_ascii_isalpha(c)) {
                    pattern += '[';
                    pattern += g_ascii_tolower(c);
                    pattern += g_ascii_toupper(c);
                    pattern += ']';
                } else {
                    pattern += c;
                }
            }
            gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// An existing folder is opened as it is. Otherwise the parent is opened if it exists, and the last
// part becomes the suggested name when saving: "/data/new.txt" opens /data and suggests "new.txt".
// If /data is missing too, the name is still suggested but the folder is left to GTK.
void apply_default_path(GtkFileChooser* chooser, const json& options, bool saving) {
    const std::string default_path = string_option(options, "defaultPath");
    if (default_path.empty()) return;
    const std::filesystem::path path(default_path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (saving) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// Keeps the native chooser alive while it is shown, as GTK does not own such a dialog by itself.
// `parent` is only borrowed. show_chooser fills the fields by position, so their order matters.
struct ChooserRequest {
    GObjectPtr<GtkFileChooserNative> dialog;
    Responder respond;
    bool saving;
    bool multiple;
    json filters;
    GtkWindow* parent;
};

// gtk_dialog_run spins a nested main loop, so other events are handled before this returns.
// Closing the dialog counts as a refusal, since only the Replace button gives ACCEPT.
bool confirm_replace(GtkWindow* parent, const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                               "A file named \"%s\" already exists. Do you want to replace it?", name.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_ACCEPT;
}

void on_chooser_response(GtkNativeDialog* native, int response, gpointer data) {
    // Takes the request back from the signal, so it is freed on each way out. The handler can
    // therefore serve a dialog only once; do not show the same chooser again.
    std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // Stays null for Cancel, for a selection without a file name and for a refused replacement.
    json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        // The answer is a list even when a single file was chosen, so its shape follows the option
        // and not the selection.
        if (request->multiple) {
            answer = json::array();
            GStringListPtr files(gtk_file_chooser_get_filenames(chooser));
            for (GSList* item = files.get(); item; item = item->next) answer.push_back(static_cast<char*>(item->data));
        } else {
            GCharPtr file(gtk_file_chooser_get_filename(chooser));
            if (file) {
                std::string path = file.get();
                if (request->saving) {
                    const std::string extended = apply_save_extension(path, request->filters);
                    std::error_code error;
                    // The chooser asked about the name as typed; ask again for the name we complete.
                    if (extended != path && std::filesystem::exists(extended, error) &&
                        !confirm_replace(request->parent, extended)) {
                        // Declining ends the request as a cancel; the chooser does not come back.
                        path.clear();
                    } else {
                        path = extended;
                    }
                }
                if (!path.empty()) answer = path;
            }
        }
    }
    // The dialog is let go before the responder runs, so `chooser` must not be used from here on.
    request->dialog.reset();
    request->respond(CommandReply::success(std::move(answer)));
}

void show_chooser(GtkWindow* parent, const json& options, Responder respond, bool saving) {
    // Saving overrides both options: a save dialog names exactly one file.
    const bool directory = !saving && bool_option(options, "directory");
    const bool multiple = !saving && bool_option(options, "multiple");
    const GtkFileChooserAction action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = string_option(options, "title");
    auto owned = adopt(gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent, action,
                                                               saving ? "_Save" : "_Open", "_Cancel"));
    GtkFileChooserNative* dialog = owned.get();
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!directory) add_filters(chooser, options);
    apply_default_path(chooser, options, saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // `dialog` was taken before this move, because `owned` is empty afterwards.
    auto* request = new ChooserRequest{std::move(owned), std::move(respond), saving, multiple,
                                       options.value("filters", json::array()), parent};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The response code is ignored: the OK button and closing the dialog are answered alike.
void on_message_response(GtkDialog* dialog, int, gpointer data) {
    std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*respond)(CommandReply::success());
}

}  // namespace

void GtkDialogService::open(const json& options, Responder respond) { show_chooser(m_parent, options, std::move(respond), false); }

void GtkDialogService::save(const json& options, Responder respond) { show_chooser(m_parent, options, std::move(respond), true); }

void GtkDialogService::message(const json& options, Responder respond) {
    const std::string kind = string_option(options, "kind");
    const GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING : kind == "error" ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
    // The text goes in through "%s", so a percent sign in it is shown as it is and not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(m_parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                                               string_option(options, "message").c_str());
    const std::string title = string_option(options, "title");
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // The copy on the heap outlives this call; on_message_response deletes it.
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new Responder(std::move(respond)));
    gtk_widget_show(dialog);
}

// The file is read again for each dialog, while the position carries on even when the list cannot
// be read. With ["/a", null] the first call gives "/a", the second null, and the third null
// because the list has run out.
json ScriptedDialogService::next_answer() {
    std::ifstream in(m_answers);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json answers = parse_json_or_discarded(text);
    const std::size_t index = m_used++;
    if (!answers.is_array() || index >= answers.size()) return nullptr;
    return answers[index];
}

void ScriptedDialogService::open(const json& options, Responder respond) {
    json answer = next_answer();
    if (!answer.is_null() && !answer.is_string() && !answer.is_array()) answer = nullptr;
    // Gives a lone path the list shape that the GTK chooser answers with when several files may be
    // chosen.
    if (answer.is_string() && bool_option(options, "multiple")) answer = json::array({answer});
    respond(CommandReply::success(std::move(answer)));
}

void ScriptedDialogService::save(const json& options, Responder respond) {
    json answer = next_answer();
    // A list counts as Cancel here, since a save has one path. No question is asked about
    // replacing an existing file.
    if (!answer.is_string()) return respond(CommandReply::success(nullptr));
    respond(CommandReply::success(apply_save_extension(answer.get<std::string>(), options.value("filters", json::array()))));
}

void ScriptedDialogService::message(const json&, Responder respond) { respond(CommandReply::success()); }

}  // namespace velic::shell
