// The grid's counters: a guard is down again however its scope ends, a
// scoped batch counts itself back, and an unmatched end shows as a broken
// invariant.
#include <gtest/gtest.h>

#include <stdexcept>

#include "grid/core/UpdateCounters.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(UpdateCountersTest, GuardsComeDownWhenAnExceptionLeavesTheirScope) {
  for (int k = 0; k < TUpdateCounters::gkCount; ++k) {
    const auto kind = static_cast<TUpdateCounters::TGuardKind>(k);
    SCOPED_TRACE(k);
    TUpdateCounters c;
    EXPECT_THROW(
        {
          const auto batch = c.Hold();
          const auto guard = c.Guard(kind);
          EXPECT_TRUE(c.Raised(kind));
          EXPECT_FALSE(c.Idle());
          throw std::runtime_error("raised on purpose");
        },
        std::runtime_error);
    EXPECT_FALSE(c.Raised(kind));
    EXPECT_EQ(c.UpdateCount(), 0);
    EXPECT_TRUE(c.Idle());
  }
}

TEST(UpdateCountersTest, BatchesAndStructureOperationsCountBack) {
  TUpdateCounters c;
  c.EnterUpdate();
  c.EnterUpdate();
  EXPECT_FALSE(c.LeaveUpdate()) << "an inner end";
  EXPECT_TRUE(c.LeaveUpdate()) << "the outermost end";
  c.EnterStructure();
  c.EnterStructure();
  EXPECT_FALSE(c.LeaveStructure());
  EXPECT_TRUE(c.LeaveStructure());
  EXPECT_EQ(c.CheckInvariants(), "");

  c.LeaveUpdate();  // unmatched
  EXPECT_EQ(c.CheckInvariants(), "update batches closed more often than opened");
  c.ResetUpdate();
  c.LeaveStructure();
  EXPECT_EQ(c.CheckInvariants(), "structure operations ended more often than begun");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
