#pragma once

// Windows under Wine: COM ports on pseudo-terminals. pty_com_ports.py, a Linux program, makes them and maps
// them into the Wine prefix (dosdevices/com3 -> /dev/pts/N); Wine runs a Linux program a Windows program
// starts. What a port is sent arrives in a file of the helper's, read here. Under Wine a COM port on a
// pseudo-terminal opens and writes but never receives, so the helper, not the port, reads.
#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tamselgp::testing {

class PtyComPorts {
 public:
  /// Maps the ports, such as "com3"; Unavailable() says why not where that cannot be done.
  explicit PtyComPorts(const std::vector<std::string>& names) {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* source = std::getenv("TAMSELGP_SOURCE_DIR");
    const auto wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    if (wine == nullptr) {
      unavailable_ = "not under Wine: COM ports on pseudo-terminals need Wine's dosdevices";
    } else if (prefix == nullptr || source == nullptr) {
      unavailable_ = "WINEPREFIX or TAMSELGP_SOURCE_DIR is not set (run through ctest with WINEPREFIX set)";
    } else if (!std::filesystem::exists(kPython)) {
      unavailable_ = "no python3 on the Linux side";
    }
    if (!unavailable_.empty()) return;
    const std::string unixFolder =
        "/tmp/tamselgp-com-ports-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount());
    folder_ = (std::filesystem::path(L"Z:\\") / unixFolder.substr(1)).make_preferred();
    std::filesystem::create_directories(folder_);
    std::wstring command = std::wstring(L"\"") + kPython + L"\" \"" + Wide(source) +
                           L"/tests/qtports/pty_com_ports.py\" \"" + Wide(prefix) + L"/dosdevices\" \"" +
                           Wide(unixFolder.c_str()) + L"\"";
    for (const std::string& name : names) command += L" " + Wide(name.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &helper_)) {
      unavailable_ = "the helper did not start";
      return;
    }
    if (!WaitFor([&] { return std::filesystem::exists(folder_ / "ready"); })) {
      unavailable_ = "the helper did not map the ports";
    }
  }

  ~PtyComPorts() {
    if (helper_.hProcess != nullptr) {
      // Wine's handle of a Linux process does not tell when it ends: the helper says so itself.
      std::ofstream(folder_ / "stop") << "";
      WaitFor([&] { return std::filesystem::exists(folder_ / "stopped"); });
      ::CloseHandle(helper_.hProcess);
      ::CloseHandle(helper_.hThread);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  PtyComPorts(const PtyComPorts&) = delete;
  PtyComPorts& operator=(const PtyComPorts&) = delete;

  /// Empty when the ports are there; otherwise why not.
  const std::string& Unavailable() const { return unavailable_; }

  /// Closes both ends of the port's pseudo-terminal, as a USB serial device that is unplugged; false when the
  /// helper did not do so in time.
  bool Unplug(const std::string& name) const {
    std::ofstream(folder_ / ("unplug-" + name)) << "";
    return WaitFor([&] { return std::filesystem::exists(folder_ / ("unplugged-" + name)); });
  }

  /// What the port was sent so far, once that is at least `bytes` long (or the helper's wait ran out).
  std::string Received(const std::string& name, std::size_t bytes) const {
    // Not "com3.received": Windows takes any name "COM3.anything" for the device.
    const std::filesystem::path file = folder_ / ("received-" + name);
    WaitFor([&] { return ReadFile(file).size() >= bytes; });
    return ReadFile(file);
  }

 private:
  static constexpr const wchar_t* kPython = L"Z:\\usr\\bin\\python3";
  static constexpr DWORD kMostWaitMs = 30000;

  static std::wstring Wide(const char* text) { return std::filesystem::path(text).wstring(); }

  template <typename Condition>
  static bool WaitFor(Condition done) {
    for (DWORD waited = 0; waited < kMostWaitMs; waited += 10) {
      if (done()) return true;
      ::Sleep(10);
    }
    return done();
  }

  std::filesystem::path folder_;
  PROCESS_INFORMATION helper_{};
  std::string unavailable_;
};

}  // namespace tamselgp::testing
#endif
