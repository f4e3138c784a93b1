#include "shell/close_handshake.h"

#include <gtest/gtest.h>

namespace velic::shell {
namespace {

using Step = CloseHandshake::Step;

TEST(CloseHandshake, FirstRequestAsksThePageAndRepeatsWaitForTheSameAnswer) {
    CloseHandshake handshake;
    EXPECT_EQ(handshake.request(), Step::ask_page);
    EXPECT_TRUE(handshake.waiting());
    // The window's close button pressed again, or the driver's close during the wait.
    EXPECT_EQ(handshake.request(), Step::none);
    EXPECT_EQ(handshake.request(), Step::none);
    EXPECT_TRUE(handshake.answer());
    EXPECT_TRUE(handshake.closing());
    // The timer firing after the answer, a late second answer or request change nothing.
    EXPECT_FALSE(handshake.timeout());
    EXPECT_FALSE(handshake.answer());
    EXPECT_EQ(handshake.request(), Step::none);
}

TEST(CloseHandshake, TimeoutClosesOnceAndALateAnswerIsIgnored) {
    CloseHandshake handshake;
    ASSERT_EQ(handshake.request(), Step::ask_page);
    EXPECT_TRUE(handshake.timeout());
    EXPECT_TRUE(handshake.closing());
    EXPECT_FALSE(handshake.answer());
    EXPECT_FALSE(handshake.timeout());
}

TEST(CloseHandshake, AnAnswerWithoutARequestClosesNothing) {
    CloseHandshake handshake;
    EXPECT_FALSE(handshake.answer());
    EXPECT_FALSE(handshake.timeout());
    EXPECT_FALSE(handshake.waiting());
    EXPECT_FALSE(handshake.closing());
    // A later real request still asks the page.
    EXPECT_EQ(handshake.request(), Step::ask_page);
}

}  // namespace
}  // namespace velic::shell
