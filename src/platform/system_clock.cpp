#include "platform/system_clock.h"

#include <array>
#include <chrono>
#include <ctime>
#include <thread>

namespace tamselgp::platform {
namespace {

std::string LocalNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), format, &local);
  return std::string(text.data(), length);
}

}  // namespace

std::string SystemClock::ShortDate() {
  return LocalNow("%Y-%m-%d");
}

std::string SystemClock::LongTime() {
  return LocalNow("%H:%M:%S");
}

void ThreadSleeper::SleepMs(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tamselgp::platform
