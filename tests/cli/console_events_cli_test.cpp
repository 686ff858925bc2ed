// Ctrl+C and Ctrl+Break during `tamselgp-cli run` on Windows end the run as SIGINT and SIGTERM do on Linux:
// the unit still verifying is "interrupted" in the report, the report is written, and the exit code is the
// shell's for the signal the event stands for. The run gets a console of its own; the test joins that console
// and raises the event for every process on it, itself included (it ignores the event). Wine delivers Ctrl+C
// so, but refuses to raise Ctrl+Break (GenerateConsoleCtrlEvent fails): that case is skipped, saying so, only
// where the event cannot be raised at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::testing::ReadFile;
using tamselgp::testing::ShellQuoted;

/// The wide form of ASCII text.
std::wstring Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

/// A child process on a console of its own, its standard output and error read through a pipe. Under Wine a
/// new process group alone, from a test without a console, left the run where the test's event never came.
class GroupChild {
 public:
  explicit GroupChild(std::wstring commandLine) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!::CreatePipe(&read_, &write, &inherited, 0)) return;
    ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    started_ = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                                nullptr, &startup, &process_) != 0;
    ::CloseHandle(write);  // the child's copy is the only writer: the pipe ends when the child does
  }
  ~GroupChild() {
    if (started_) {
      if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 1);
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
    }
    if (read_ != nullptr) ::CloseHandle(read_);
  }
  GroupChild(const GroupChild&) = delete;
  GroupChild& operator=(const GroupChild&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return process_.dwProcessId; }

  /// Reads the output until it holds every one of the texts (true), or until it ends (false).
  bool ReadUntil(const std::vector<std::string>& texts) {
    const auto holdsAll = [&] {
      for (const std::string& text : texts) {
        if (out_.find(text) == std::string::npos) return false;
      }
      return true;
    };
    char buffer[4096];
    DWORD got = 0;
    while (!holdsAll()) {
      if (!::ReadFile(read_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
      out_.append(buffer, got);
    }
    return true;
  }

  /// Waits for the child to end, reading the rest of its output; its exit code.
  DWORD Finish() {
    ReadUntil({"\x01 never written"});
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  const std::string& Out() const { return out_; }

 private:
  HANDLE read_{nullptr};
  PROCESS_INFORMATION process_{};
  bool started_{false};
  std::string out_;
};

struct EventCase {
  DWORD event;
  const char* name;
  const char* signal;  // the signal it stands for, named in the report
  DWORD exitCode;      // the shell's code for a program that signal ended: 128 + its number
};

void PrintTo(const EventCase& c, std::ostream* out) {
  *out << c.name;
}

BOOL WINAPI IgnoreConsoleEvent(DWORD) {
  return TRUE;
}

/// Raises the event for every process on the child's console, the test's own process (which has left its
/// own console before starting the child) ignoring it. False when the event could not be raised.
bool RaiseOnConsoleOf(DWORD processId, DWORD event) {
  if (!::AttachConsole(processId)) return false;
  ::SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);
  return ::GenerateConsoleCtrlEvent(event, 0) != 0;
}

class ConsoleEventsCliTest : public ::testing::TestWithParam<EventCase> {
 protected:
  tamselgp::testing::TempDir dir;
};

TEST_P(ConsoleEventsCliTest, AnEventMidRunStillWritesTheReport) {
  const EventCase& c = GetParam();
  std::string object(4096, '\0');
  for (std::size_t i = 0; i < object.size(); ++i) object[i] = static_cast<char>(i * 7 + 1);
  const auto bin = dir.Write("app.bin", object);
  const auto project = dir.path() / "line 3.PQX";
  const auto report = dir.path() / "report.json";
  const char* binDir = std::getenv("TAMSELGP_BIN_DIR");
  ASSERT_NE(binDir, nullptr) << "TAMSELGP_BIN_DIR is not set (run through ctest)";
  const std::string cli = ShellQuoted(std::filesystem::path(binDir) / "tamselgp-cli.exe");
  ::FreeConsole();  // the test's own console, if it has one: it joins the run's
  GroupChild make(
      Wide(cli + " project make --chip R7F701401xxxx --offset 0 " + ShellQuoted(bin) + " -o " + ShellQuoted(project)));
  ASSERT_EQ(make.Finish(), 0u) << make.Out();
  // Unit 2 never answers the verification: it runs until the watchdog, long after the event.
  const std::string line = cli + " run " + ShellQuoted(project) +
                           " --ports sim:1,sim:2?fault=lost-reply=verify --auto --report " + ShellQuoted(report);
  GroupChild run(Wide(line));
  ASSERT_TRUE(run.Started()) << line;
  ASSERT_TRUE(run.ReadUntil({"编程器 1 : Chip Verify Success!", "编程器 2 : 编程完成，执行校验......"})) << run.Out();
  if (!RaiseOnConsoleOf(run.Id(), c.event)) {
    const DWORD error = ::GetLastError();
    ASSERT_NE(c.event, static_cast<DWORD>(CTRL_C_EVENT)) << "Ctrl+C could not be raised: " << error;
    GTEST_SKIP() << c.name << " cannot be raised here (GenerateConsoleCtrlEvent: error " << error
                 << "; Wine raises only Ctrl+C)";
  }
  EXPECT_EQ(run.Finish(), c.exitCode) << run.Out();

  const std::string cause = std::string("interrupted by ") + c.signal;
  const nlohmann::json json = nlohmann::json::parse(ReadFile(report), nullptr, false);
  ASSERT_TRUE(json.is_object()) << "no report";
  EXPECT_EQ(json["interrupted"], true);
  ASSERT_EQ(json["units"].size(), 2u);
  EXPECT_EQ(json["units"][0]["outcome"], "passed");
  EXPECT_EQ(json["units"][1]["outcome"], "interrupted");
  EXPECT_EQ(json["units"][1]["failure"], cause);
  EXPECT_EQ(json["totals"]["interrupted"], 1);
  EXPECT_NE(run.Out().find("编程器 2 : Operation " + cause + "!"), std::string::npos) << run.Out();
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEventsCliTest,
                         ::testing::Values(EventCase{CTRL_C_EVENT, "CtrlC", "SIGINT", 130},
                                           EventCase{CTRL_BREAK_EVENT, "CtrlBreak", "SIGTERM", 143}),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

}  // namespace
