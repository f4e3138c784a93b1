#pragma once
// Test builds only: a record of the page's file-system service calls (which command, which path,
// when it started and ended), which the `test_fs_calls` command hands to end-to-end tests and the
// window benchmarks so they can count what the page reads. Thread-safe: the service's bodies run
// on the blocking pool.

#ifdef VELIC_TEST_HOOKS

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace velic::test_hooks {

struct FsCall {
    std::string command;   // "read_text_file", "read_dir", ...
    std::string path;      // the path argument as sent ("from" for copy_file)
    std::string base_dir;  // "appData" when the path is relative to the application-data folder
    std::int64_t started_us = 0;  // monotonic clock, microseconds
    std::int64_t ended_us = 0;
};

// The monotonic clock the record uses, in microseconds.
std::int64_t fs_call_clock_us();

// Appends one call. At most 200,000 calls are kept; later ones are dropped.
void record_fs_call(FsCall call);

// The calls recorded so far, in the order they ended, as
// [{"baseDir", "command", "endedUs", "path", "startedUs"}], and an empty record afterwards.
nlohmann::json take_fs_calls();

}  // namespace velic::test_hooks

#endif
