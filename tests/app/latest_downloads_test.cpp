// Which found units hold a download that passed: the fact the result file of a download-only run rests on.
#include <gtest/gtest.h>

#include <functional>

#include "app/latest_downloads.h"

namespace tamselgp::app {
namespace {

using operations::OperationKind;
using operations::OperationResult;

struct LatestDownloadsCase {
  const char* name;
  std::function<void(LatestDownloads&)> events;  // after a search that found units 1 and 2
  bool everyFoundUnitPassed;
};

void Download(LatestDownloads& downloads, int channel, OperationResult result) {
  downloads.OperationBegan(channel, OperationKind::Download);
  downloads.OperationEnded(channel, {OperationKind::Download, result, {}});
}

TEST(LatestDownloadsTest, EveryFoundUnitsOwnLatestDownloadMustHavePassed) {
  const LatestDownloadsCase cases[] = {
      {"no download yet", [](LatestDownloads&) {}, false},
      {"both passed",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
       },
       true},
      {"one unit passed twice, the other refused",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Failed);
         Download(d, 0, OperationResult::Passed);
       },
       false},
      {"a pass followed by a failed download",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         Download(d, 1, OperationResult::Failed);
       },
       false},
      {"a pass followed by a timed-out download",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         Download(d, 1, OperationResult::TimedOut);
       },
       false},
      {"a download still running after a pass",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         d.OperationBegan(1, OperationKind::Download);
       },
       false},
      {"a failure followed by a pass",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Failed);
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
       },
       true},
      {"other operations leave the downloads as they were",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         d.OperationBegan(1, OperationKind::Auto);
         d.OperationEnded(1, {OperationKind::Auto, OperationResult::Failed, "命令执行错误!"});
       },
       true},
      {"a unit that was not found does not stand in for a found one",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 2, OperationResult::Passed);
       },
       false},
      {"a new search forgets the downloads of the last one",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         d.SearchBegan();
         d.Found(0);
         d.Found(1);
       },
       false},
      {"a search that finds nobody vouches for nothing",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         d.SearchBegan();
         Download(d, 0, OperationResult::Passed);
       },
       false},
  };
  for (const LatestDownloadsCase& c : cases) {
    LatestDownloads downloads;
    downloads.SearchBegan();
    downloads.Found(0);
    downloads.Found(1);
    c.events(downloads);
    EXPECT_EQ(downloads.EveryFoundUnitPassed(), c.everyFoundUnitPassed) << c.name;
  }
}

}  // namespace
}  // namespace tamselgp::app
