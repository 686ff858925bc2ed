#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "link/protocol.h"
#include "platform/serial_port.h"

namespace tamselgp::sim {
namespace {

using namespace std::chrono;

/// Time one byte takes on the unit's line.
constexpr auto kByteTime = nanoseconds(1'000'000'000LL * platform::kBitsPerByte / platform::kBaudRate);
/// Gap between the chunks of a chunked reply, so that the station reads them separately.
constexpr auto kChunkGap = milliseconds(2);
/// How long a unit that drops its line waits at most for the station to read its last answer.
constexpr auto kDropGrace = seconds(2);

void MakeRaw(int fd) {
  termios raw{};
  if (tcgetattr(fd, &raw) != 0) return;
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
}

}  // namespace

PtyServer::~PtyServer() {
  for (Unit& unit : units_) DropLine(unit);
}

std::string PtyServer::Open(const std::vector<UnitBehaviour>& behaviours, std::uint32_t seed) {
  units_.resize(behaviours.size());
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    Unit& unit = units_[i];
    unit.number = static_cast<int>(i + 1);
    std::array<char, 256> path{};
    if (openpty(&unit.master, &unit.slave, path.data(), nullptr, nullptr) != 0) {
      return "openpty failed for unit " + std::to_string(unit.number);
    }
    MakeRaw(unit.slave);
    fcntl(unit.master, F_SETFL, fcntl(unit.master, F_GETFL) | O_NONBLOCK);
    unit.path = path.data();
    unit.logic = std::make_unique<SimulatedUnit>(behaviours[i], seed + static_cast<std::uint32_t>(i));
  }
  return {};
}

std::vector<const SimulatedUnit*> PtyServer::Units() const {
  std::vector<const SimulatedUnit*> units;
  for (const Unit& unit : units_) units.push_back(unit.logic.get());
  return units;
}

std::vector<std::string> PtyServer::Paths() const {
  std::vector<std::string> paths;
  for (const Unit& unit : units_) paths.push_back(unit.path);
  return paths;
}

void PtyServer::Serve(int stopFd) {
  for (;;) {
    std::vector<pollfd> fds = {{stopFd, POLLIN, 0}};
    std::vector<Unit*> polled;
    for (Unit& unit : units_) {
      if (unit.dropped) continue;
      fds.push_back({unit.master, POLLIN, 0});
      polled.push_back(&unit);
    }
    if (poll(fds.data(), fds.size(), PollTimeoutMs()) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (fds[i + 1].revents & POLLIN) ReadFrom(*polled[i]);
    }
    for (Unit& unit : units_) {
      ReportChips(unit);
      Flush(unit);
    }
  }
}

void PtyServer::ReadFrom(Unit& unit) {
  std::array<std::uint8_t, 4096> buffer{};
  const ssize_t n = read(unit.master, buffer.data(), buffer.size());
  if (n <= 0) return;
  auto writes = unit.logic->Receive(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
  Schedule(unit, std::move(writes), Clock::now() + milliseconds(unit.logic->Behaviour().replyDelayMs));
}

void PtyServer::Schedule(Unit& unit, std::vector<Bytes> writes, Clock::time_point start) {
  const UnitBehaviour& behaviour = unit.logic->Behaviour();
  Clock::time_point due = start;
  for (Bytes& bytes : writes) {
    if (behaviour.wireRate) {
      due = std::max(due, unit.wireFree);
      unit.wireFree = due + kByteTime * static_cast<long>(bytes.size());
    }
    unit.pending.push_back({due, std::move(bytes)});
    if (behaviour.chunked) due += kChunkGap;
  }
}

void PtyServer::Flush(Unit& unit) {
  while (!unit.dropped && !unit.pending.empty() && unit.pending.front().due <= Clock::now()) {
    Bytes& bytes = unit.pending.front().bytes;
    const ssize_t n = write(unit.master, bytes.data(), bytes.size());
    if (n < 0) return;  // the pty is full; the next round goes on
    bytes.erase(bytes.begin(), bytes.begin() + n);
    if (bytes.empty()) unit.pending.pop_front();
  }
  if (!unit.dropped && unit.pending.empty() && unit.logic->LineDropped() && LastAnswerTaken(unit)) {
    DropLine(unit);
    std::printf("unit %d: line dropped\n", unit.number);
    std::fflush(stdout);
  }
}

bool PtyServer::LastAnswerTaken(Unit& unit) {
  // Closing the master flushes what the station has not read yet, so the line drops only once the last
  // answer has been taken: seen waiting in the station's queue, then gone. The kernel hands written bytes
  // to that queue a moment later, so an empty queue alone proves nothing; a station that read the answer
  // before it was ever seen waiting is given the grace period.
  const auto now = Clock::now();
  if (unit.dropDeadline == Clock::time_point{}) unit.dropDeadline = now + kDropGrace;
  int unread = 0;
  if (ioctl(unit.slave, FIONREAD, &unread) != 0) unread = 0;
  if (unread > 0) unit.lastAnswerQueued = true;
  return (unit.lastAnswerQueued && unread == 0) || now >= unit.dropDeadline;
}

void PtyServer::ReportChips(Unit& unit) {
  const int every = unit.logic->Behaviour().chipEveryMs;
  if (unit.dropped || every <= 0 || !unit.logic->Identified()) return;
  const auto now = Clock::now();
  if (unit.nextChip == Clock::time_point{}) unit.nextChip = now + milliseconds(every);
  if (now < unit.nextChip) return;
  unit.nextChip = now + milliseconds(every);
  Schedule(unit, unit.logic->ChipCompleted(), now);
}

void PtyServer::DropLine(Unit& unit) {
  if (unit.master >= 0) close(unit.master);
  if (unit.slave >= 0) close(unit.slave);
  unit.master = unit.slave = -1;
  unit.dropped = true;
  unit.pending.clear();
}

int PtyServer::PollTimeoutMs() const {
  const auto now = Clock::now();
  auto next = now + milliseconds(100);
  for (const Unit& unit : units_) {
    if (unit.dropped) continue;
    if (!unit.pending.empty()) next = std::min(next, unit.pending.front().due);
    if (unit.nextChip != Clock::time_point{}) next = std::min(next, unit.nextChip);
    if (unit.logic->LineDropped()) next = std::min(next, now + milliseconds(5));
  }
  // At least a millisecond: a write the pty could not take yet is retried without spinning, and paced
  // writes keep their average rate because their due times are absolute.
  const auto wait = duration_cast<milliseconds>(next - now).count();
  return static_cast<int>(std::max<long long>(wait, 1));
}

}  // namespace tamselgp::sim
