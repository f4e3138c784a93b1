// run(): assembles the shell, builds the configuration on the start-up thread and runs the
// event loop.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "lib.h"
#include "shell/app_shell.h"
#include "shell/embedded_page.h"
#include "startup.h"

namespace velic {

void run() {
    // The builder's parts: the dialog and file-system services, the setup hook and the
    // dispatcher are fixed parts of the shell (services.cpp, setup_app, invoke_handler).
    shell::ShellOptions options = shell::shell_options_from_environment();
    AppContext context = build_context_on_startup_thread(PageAssets{page::embedded_files(), page::script_digests()});
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("error while running Velic Zizi: cannot open the display\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const int code = shell::run_shell(std::move(context), std::move(options));
    std::fflush(stdout);
    std::fflush(stderr);
    // Nothing waits for running exports or open dialogs.
    std::_Exit(code);
}

}  // namespace velic
