// Which found units hold a download that passed: the fact the result file of a download-only run rests on.
#include <gtest/gtest.h>

#include <functional>

#include "app/latest_downloads.h"

namespace tamselgp::app {
namespace {

using operations::OperationKind;
using operations::OperationResult;

// One row of the table: the events played on a fresh LatestDownloads after the shared setup, where
// units 0 and 1 are found, and the answer EveryFoundUnitPassed must then give.
struct LatestDownloadsCase {
  const char* name;
  std::function<void(LatestDownloads&)> events;  // after a search that found units 1 and 2
  bool everyFoundUnitPassed;
};

/// An operation as the engine and then the production recorder tell it: begun, ended, its record line
/// written or not (`recordError`).
void Operation(LatestDownloads& downloads, int channel, OperationKind kind, OperationResult result,
               const std::string& recordError = {}) {
  // Both ends of the operation get this same outcome, so the plain end and the end that carries
  // its record entry describe one operation.
  const operations::OperationOutcome outcome{kind, result, {}};
  downloads.OperationBegan(channel, kind);
  downloads.OperationEnded(channel, outcome);
  // A not-written report comes between the plain end and the end with the record entry, so it
  // belongs to this operation. An empty recordError means the line was written, and then nothing
  // is reported.
  if (!recordError.empty()) downloads.RecordNotWritten(channel, recordError);
  downloads.OperationEnded(channel, outcome, log::RecordEntry{});
}

void Download(LatestDownloads& downloads, int channel, OperationResult result, const std::string& recordError = {}) {
  Operation(downloads, channel, OperationKind::Download, result, recordError);
}

// Only two things about this text matter here: Operation reports it only when it is non-empty, and
// the second test expects RecordError to give it back unchanged.
const std::string kFull = "cannot append to 'production-record.jsonl': No space left on device";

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
         // Unit 0's two passes cannot cover unit 1, whose only download failed.
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Failed);
         Download(d, 0, OperationResult::Passed);
       },
       false},
      {"a pass followed by a failed download",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         // Only each unit's latest download counts, so unit 1's earlier pass is overridden by the
         // failure.
         Download(d, 1, OperationResult::Failed);
       },
       false},
      {"a pass followed by a timed-out download",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         // A timeout counts as not passed, just as a failure does; the second test shows that
         // Latest reports it as Failed.
         Download(d, 1, OperationResult::TimedOut);
       },
       false},
      {"a download still running after a pass",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         // A download that has begun but not yet ended leaves the unit Running, which is not
         // passed.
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
         // An operation of another kind begins and ends on unit 1 without touching its latest
         // download.
         d.OperationBegan(1, OperationKind::Auto);
         d.OperationEnded(1, {OperationKind::Auto, OperationResult::Failed, "命令执行错误!"});
       },
       true},
      {"a unit that was not found does not stand in for a found one",
       [](LatestDownloads& d) {
         // Channel 2 was not found, so its pass counts for nobody, and unit 1 still has no
         // download.
         Download(d, 0, OperationResult::Passed);
         Download(d, 2, OperationResult::Passed);
       },
       false},
      {"a new search forgets the downloads of the last one",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         // The new search drops all earlier downloads; units 0 and 1 are found again but have no
         // download yet, so the answer is false.
         d.SearchBegan();
         d.Found(0);
         d.Found(1);
       },
       false},
      {"a download that passed but is not in the production record",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         // The download passed but its record line failed to be written, so it does not count.
         Download(d, 1, OperationResult::Passed, kFull);
       },
       false},
      {"a later download whose line is written",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed, kFull);
         // A later pass whose line is written takes the place of the unwritten one.
         Download(d, 1, OperationResult::Passed);
       },
       true},
      {"a line of another operation that is not written leaves the downloads as they were",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         Download(d, 1, OperationResult::Passed);
         // A record error reported during another kind of operation is not charged to unit 1's
         // download.
         Operation(d, 1, OperationKind::Auto, OperationResult::Passed, kFull);
       },
       true},
      {"an interrupted operation's unwritten line is not the next download's",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         // The error is reported with no operation begun. OperationInterrupted, which carries a
         // record entry, closes it off, so the download that follows starts clean.
         d.RecordNotWritten(1, kFull);
         d.OperationInterrupted(1, log::RecordEntry{});
         Download(d, 1, OperationResult::Passed);
       },
       true},
      {"a search that finds nobody vouches for nothing",
       [](LatestDownloads& d) {
         Download(d, 0, OperationResult::Passed);
         // SearchBegan with no Found call leaves no unit found. The answer is then false, not
         // vacuously true, even though channel 0 passed.
         d.SearchBegan();
         Download(d, 0, OperationResult::Passed);
       },
       false},
  };
  for (const LatestDownloadsCase& c : cases) {
    // Each case gets its own object, so no state carries over from one row to the next.
    LatestDownloads downloads;
    downloads.SearchBegan();
    downloads.Found(0);
    downloads.Found(1);
    c.events(downloads);
    EXPECT_EQ(downloads.EveryFoundUnitPassed(), c.everyFoundUnitPassed) << c.name;
  }
}

// What the download-only run's end reads for each channel: where its latest download stands and why its
// line is missing from the record.
TEST(LatestDownloadsTest, TellsEachChannelsLatestDownloadAndItsRecordLine) {
  LatestDownloads downloads;
  downloads.SearchBegan();
  downloads.Found(0);
  downloads.Found(1);
  downloads.Found(2);
  // The pass stands in Latest even though its line is unwritten; the error is kept beside it, and
  // RecordError returns it.
  Download(downloads, 0, OperationResult::Passed, kFull);
  Download(downloads, 1, OperationResult::TimedOut);
  downloads.OperationBegan(2, OperationKind::Download);
  EXPECT_EQ(downloads.Latest(0), LatestDownloads::Download::Passed);
  EXPECT_EQ(downloads.RecordError(0), kFull);
  EXPECT_EQ(downloads.Latest(1), LatestDownloads::Download::Failed);
  EXPECT_EQ(downloads.RecordError(1), "");
  EXPECT_EQ(downloads.Latest(2), LatestDownloads::Download::Running);
  // Channel 3 was never found or touched, so it has no download state.
  EXPECT_EQ(downloads.Latest(3), LatestDownloads::Download::None);
  EXPECT_FALSE(downloads.IsFound(3));

  // A new search clears the found flags, the latest states and the kept record errors all
  // together.
  downloads.SearchBegan();
  EXPECT_FALSE(downloads.IsFound(0));
  EXPECT_EQ(downloads.Latest(0), LatestDownloads::Download::None);
  EXPECT_EQ(downloads.RecordError(0), "") << "the new search forgets the old line too";
}

}  // namespace
}  // namespace tamselgp::app
