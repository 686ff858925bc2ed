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
    const std::size_t bytes = (count * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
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
