/*
 * Checks that work handed over from other threads reaches the thread running the default GLib main
 * context, and that blocking work gets enough threads. Posted closures run only while that context
 * is iterated, so the tests that post spin it from their own thread until the expected results
 * appear. The pool test needs no main loop and just polls a counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/glib_runtime.h"

namespace velic::shell {
namespace {

// Runs the default main context until `done` holds or the time is up.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // FALSE keeps the iteration from blocking when nothing is pending, so the deadline is
        // still looked at; the short sleep stops the loop from burning a core.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(MainQueue, RunsTasksOnTheMainThreadInTheOrderEachThreadPosted) {
    MainQueue queue;
    // Has no lock because every task should run on this one thread. The flag below is atomic since
    // a misplaced task would set it from another thread.
    std::vector<std::pair<int, int>> seen;  // (thread, sequence)
    const auto main_thread = std::this_thread::get_id();
    std::atomic<bool> off_main{false};
    std::vector<std::thread> posters;
    for (int thread = 0; thread < 4; ++thread) {
        posters.emplace_back([&, thread] {
            for (int sequence = 0; sequence < 500; ++sequence) {
                queue.post([&, thread, sequence] {
                    if (std::this_thread::get_id() != main_thread) off_main = true;
                    seen.emplace_back(thread, sequence);
                });
            }
        });
    }
    // All 2000 tasks are posted before the context is first iterated, so posting must not wait for
    // the loop.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(spin_until([&] { return seen.size() == 2000; }));
    EXPECT_FALSE(off_main);
    std::vector<int> next(4, 0);
    for (const auto& [thread, sequence] : seen) {
        // Only the order within one thread counts: (0,0), (2,0), (0,1) passes, while (0,1) ahead
        // of (0,0) fails.
        EXPECT_EQ(sequence, next[thread]) << "thread " << thread;
        next[thread] = sequence + 1;
    }
}

TEST(GlibRuntime, TheBlockingPoolGrowsWithDemand) {
    MainQueue queue;
    GlibRuntime runtime(queue);
    // Every body waits until all have started: a pool of fixed small size would never get there.
    constexpr int bodies = 24;
    std::mutex mutex;
    std::condition_variable all_started;
    int started = 0;
    std::atomic<int> finished{0};
    for (int index = 0; index < bodies; ++index) {
        runtime.spawn_blocking([&] {
            std::unique_lock lock(mutex);
            ++started;
            all_started.notify_all();
            // Waiting releases the mutex so that other bodies can count themselves in. The time
            // limit turns too small a pool into a failed count instead of a hang.
            all_started.wait_for(lock, std::chrono::seconds(10), [&] { return started == bodies; });
            if (started == bodies) ++finished;
        });
    }
    // Longer than the 10 seconds a body may wait, so bodies that started together give up before
    // the test does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (finished < bodies && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(finished.load(), bodies);
}

TEST(GlibRuntime, TasksPostBackToTheMainThread) {
    MainQueue queue;
    GlibRuntime runtime(queue);
    std::vector<int> order;
    runtime.spawn([&] {
        // A failed ASSERT leaves only this lambda, not the test; the missing entry then makes the
        // spin below time out.
        ASSERT_TRUE(runtime.post_to_main([&] { order.push_back(1); }));
        ASSERT_TRUE(runtime.post_to_main([&] { order.push_back(2); }));
    });
    ASSERT_TRUE(spin_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace velic::shell
