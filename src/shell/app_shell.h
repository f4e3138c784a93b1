#pragma once
// The application shell: the one window "main" with its web view, the page scheme, the
// asset protocol, the bridge between the page and the native side, and the services.
// Main thread only, except where a member says otherwise.

#include <memory>
#include <optional>

#include "config.h"
#include "lib.h"

namespace velic::shell {

struct ShellOptions {
    bool automation = false;  // VELIC_AUTOMATION=1: WebDriver may drive the window
    std::optional<std::filesystem::path> dialog_answers;  // automation only: scripted dialog answers
};

// Reads the options from the environment: automation only when VELIC_AUTOMATION is "1".
ShellOptions shell_options_from_environment();

// Creates the window, calls the setup hook and runs the event loop until the window
// closes. Returns the process exit code.
int run_shell(AppContext context, ShellOptions options);

}  // namespace velic::shell
