#include "platform/utf8_command_line.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdlib>
#endif

namespace tamselgp::platform {

#ifdef _WIN32
std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

namespace {

// The wide command line split as the C runtime splits it for main(), so the two agree on quotes.
std::vector<std::string> WideCommandLineArguments() {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {};
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return texts;
}

UINT consoleCodePageBefore = 0;

void PutConsoleCodePageBack() {
  ::SetConsoleOutputCP(consoleCodePageBefore);
}

bool IsConsole(DWORD standardStream) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(standardStream), &mode) != 0;
}

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  texts_ = WideCommandLineArguments();
  // The wide line is the one the process was started with; argv is the fallback only.
  if (texts_.empty()) texts_.assign(argv, argv + argc);
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

void ShowUtf8OnConsole() {
  if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) return;
  const UINT before = ::GetConsoleOutputCP();
  if (before == CP_UTF8 || ::SetConsoleOutputCP(CP_UTF8) == 0) return;
  consoleCodePageBefore = before;
  std::atexit(PutConsoleCodePageBack);
}
#else
Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(argv, argv + argc) {
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

void ShowUtf8OnConsole() {}
#endif

}  // namespace tamselgp::platform
