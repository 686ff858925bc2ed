// tamselgp-sim's wire-rate fault on a real pseudo-terminal: a unit paced at 1,000,000 baud (11 bits a
// byte) cannot answer before the request has crossed its line, nor hand over its answer before the answer
// has crossed it too. Only that lower bound is checked: a loaded machine may be slower, never faster.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/serial_port.h"
#include "sim_on_pty.h"
#include "support/temp_dir.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

using namespace std::chrono;

/// A safety net only, for a reply that never comes.
constexpr int kDeadlineMs = 20000;

/// Time `bytes` take on the unit's line.
microseconds LineTime(std::size_t bytes) {
  return microseconds(static_cast<long>(bytes) * 1'000'000 * platform::kBitsPerByte / platform::kBaudRate);
}

/// The station's end of a unit's pseudo-terminal, raw.
class StationEnd {
 public:
  explicit StationEnd(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios raw{};
    if (fd_ >= 0 && tcgetattr(fd_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(fd_, TCSANOW, &raw);
    }
  }
  ~StationEnd() {
    if (fd_ >= 0) close(fd_);
  }
  StationEnd(const StationEnd&) = delete;
  StationEnd& operator=(const StationEnd&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool Write(const Bytes& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  /// Reads until `count` bytes have come; fewer when nothing comes for the deadline.
  Bytes Read(std::size_t count) {
    Bytes bytes;
    std::uint8_t buffer[4096];
    while (bytes.size() < count) {
      pollfd in{fd_, POLLIN, 0};
      if (poll(&in, 1, kDeadlineMs) <= 0) break;
      const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

 private:
  int fd_;
};

struct PacedCase {
  const char* name;
  Bytes request;  // a message
  Bytes reply;    // the message the unit answers with
};

TEST(WireRateTest, ARequestAndItsReplyBothTakeTheirTimeOnTheLine) {
  const PacedCase cases[] = {
      {"program request: a long request, a short reply",
       Request(link::kCmdProgramMain, 0, Joined(ParamBlock({}), Bytes(link::kDataBlockLength, 0x5A))),
       testing::Reply({link::kStatusAck})},
      {"read request: a short request, a long reply", Request(link::kCmdReadMain, 4, ParamBlock({})),
       testing::Reply(Bytes(link::kDataBlockLength, 0xFF))},
  };
  testing::TempDir dir;
  SimOnPty sim;
  ASSERT_TRUE(sim.Start({"--units", "1", "--dir", dir.path().string(), "--fault", "1:wire-rate"}));
  StationEnd station(sim.UnitPath(1));
  ASSERT_TRUE(station.IsOpen()) << sim.UnitPath(1);
  for (const PacedCase& c : cases) {
    const Bytes request = testing::Frame(c.request);
    const Bytes reply = testing::Frame(c.reply);
    const auto sent = steady_clock::now();
    ASSERT_TRUE(station.Write(request)) << c.name;
    EXPECT_EQ(station.Read(reply.size()), reply) << c.name;
    const auto took = duration_cast<microseconds>(steady_clock::now() - sent);
    EXPECT_GE(took, LineTime(request.size() + reply.size()))
        << c.name << ": " << request.size() << " bytes out, " << reply.size() << " bytes back";
  }
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
}  // namespace tamselgp::sim::test
