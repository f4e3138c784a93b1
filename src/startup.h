#pragma once
// Start-up: the configuration build on its own thread and the setup hook.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "config.h"

namespace velic {

inline constexpr std::size_t startup_thread_stack_size = 8 * 1024 * 1024;
inline constexpr int startup_failure_exit_code = 101;

// Builds the configuration on a thread with an 8 MiB stack and waits for it. When the
// thread cannot start or the build ends abnormally, writes one line to standard error and
// exits the process with code 101.
AppContext build_context_on_startup_thread(PageAssets assets);

// What the setup hook needs of the running application. Implemented by the shell.
class ShellApplication {
public:
    virtual ~ShellApplication() = default;
    // The window labelled "main" with its web view, when it exists.
    virtual std::optional<CallingWindow> main_window() = 0;
    // The window's current theme: true when dark; nullopt when it cannot be read.
    virtual std::optional<bool> window_theme_is_dark(const CallingWindow& window) = 0;
    // Creates the update service from the configured settings and registers it.
    virtual Status register_update_service() = 0;
};

// The setup hook, called once on the main thread after the window "main" was created:
// applies the caption theme matching the window's theme and registers the update service.
Status setup_app(ShellApplication& app);

// "Failed to setup app: " + error
std::string setup_failure_sentence(std::string_view error);

}  // namespace velic
