// The grid's life phases: a scoped phase puts back what it found however its
// scope ends, so an inner scope leaves an outer one's phase up.
#include <gtest/gtest.h>

#include <stdexcept>

#include "grid/core/LifePhase.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(LifePhaseTest, ScopedPhasesRestoreWhatTheyFound) {
  for (int k = 0; k < TLifePhase::psCount; ++k) {
    const auto which = static_cast<TLifePhase::TScoped>(k);
    SCOPED_TRACE(k);
    TLifePhase p;
    {
      const auto outer = p.Enter(which);
      EXPECT_THROW(
          {
            const auto inner = p.Enter(which);
            throw std::runtime_error("raised on purpose");
          },
          std::runtime_error);
      EXPECT_TRUE(p.Raised(which)) << "the inner scope leaves the outer one's phase up";
      EXPECT_EQ(p.CheckInvariants(), "");
    }
    EXPECT_FALSE(p.Raised(which));
    EXPECT_EQ(p.CheckInvariants(), "");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
