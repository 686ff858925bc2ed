#pragma once

// The platform ports of a station under the soak: a fixed clock, a seeded random source, a sleeper that
// returns at once and a prompter that counts its boxes. Nothing waits for an operator or for real time.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/port_catalog.h"
#include "platform/prompter.h"
#include "platform/random.h"
#include "platform/sleeper.h"

namespace tamselgp::soak {

class FixedClock final : public platform::Clock {
 public:
  std::string ShortDate() override { return "2026/12/14"; }
  std::string LongTime() override { return "03:44:46"; }
};

/// Seeded once, never from the clock, so a soak replays from its seed.
class SeededRandom final : public platform::Random {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  void SeedFromClock() override {}
  std::uint32_t Below(std::uint32_t bound) override { return bound ? engine_() % bound : 0; }

 private:
  std::mt19937 engine_;
};

class NoSleeper final : public platform::Sleeper {
 public:
  void SleepMs(int) override {}
};

class NoPortCatalog final : public platform::PortCatalog {
 public:
  std::vector<std::string> UsablePorts() override { return {}; }
  std::vector<platform::RefusedPort> RefusedPorts() const override { return {}; }
};

/// Counts the boxes and keeps the last text; every file dialog is cancelled, every other dialog closed.
class CountingPrompter final : public platform::Prompter {
 public:
  int boxes{0};
  std::string lastText;

  void ShowMessage(const std::string& text, platform::MessageKind) override {
    ++boxes;
    lastText = text;
  }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind kind) override {
    ShowMessage(text, kind);
    return false;
  }
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest&) override { return {}; }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest&) override { return {}; }
  platform::DialogResult ShowDialog(platform::DialogId) override { return platform::DialogResult::Closed; }
};

}  // namespace tamselgp::soak
