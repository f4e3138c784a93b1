/*
 * Keeps a bounded in-memory log of calls, compiled only with VELIC_TEST_HOOKS: recorders append
 * under one mutex, and a taker swaps the whole log out and turns it into JSON. The log and its
 * mutex are function-local statics, built on first use. Code that touches calls() must hold
 * log_mutex().
 */
#include "fs_call_log.h"

#ifdef VELIC_TEST_HOOKS

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace velic::test_hooks {

namespace {

constexpr std::size_t max_calls = 200'000;

std::mutex& log_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<FsCall>& calls() {
    static std::vector<FsCall> recorded;
    return recorded;
}

}  // namespace

std::int64_t fs_call_clock_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void record_fs_call(FsCall call) {
    std::lock_guard guard(log_mutex());
    if (calls().size() < max_calls) calls().push_back(std::move(call));
}

nlohmann::json take_fs_calls() {
    std::vector<FsCall> taken;
    {
        // The lock covers the swap alone, so building the JSON below does not hold up threads that
        // are recording.
        std::lock_guard guard(log_mutex());
        taken.swap(calls());
    }
    nlohmann::json list = nlohmann::json::array();
    for (const FsCall& call : taken) {
        list.push_back(nlohmann::json{{"baseDir", call.base_dir},
                                      {"command", call.command},
                                      {"endedUs", call.ended_us},
                                      {"path", call.path},
                                      {"startedUs", call.started_us}});
    }
    return list;
}

}  // namespace velic::test_hooks

#endif
