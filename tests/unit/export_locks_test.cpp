/*
 * Exercises a lock that can be free, held or permanently broken, and a registry that keeps a
 * cancellation flag per job id. A guard that is reset frees its lock, while one destroyed by a
 * passing exception leaves it broken for later callers. The flag handed out at registration shares
 * state with the registry, so a cancellation made afterwards shows through it.
 */
#include "export_locks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velic {
namespace {

TEST(BreakableLock, TryLockIsBusyWhileHeldAndFreeAfterwards) {
    BreakableLock lock;
    auto [first_state, first_guard] = lock.try_lock();
    ASSERT_EQ(first_state, BreakableLock::TryState::acquired);
    EXPECT_EQ(lock.try_lock().first, BreakableLock::TryState::busy);
    // An ordinary release, with no exception in flight, so the lock becomes free again rather than
    // broken.
    first_guard.reset();
    EXPECT_EQ(lock.try_lock().first, BreakableLock::TryState::acquired);
}

TEST(BreakableLock, AHolderEndingAbnormallyBreaksItForGood) {
    BreakableLock lock;
    try {
        auto guard = lock.lock();
        ASSERT_TRUE(guard);
        throw std::runtime_error("holder fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.is_broken());
    EXPECT_EQ(lock.try_lock().first, BreakableLock::TryState::broken);
    EXPECT_FALSE(lock.lock().has_value());
}

TEST(JobRegistry, CancelSetsTheFlagOnlyForTheRegisteredJob) {
    JobRegistry registry;
    auto flag = registry.register_job("job-1");
    ASSERT_TRUE(flag.ok());
    // Cancelling an id that was never registered still succeeds.
    ASSERT_TRUE(registry.cancel("job-2").ok());
    EXPECT_FALSE(flag.value().is_cancelled());
    ASSERT_TRUE(registry.cancel("job-1").ok());
    EXPECT_TRUE(flag.value().is_cancelled());
    EXPECT_TRUE(registry.is_cancelled("job-1").value());
    registry.clear("job-1");
    EXPECT_FALSE(registry.is_cancelled("job-1").value());
}

TEST(JobRegistry, BrokenRegistryAnswersStateUnavailable) {
    JobRegistry registry;
    registry.mark_broken();
    EXPECT_EQ(registry.register_job("a").error(), "Export state unavailable.");
    EXPECT_EQ(registry.cancel("a").error(), "Export state unavailable.");
}

}  // namespace
}  // namespace velic
