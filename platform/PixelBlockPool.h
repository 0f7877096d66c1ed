// Pixel blocks of bitmap sections. A deleted bitmap's block is kept for the next bitmap of the
// same size: a window drawn at another size and back, or a picture handed out and deleted, then
// takes memory the process already has instead of fresh pages that the system must fault in and
// clear again. At most kKeptBlocks blocks and kKeptBytes bytes are kept; blocks below
// kSmallestKept bytes are never kept. A kept block holds the pixels of its last use: it is
// zeroed when it is taken again, and only for a taker that needs zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct PixelBlockRelease {
  size_t bytes = 0;
  void operator()(uint8_t* block) const noexcept;
};
using PixelBlock = std::unique_ptr<uint8_t[], PixelBlockRelease>;

class PixelBlockPool {
 public:
  static constexpr size_t kKeptBlocks = 8;
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  static constexpr size_t kSmallestKept = 4096;

  // The pool of the process; never destroyed, so that a block freed during exit still finds it.
  static PixelBlockPool& Instance();

  // A zeroed block of bytes (> 0); null when there is no memory.
  PixelBlock Take(size_t bytes);
  // A block of bytes (> 0) whose contents are undefined, for a taker that writes every byte
  // before reading any; null when there is no memory.
  PixelBlock TakeToOverwrite(size_t bytes);
  // Keeps block as it is, or frees it when it is too small or too large; the oldest kept blocks
  // are freed when the limits need it.
  void Give(uint8_t* block, size_t bytes) noexcept;
  // Frees every kept block (the library's unload).
  void FreeKept() noexcept;
  size_t KeptBytes() noexcept;

  constexpr PixelBlockPool() = default;

 private:
  struct Kept {
    uint8_t* block = nullptr;
    size_t bytes = 0;
  };

  // The kept block of bytes, no longer kept; null when none is.
  uint8_t* TakeKept(size_t bytes);

  std::mutex mutex_;
  Kept kept_[kKeptBlocks] = {};  // oldest first
  size_t count_ = 0;
  size_t keptBytes_ = 0;
};
