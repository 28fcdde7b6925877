/*
 * Installs two counting handlers in turn and beeps through them, to show that MessageBeep calls
 * whichever is installed and that SetBeepHandler hands back the one it replaces.
 */
#include "platform/base/beep.h"

#include <gtest/gtest.h>

namespace hoarvale::platform {
namespace {

TEST(Beep, GoesThroughTheInstalledHandlerUntilItIsReplaced)
{
    int first = 0, second = 0;
    const BeepHandler original = SetBeepHandler([&] { ++first; });
    MessageBeep();
    MessageBeep();
    const BeepHandler previous = SetBeepHandler([&] { ++second; });
    MessageBeep();
    // Restored before the checks, since a fatal one returns early and the installed lambda refers
    // to a local.
    SetBeepHandler(original);

    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(previous);
    previous();
    EXPECT_EQ(first, 3) << "the handler handed back is the one that was installed";
}

}  // namespace
}  // namespace hoarvale::platform
