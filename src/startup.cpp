/*
 * Builds the application's configuration on a thread with an 8 MiB stack, and later runs the setup
 * step on the created window. The builder thread and its caller share one StartupJob on the
 * caller's stack; the join before the caller reads it makes that work without a lock.
 */
#include "startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "caption_theme.h"

namespace velic {

Status setup_app(ShellApplication& app) {
    if (auto window = app.main_window()) {
        // An unreadable theme counts as light. Without a window or a caption backend the theme is
        // skipped, and the update service is still registered.
        const bool dark = app.window_theme_is_dark(*window).value_or(false);
        if (CaptionBackend* backend = caption_backend()) apply_native_caption_theme(*backend, window->native, dark, std::cerr);
    }
    return app.register_update_service();
}

std::string setup_failure_sentence(std::string_view error) { return "Failed to setup app: " + std::string(error); }

namespace {

struct StartupJob {
    PageAssets assets;
    std::optional<AppContext> context;
    std::string failure;
};

void* build_context_thread(void* data) {
    auto* job = static_cast<StartupJob*>(data);
    // An exception leaving a thread's start function would end the process through std::terminate,
    // so it becomes text here and is reported after the join.
    try {
        job->context.emplace(generate_context(job->assets));
    } catch (const std::exception& error) {
        job->failure = error.what();
    } catch (...) {
        job->failure = "unknown error";
    }
    return nullptr;
}

}  // namespace

AppContext build_context_on_startup_thread(PageAssets assets) {
    StartupJob job{assets, std::nullopt, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, startup_thread_stack_size);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, build_context_thread, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(startup_failure_exit_code);
    }
    pthread_setname_np(thread, "context-build");  // at most 15 characters
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "building the generated configuration failed during its creation: %s\n",
                     job.failure.c_str());
        std::exit(startup_failure_exit_code);
    }
    return std::move(*job.context);
}

}  // namespace velic
