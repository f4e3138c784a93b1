// Linked cancel tokens: a job's token reaches the work it hands out, never the other way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/cancel_token.h"

namespace velic::platform {
namespace {

using namespace std::chrono_literals;

TEST(CancelToken, ALinkedTokenFollowsItsJobButNotTheOtherWayRound) {
    CancelToken job;
    CancelToken first = job.linked();
    CancelToken second = job.linked();
    CancelToken below = first.linked();

    second.cancel();
    EXPECT_TRUE(second.is_cancelled());
    EXPECT_FALSE(job.is_cancelled());
    EXPECT_FALSE(first.is_cancelled());

    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        job.cancel();
    });
    EXPECT_TRUE(below.wait_for(10s)) << "a cancel of the job wakes a wait on a token linked to a linked token";
    canceller.join();
    EXPECT_TRUE(first.is_cancelled());

    EXPECT_TRUE(job.linked().is_cancelled()) << "a token linked to a cancelled job starts cancelled";
}

}  // namespace
}  // namespace velic::platform
