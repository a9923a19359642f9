// Every structure operation in these tests checks the grid's invariants as
// it returns; a broken one fails the test that ran the operation.
#include <gtest/gtest.h>

#include "grid/core/KelGrid.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

void FailTest(const TCustomKelGrid&, const std::string& Broken) {
  ADD_FAILURE() << "grid invariant broken after a structure operation: " << Broken;
}

class InvariantReportEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TCustomKelGrid::SetInvariantReport(&FailTest); }
  void TearDown() override { TCustomKelGrid::SetInvariantReport(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new InvariantReportEnvironment);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
