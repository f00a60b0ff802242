#include "net/common/CommonChannel.h"

#include <gtest/gtest.h>

namespace Framework::Net {
namespace {

// Alone in its process, so no channel has taken a session before.
TEST(FirstSessionTest, TheFirstSessionOfAProcessIs65536) {
    EXPECT_EQ(CommonChannel::NextSession(), 65536);
    EXPECT_EQ(CommonChannel::NextSession(), 65537);
}

}  // namespace
}  // namespace Framework::Net
