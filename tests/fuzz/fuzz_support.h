#pragma once

// What the fuzz targets share: a file that holds the input for the readers that take a path, and the
// check that stops the run on a broken promise (libFuzzer keeps the input of any abort).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace tamselgp::fuzz {

/// Stops the run when a reader broke one of its promises: the message says which.
inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", promise);
  std::abort();
}

/// One file per process in the temporary folder, rewritten with every input and removed at exit. The
/// name ends in `suffix`, so readers that go by the extension take it for what it should be.
class InputFile {
 public:
  explicit InputFile(const std::string& suffix)
      : path_(std::filesystem::temp_directory_path() /
              ("tamselgp-fuzz-" + std::to_string(::getpid()) + "-input" + suffix)) {}
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Writes the bytes as the file's whole content and returns its path.
  const std::filesystem::path& Holding(std::span<const std::uint8_t> bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Require(out.good(), "the input file could be written");
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tamselgp::fuzz
