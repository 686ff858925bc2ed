#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tamselgp::image {

// Under AddressSanitizer an image is allocated at its exact size: rounded up to 2 MiB, the 256 KiB data and
// 64 KiB ext images would sit in allocations the sanitizer counts as theirs, and a write past an image
// would go unseen.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kImageExactSize = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kImageExactSize = true;
#else
inline constexpr bool kImageExactSize = false;
#endif
#else
inline constexpr bool kImageExactSize = false;
#endif

/// Allocates image storage on 2 MiB boundaries and, on Linux, asks for transparent huge pages: filling
/// the 8 MiB main image with the blank value then takes a handful of page faults instead of thousands,
/// which is most of the start-up cost of a headless load.
template <typename T>
struct ImageAllocator {
  using value_type = T;
  static constexpr std::size_t kAlignment = std::size_t{2} << 20;

  ImageAllocator() = default;
  template <typename U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    const std::size_t bytes =
        kImageExactSize ? count * sizeof(T) : (count * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
    void* memory = ::operator new (bytes, std::align_val_t{kAlignment});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: refused or unavailable, plain pages serve as well
#endif
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) noexcept {
    ::operator delete (memory, std::align_val_t{kAlignment});
  }

  friend bool operator==(const ImageAllocator&, const ImageAllocator&) {
    return true;
  }
};

/// The bytes of one memory image.
using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

}  // namespace tamselgp::image
