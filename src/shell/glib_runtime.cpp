/*
 * Runs closures either on the thread that serves GLib's default main context or on one of two
 * thread pools. A closure bound for a pool travels as a heap-allocated std::function, which
 * run_task takes back and frees. MainQueue collects its tasks under a mutex and has at most one
 * drain waiting to start.
 */
#include "shell/glib_runtime.h"

#include <cstdio>
#include <memory>

#include "shell/gobject_ptr.h"

namespace velic::shell {

void MainQueue::post(std::function<void()> task) {
    std::lock_guard guard(m_mutex);
    m_tasks.push_back(std::move(task));
    if (!m_scheduled) {
        m_scheduled = true;
        // The source holds a bare pointer to the queue, so the queue must outlive a pending drain.
        g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
    }
}

gboolean MainQueue::drain(gpointer self) {
    auto* queue = static_cast<MainQueue*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(queue->m_mutex);
        batch.swap(queue->m_tasks);
        // Cleared under the same lock as the swap: a concurrent post either joins this batch or
        // schedules the next drain.
        queue->m_scheduled = false;
    }
    // Runs without the lock, so a task may itself call post.
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
}

namespace {
constexpr int async_threads = 4;
}

GlibRuntime::GlibRuntime(MainQueue& main_queue) : m_main_queue(main_queue) {
    GErrorOut error;
    m_async_pool = g_thread_pool_new(&GlibRuntime::run_task, const_cast<char*>("async"), async_threads, FALSE, error.out());
    // -1: no upper bound, the pool grows with demand (a body may wait on a dialog or a lock).
    m_blocking_pool = g_thread_pool_new(&GlibRuntime::run_task, const_cast<char*>("blocking"), -1, FALSE, nullptr);
}

GlibRuntime::~GlibRuntime() {
    // The process ends with the event loop; running work is not waited for.
    if (m_async_pool) g_thread_pool_free(m_async_pool, TRUE, FALSE);
    if (m_blocking_pool) g_thread_pool_free(m_blocking_pool, TRUE, FALSE);
}

void GlibRuntime::run_task(gpointer task, gpointer) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(task));
    (*owned)();
}

void GlibRuntime::spawn(std::function<void()> task) {
    g_thread_pool_push(m_async_pool, new std::function<void()>(std::move(task)), nullptr);
}

void GlibRuntime::spawn_blocking(std::function<void()> work) {
    g_thread_pool_push(m_blocking_pool, new std::function<void()>(std::move(work)), nullptr);
}

Status GlibRuntime::post_to_main(std::function<void()> task) {
    m_main_queue.post(std::move(task));
    return success();
}

}  // namespace velic::shell
