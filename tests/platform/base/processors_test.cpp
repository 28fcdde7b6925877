#include "platform/base/processors.h"

#include <thread>

#include <gtest/gtest.h>

#include "support/resource_limits.h"

namespace hoarvale::platform {
namespace {

// The count follows what the process may use, not what the machine has: a process held to one processor is told
// one, however many the machine has.
TEST(ProcessorsAvailable, CountsWhatTheProcessMayRunOn)
{
    const int all = ProcessorsAvailable();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    {
        const testing::OneProcessor one;
        if (!one.Pinned())
            GTEST_SKIP() << "this system does not let a process be held to one processor";
        EXPECT_EQ(ProcessorsAvailable(), 1);
    }
    EXPECT_EQ(ProcessorsAvailable(), all);
}

}  // namespace
}  // namespace hoarvale::platform
