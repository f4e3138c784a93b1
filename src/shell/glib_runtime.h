#pragma once
// The run time of commands on GLib: a first-in-first-out queue of tasks drained on the
// main thread, a small pool for asynchronous tasks and a blocking pool that grows with
// demand. Every method is thread-safe.

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

#include "command.h"

namespace velic::shell {

class MainQueue {
public:
    // Runs `task` on the main thread after every task posted before it.
    void post(std::function<void()> task);

private:
    static gboolean drain(gpointer self);
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_scheduled = false;
};

class GlibRuntime final : public CommandRuntime {
public:
    explicit GlibRuntime(MainQueue& main_queue);
    ~GlibRuntime() override;
    GlibRuntime(const GlibRuntime&) = delete;
    GlibRuntime& operator=(const GlibRuntime&) = delete;

    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> work) override;
    Status post_to_main(std::function<void()> task) override;

private:
    static void run_task(gpointer task, gpointer pool_name);
    MainQueue& m_main_queue;
    GThreadPool* m_async_pool = nullptr;
    GThreadPool* m_blocking_pool = nullptr;
};

}  // namespace velic::shell
