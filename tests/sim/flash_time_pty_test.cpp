// tamselgp-sim's timing model on a real pseudo-terminal: a slowed unit cannot answer before the flash work
// of the request is done, nor before the work on the request before it. Only that lower bound is checked:
// a loaded machine may be slower, never faster.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim_on_pty.h"
#include "support/temp_dir.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

using namespace std::chrono;

/// A safety net only, for a reply that never comes.
constexpr int kDeadlineMs = 20000;

/// Reads from the unit's pseudo-terminal until `count` bytes have come; fewer when nothing comes in time.
Bytes ReadReply(int fd, std::size_t count) {
  Bytes bytes;
  std::uint8_t buffer[4096];
  while (bytes.size() < count) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, kDeadlineMs) <= 0) break;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

TEST(FlashTimePtyTest, ASlowedUnitAnswersAfterTheWorkOfEachRequestInTurn) {
  testing::TempDir dir;
  SimOnPty sim;
  ASSERT_TRUE(sim.Start({"--units", "1", "--dir", dir.path().string(), "--fault", "1:slow=5"}));
  const int fd = open(sim.UnitPath(1).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << sim.UnitPath(1);
  termios raw{};
  ASSERT_EQ(tcgetattr(fd, &raw), 0);
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);

  // The default parameter block covers 24 KiB: an erase of every area takes 144 ms at typical speed, a
  // blank check 24 ms; five times slower, 720 ms and 120 ms more.
  const Bytes erase = testing::Frame(Request(link::kCmdChip, link::kChipErase, ParamBlock({})));
  const Bytes blank = testing::Frame(Request(link::kCmdChip, link::kChipBlankCheck, ParamBlock({})));
  const Bytes ack = testing::Frame(testing::Reply({link::kStatusAck}));
  const Bytes blankReply = testing::Frame(testing::Reply({link::kStatusAck, 0}));
  const auto sent = steady_clock::now();
  ASSERT_EQ(write(fd, erase.data(), erase.size()), static_cast<ssize_t>(erase.size()));
  ASSERT_EQ(write(fd, blank.data(), blank.size()), static_cast<ssize_t>(blank.size()));
  EXPECT_EQ(ReadReply(fd, ack.size()), ack);
  EXPECT_GE(steady_clock::now() - sent, milliseconds(720));
  EXPECT_EQ(ReadReply(fd, blankReply.size()), blankReply) << "the erased chip is blank";
  EXPECT_GE(steady_clock::now() - sent, milliseconds(840)) << "the blank check waited for the erase";
  close(fd);
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
}  // namespace tamselgp::sim::test
