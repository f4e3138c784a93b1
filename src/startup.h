#pragma once
// The configuration build at start-up.

#include <cstddef>

#include "config.h"

namespace velic {

inline constexpr std::size_t startup_thread_stack_size = 8 * 1024 * 1024;
inline constexpr int startup_failure_exit_code = 101;

// Builds the configuration on a thread with an 8 MiB stack and waits for it. When the
// thread cannot start or the build ends abnormally, writes one line to standard error and
// exits the process with code 101.
AppContext build_context_on_startup_thread(PageAssets assets);

}  // namespace velic
