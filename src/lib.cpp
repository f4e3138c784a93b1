/*
 * Prints one notice to stderr and answers every handler call with false.
 */
#include "lib.h"

#include <cstdio>

namespace velic {

void run() { std::fputs("Velic Zizi: the shell is not built yet.\n", stderr); }

bool invoke_handler(Call, const AppEnvironment&, CommandRuntime&) { return false; }

}  // namespace velic
