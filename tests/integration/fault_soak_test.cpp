// The fault soak in short: ten simulated units through a few hundred seeded steps of commands and faults;
// every invariant of the soak must hold after every step (sim/soak/fault_soak.h). The long form is
// bench/fault_soak.cpp.
#include <gtest/gtest.h>

#include <ostream>

#include "soak/fault_soak.h"

namespace tamselgp::soak {
namespace {

/// A seed, a part and a number of steps: the small RA part moves a tenth of the bytes of the RH850 part
/// (which has all three areas), so the sanitizer build runs the suite in seconds.
struct SoakCase {
  std::uint32_t seed;
  const char* part;
  long steps;
};

void PrintTo(const SoakCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.part << ", " << c.steps << " steps";
}

class FaultSoakTest : public ::testing::TestWithParam<SoakCase> {};

TEST_P(FaultSoakTest, EveryOperationEndsAndNoFaultPassesForGood) {
  SoakOptions options;
  options.seed = GetParam().seed;
  options.part = GetParam().part;
  options.steps = GetParam().steps;
  FaultSoak soak(options);
  soak.Run();
  const SoakFigures& figures = soak.Figures();
  EXPECT_EQ(figures.violations, 0) << "seed " << options.seed << ", " << options.part << "\n" << FormatFigures(figures);
  // The mix reached what it is meant to: operations ended every way, and faults were injected.
  ASSERT_GT(figures.operations, 5 * options.steps) << FormatFigures(figures);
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

INSTANTIATE_TEST_SUITE_P(Seeds, FaultSoakTest,
                         ::testing::Values(SoakCase{1, "R7F701401xxxx", 50}, SoakCase{2, "R7FA2E1A53CFL", 60},
                                           SoakCase{3, "R7FA2E1A53CFL", 60}),
                         [](const ::testing::TestParamInfo<SoakCase>& info) {
                           return "Seed" + std::to_string(info.param.seed) + "_" + info.param.part;
                         });

}  // namespace
}  // namespace tamselgp::soak
