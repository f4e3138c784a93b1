#pragma once
// The program's native side as the entry point and the shell see it: run(), the command
// dispatcher and table (dispatcher.h, command_table.h), the argument readers
// (command_arguments.h, json_reading.h) and start-up (startup.h).

#include "command.h"
#include "command_arguments.h"
#include "command_table.h"
#include "dispatcher.h"
#include "json_reading.h"
#include "startup.h"

namespace velic {

// Assembles the shell, builds the configuration and runs the event loop. Never returns
// normally. Defined by the shell (shell/run.cpp).
[[noreturn]] void run();

}  // namespace velic
