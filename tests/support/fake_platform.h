#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/port_catalog.h"
#include "platform/prompter.h"
#include "platform/random.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"

namespace tamselgp::testing {

/// A clock that always reads the same date and time.
class FakeClock final : public platform::Clock {
 public:
  std::string date{"2026/12/13"};
  std::string time{"18:37:04"};
  std::string ShortDate() override { return date; }
  std::string LongTime() override { return time; }
};

/// Records every box and dialog; answers from scripts.
class FakePrompter final : public platform::Prompter {
 public:
  struct Message {
    std::string text;
    platform::MessageKind kind;
  };
  std::vector<Message> messages;
  std::vector<platform::DialogId> dialogsShown;
  bool confirmAnswer{true};
  /// Answers of the file dialogs in order; nothing = cancelled, no answer left = cancelled.
  std::deque<std::optional<platform::FileChoice>> fileAnswers;
  std::vector<platform::FileDialogRequest> fileRequests;
  /// Runs when a dialog is shown; may act on the dialog's model. Default: Ok.
  std::function<platform::DialogResult(platform::DialogId)> onDialog;

  void ShowMessage(const std::string& text, platform::MessageKind kind) override { messages.push_back({text, kind}); }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind kind) override {
    messages.push_back({text, kind});
    return confirmAnswer;
  }
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest& request) override {
    return NextFile(request);
  }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest& request) override {
    return NextFile(request);
  }
  /// Queues a chosen file (with the filter entry the operator left selected).
  void Choose(const std::string& path, int filterIndex = 4) {
    fileAnswers.push_back(platform::FileChoice{path, filterIndex});
  }
  platform::DialogResult ShowDialog(platform::DialogId dialog) override {
    dialogsShown.push_back(dialog);
    return onDialog ? onDialog(dialog) : platform::DialogResult::Ok;
  }

 private:
  std::optional<platform::FileChoice> NextFile(const platform::FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

/// Returns values from a list, cycling; records whether it was seeded.
class FakeRandom final : public platform::Random {
 public:
  std::vector<std::uint32_t> values{0x5A};
  int seeded{0};
  void SeedFromClock() override { ++seeded; }
  std::uint32_t Below(std::uint32_t bound) override {
    const std::uint32_t value = values[next_++ % values.size()];
    return bound ? value % bound : 0;
  }

 private:
  std::size_t next_{0};
};

/// Records the waits and returns at once.
class FakeSleeper final : public platform::Sleeper {
 public:
  std::vector<int> waits;
  void SleepMs(int milliseconds) override { waits.push_back(milliseconds); }
};

class FakePortCatalog final : public platform::PortCatalog {
 public:
  std::vector<std::string> ports;
  std::vector<platform::RefusedPort> refused;  // what the catalog left out, with the reasons
  std::vector<std::string> UsablePorts() override { return ports; }
  std::vector<platform::RefusedPort> RefusedPorts() const override { return refused; }
};

/// A serial port that records what is written and lets a test feed bytes and inject errors.
class FakeSerialPort final : public platform::SerialPort {
 public:
  std::string name;
  bool open{false};
  bool failOpen{false};
  std::string openError{"Device or resource busy"};  // the reason a failed open gives
  int opens{0};
  int closes{0};
  std::vector<std::vector<std::uint8_t>> writes;
  /// The device each name leads to, as the system would tell it (DeviceIdentity); a name not here leads to
  /// none the system knows.
  std::map<std::string, std::string> devices;

  void SetName(const std::string& portName) override { name = portName; }
  std::string Name() const override { return name; }
  bool Open() override {
    ++opens;
    open = !failOpen;
    return open;
  }
  std::string OpenError() const override { return failOpen ? openError : std::string(); }
  void Close() override {
    ++closes;
    open = false;
  }
  bool IsOpen() const override { return open; }
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (!open) return false;
    writes.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  void SetListener(platform::SerialPortListener* listener) override { listener_ = listener; }
  std::string DeviceIdentity(const std::string& portName) const override {
    const auto device = devices.find(portName);
    return device != devices.end() ? device->second : std::string();
  }

  void Feed(std::span<const std::uint8_t> bytes) {
    if (listener_) listener_->OnReceive(bytes);
  }
  void InjectReceiveError() {
    if (listener_) listener_->OnReceiveError();
  }
  /// The device goes away, for `reason` in the system's words.
  void HangUp(const std::string& reason = "Input/output error") {
    open = false;
    if (listener_) listener_->OnHangUp(reason);
  }

 private:
  platform::SerialPortListener* listener_{nullptr};
};

}  // namespace tamselgp::testing
