#pragma once

// The programs take file names from their command line and print them back, as UTF-8 text everywhere
// (fileio::PathFromUtf8 makes such a name into a path). A narrow main() gets its arguments in the ANSI code
// page on Windows, where "тест_日本.fwr" arrives as "????_??.fwr"; the console, too, shows bytes in its own
// code page. These are the two crossings at the edge of a program.

#include <string>
#include <vector>

namespace tamselgp::platform {

/// The program's arguments as UTF-8 text: on Windows read again from the wide command line the process was
/// started with (argv is kept only when that fails); elsewhere argv itself, already UTF-8.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int Count() const { return static_cast<int>(texts_.size()); }
  /// argv-like: Count() texts and a null pointer after them, alive as long as this object.
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

#ifdef _WIN32
/// The wide text as UTF-8 (a lone surrogate becomes U+FFFD).
std::string Utf8FromWide(const std::wstring& wide);
/// The UTF-8 text as wide text, for the wide Windows APIs.
std::wstring WideFromUtf8(const std::string& utf8);
#endif

/// A Windows console the standard output or error writes to shows UTF-8 from now until the program ends
/// (its code page is put back then: the console is shared with the shell that started the program). Pipes
/// and files get the bytes as they are. Nothing to do elsewhere.
void ShowUtf8OnConsole();

}  // namespace tamselgp::platform
