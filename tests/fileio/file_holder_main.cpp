// tamselgp-test-file-holder MODE FILE RELEASE: another program holding a file open, as an editor, a
// spreadsheet or a log viewer does while the station writes. It opens FILE for reading, prints "held" on
// its standard output once it has it, and keeps it open until the file RELEASE exists.
//
// MODE says what the holder lets others do with the file meanwhile (Windows share modes; Linux has none):
//   share-read        others may read it only (a spreadsheet holding a production record)
//   share-read-write  others may read and write it, not rename or delete it (a log viewer following a journal)
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr int kMostPolls = 6000;  // two minutes, the tests' own limit: a test that died never leaves a holder

#ifdef _WIN32
std::wstring Wide(const char* text) {
  const int chars = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(chars > 0 ? chars - 1 : 0, L'\0');
  if (chars > 1) ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), chars);
  return wide;
}

bool Hold(const char* mode, const char* file) {
  DWORD share = 0;
  if (std::strcmp(mode, "share-read") == 0) {
    share = FILE_SHARE_READ;
  } else if (std::strcmp(mode, "share-read-write") == 0) {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else {
    return false;
  }
  // Left open until the process ends.
  return ::CreateFileW(Wide(file).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr) != INVALID_HANDLE_VALUE;
}
#else
bool Hold(const char* mode, const char* file) {
  if (std::strcmp(mode, "share-read") != 0 && std::strcmp(mode, "share-read-write") != 0) return false;
  return ::open(file, O_RDONLY) >= 0;  // left open until the process ends
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tamselgp-test-file-holder share-read|share-read-write FILE RELEASE\n");
    return 2;
  }
  if (!Hold(argv[1], argv[2])) {
    std::fprintf(stderr, "cannot hold '%s'\n", argv[2]);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  for (int poll = 0; poll < kMostPolls && !std::filesystem::exists(argv[3]); ++poll) std::this_thread::sleep_for(kPoll);
  return 0;
}
