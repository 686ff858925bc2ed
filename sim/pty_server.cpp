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

namespace tamselgp::sim {
namespace {

using namespace std::chrono;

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
    const auto now = Clock::now();
    std::vector<pollfd> fds = {{stopFd, POLLIN, 0}};
    std::vector<Unit*> polled;
    for (Unit& unit : units_) {
      if (unit.dropped) continue;
      // A write that is due waits for room in the pty, not for a timer: poll wakes as soon as it fits.
      const bool due = !unit.pending.empty() && unit.pending.front().due <= now;
      fds.push_back({unit.master, static_cast<short>(POLLIN | (due ? POLLOUT : 0)), 0});
      polled.push_back(&unit);
    }
    const timespec timeout = PollTimeout(now);
    if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    // What woke the loop was there when it woke, whichever unit is served first: each unit is hardware of
    // its own, so the time one spends on its request does not delay the line of the next.
    const auto woke = Clock::now();
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (fds[i + 1].revents & POLLIN) ReadFrom(*polled[i], woke);
    }
    for (Unit& unit : units_) {
      ReportChips(unit);
      Flush(unit);
    }
  }
}

void PtyServer::ReadFrom(Unit& unit, Clock::time_point woke) {
  std::array<std::uint8_t, 4096> buffer{};
  const ssize_t n = read(unit.master, buffer.data(), buffer.size());
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  auto writes = unit.logic->Receive(std::span<const std::uint8_t>(buffer.data(), count));
  // A paced unit has a request only once the request has crossed its line.
  const UnitBehaviour& behaviour = unit.logic->Behaviour();
  const Clock::time_point received = behaviour.wireRate ? unit.line.Arrived(woke, count) : Clock::now();
  // The flash work of the timing model follows the request's delay, after the work on the request before.
  const Clock::time_point start = received + milliseconds(behaviour.replyDelayMs);
  unit.busyUntil = std::max(unit.busyUntil, start) + unit.logic->TakeWorkTime();
  Schedule(unit, std::move(writes), unit.busyUntil);
}

void PtyServer::Schedule(Unit& unit, std::vector<Bytes> writes, Clock::time_point start) {
  const UnitBehaviour& behaviour = unit.logic->Behaviour();
  Clock::time_point due = start;
  for (Bytes& bytes : writes) {
    // Paced bytes reach the station once the last of them has crossed the line.
    const Clock::time_point at = behaviour.wireRate ? unit.line.Sent(due, bytes.size()) : due;
    unit.pending.push_back({at, std::move(bytes)});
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

timespec PtyServer::PollTimeout(Clock::time_point now) const {
  auto next = now + milliseconds(100);
  for (const Unit& unit : units_) {
    if (unit.dropped) continue;
    // Writes already due are waited for by their pty's room (POLLOUT); the timer wakes for the next one
    // to fall due, to the nanosecond, so paced and delayed writes leave on time.
    for (const Write& write : unit.pending) {
      if (write.due > now) {
        next = std::min(next, write.due);
        break;
      }
    }
    if (unit.nextChip != Clock::time_point{}) next = std::min(next, unit.nextChip);
    if (unit.logic->LineDropped()) next = std::min(next, now + milliseconds(5));
  }
  const auto wait = std::max(duration_cast<nanoseconds>(next - now), nanoseconds(0)).count();
  return {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
}

}  // namespace tamselgp::sim
