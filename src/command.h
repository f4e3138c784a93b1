#pragma once
// What the command dispatcher and the command bodies share with the shell.
// Plain C++: the shell adapts these to GTK/WebKit; tests supply fakes.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_reading.h"
#include "result.h"

namespace velic {

using json = nlohmann::json;

// The answer to one call: a JSON result, or one sentence that rejects the page's promise.
struct CommandReply {
    bool ok = true;
    json value;         // when ok (null for commands without a result)
    std::string error;  // when !ok
    // When ok and set: the result as JSON text written by the command, sent as it stands
    // (for records whose members keep an order of their own). Takes the place of `value`.
    std::optional<std::string> value_text;

    static CommandReply success(json value = nullptr) { return {true, std::move(value), {}, std::nullopt}; }
    static CommandReply success_text(std::string text) { return {true, nullptr, {}, std::move(text)}; }
    static CommandReply failure(std::string sentence) { return {false, nullptr, std::move(sentence), std::nullopt}; }
};

// Settles the page's promise exactly once. Thread-safe: may be called from any thread.
using Responder = std::function<void(CommandReply)>;

// A per-call progress channel. send() is thread-safe; messages are numbered from 0 in the
// order sent and always reach the page before the reply of the call that carried the channel.
class ProgressChannel {
public:
    virtual ~ProgressChannel() = default;
    virtual void send(const json& message) = 0;
};

// The window whose web view made the call.
struct CallingWindow {
    std::string label;               // "main" for the main window
    bool is_window_web_view = true;  // false when the caller is not a top-level window's web view
    void* native = nullptr;          // the shell's window object (GtkWindow*), opaque to core
};

// Services of the desktop that command bodies call. Implemented by the shell on GTK/GIO;
// tests supply fakes. Every method may be called from a worker thread and may block it.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    struct FileFilter {
        std::string name;
        std::vector<std::string> patterns;  // glob patterns, e.g. "*"
        bool executables_only = false;
    };
    // Shows the native open-file dialog on the main thread and waits for it.
    // nullopt when the user cancels; the chosen local path otherwise.
    virtual std::optional<std::string> choose_file(const std::string& title, const std::vector<FileFilter>& filters) = 0;
    // Opens a web page in the desktop's default browser.
    virtual Status open_url(const std::string& url) = 0;
    // Shows an item selected in the file manager (falls back to opening its folder).
    virtual Status reveal_item(const std::filesystem::path& path) = 0;
};

// What the commands may know of the running application; never sent by the page.
struct AppEnvironment {
    std::filesystem::path app_data_dir;  // XDG data folder joined with the identifier
    DesktopServices* desktop = nullptr;
};

// Where asynchronous command work runs. Implemented by the shell (GLib thread pools);
// tests use plain threads. All methods are thread-safe.
class CommandRuntime {
public:
    virtual ~CommandRuntime() = default;
    // A task on the asynchronous run time.
    virtual void spawn(std::function<void()> task) = 0;
    // Work on the blocking pool, which grows with demand.
    virtual void spawn_blocking(std::function<void()> work) = 0;
    // A task on the main thread (the GUI thread), run in the order posted.
    virtual Status post_to_main(std::function<void()> task) = 0;
};

// One call from the page, as the shell hands it to the dispatcher.
struct Call {
    std::string name;
    json args = json::object();
    // Member names the page gave twice within the arguments, as parsed from its message
    // (pointers relative to `args`); the call is refused when there is any.
    std::vector<DuplicateField> duplicate_fields;
    CallingWindow window;
    Responder respond;
    // Turns the JSON value the page sent for a channel argument into a channel;
    // nullptr when the value is not a channel.
    std::function<std::shared_ptr<ProgressChannel>(const json&)> channel_for;
};

}  // namespace velic
