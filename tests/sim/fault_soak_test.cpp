// The fault soak in short: ten simulated units through a few hundred seeded steps of commands and faults;
// every invariant of the soak must hold after every step (sim/soak/fault_soak.h). The long form is
// bench/fault_soak.cpp.
#include <gtest/gtest.h>

#include "soak/fault_soak.h"

namespace tamselgp::soak {
namespace {

class FaultSoakTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FaultSoakTest, EveryOperationEndsAndNoFaultPassesForGood) {
  SoakOptions options;
  options.seed = GetParam();
  options.steps = 60;
  FaultSoak soak(options);
  soak.Run();
  const SoakFigures& figures = soak.Figures();
  EXPECT_EQ(figures.violations, 0) << "seed " << options.seed << "\n" << FormatFigures(figures);
  // The mix reached what it is meant to: operations ended every way, and faults were injected.
  ASSERT_GT(figures.operations, 300) << FormatFigures(figures);
  long passed = 0, failed = 0, timedOut = 0;
  for (const auto& [kind, counts] : figures.outcomes) {
    passed += counts[0];
    failed += counts[1];
    timedOut += counts[2];
  }
  EXPECT_GT(passed, 0);
  EXPECT_GT(failed, 0);
  EXPECT_GT(timedOut, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultSoakTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace tamselgp::soak
