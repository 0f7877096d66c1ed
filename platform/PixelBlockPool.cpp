/*
 * Recycles pixel blocks through a small array ordered by age, guarded by one mutex. Destroying a
 * PixelBlock runs its deleter, which passes the block and its size to Give; the Take methods look
 * for a kept block of exactly that size before allocating. Blocks come from malloc or calloc, so
 * everything dropped goes to free.
 */
#include "platform/PixelBlockPool.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer a kept block is poisoned, so a stale pointer into it is reported; it must
// be unpoisoned before reuse or free.
#define SKNENG_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define SKNENG_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define SKNENG_POISON(block, bytes) ((void)(block), (void)(bytes))
#define SKNENG_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace {

// Constant-initialised and without a destructor: usable by blocks freed at any point of exit.
constinit PixelBlockPool g_pool;
static_assert(std::is_trivially_destructible_v<PixelBlockPool>);

}  // namespace

void PixelBlockRelease::operator()(uint8_t* block) const noexcept { PixelBlockPool::Instance().Give(block, bytes); }

PixelBlockPool& PixelBlockPool::Instance() { return g_pool; }

uint8_t* PixelBlockPool::TakeKept(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searched from the newest end, so the block given back last is reused first.
  for (size_t i = count_; i-- > 0;) {
    if (kept_[i].bytes != bytes) continue;
    uint8_t* reused = kept_[i].block;
    keptBytes_ -= bytes;
    // Closing the gap keeps the rest in age order, which Give relies on to evict the oldest.
    for (size_t j = i + 1; j < count_; ++j) kept_[j - 1] = kept_[j];
    kept_[--count_] = Kept{};
    SKNENG_UNPOISON(reused, bytes);
    return reused;
  }
  return nullptr;
}

PixelBlock PixelBlockPool::Take(size_t bytes) {
  if (uint8_t* reused = TakeKept(bytes)) {
    std::memset(reused, 0, bytes);
    return PixelBlock(reused, PixelBlockRelease{bytes});
  }
  // Fresh pages come zeroed from the system: calloc does not clear them a second time.
  return PixelBlock(static_cast<uint8_t*>(std::calloc(bytes, 1)), PixelBlockRelease{bytes});
}

PixelBlock PixelBlockPool::TakeToOverwrite(size_t bytes) {
  if (uint8_t* reused = TakeKept(bytes)) return PixelBlock(reused, PixelBlockRelease{bytes});
  return PixelBlock(static_cast<uint8_t*>(std::malloc(bytes)), PixelBlockRelease{bytes});
}

void PixelBlockPool::Give(uint8_t* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kSmallestKept || bytes > kKeptBytes) {
    std::free(block);
    return;
  }
  // A fixed array holds the evicted blocks, so this noexcept path allocates nothing and can free
  // them after the lock is released.
  Kept evicted[kKeptBlocks];
  size_t evictedCount = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t dropped = 0;
    // Drops from the oldest end until a slot and enough bytes are free. With 3 MiB kept in three 1
    // MiB blocks, giving 2 MiB drops one. The size check above ensures that an emptied pool has
    // room.
    while (dropped < count_ && (count_ - dropped == kKeptBlocks || keptBytes_ + bytes > kKeptBytes)) {
      keptBytes_ -= kept_[dropped].bytes;
      evicted[evictedCount++] = kept_[dropped++];
    }
    for (size_t i = dropped; i < count_; ++i) kept_[i - dropped] = kept_[i];
    count_ -= dropped;
    // Poisoned before the lock is released, as another thread may take and unpoison the block
    // right after.
    SKNENG_POISON(block, bytes);
    kept_[count_++] = Kept{block, bytes};
    keptBytes_ += bytes;
  }
  for (size_t i = 0; i < evictedCount; ++i) {
    SKNENG_UNPOISON(evicted[i].block, evicted[i].bytes);
    std::free(evicted[i].block);
  }
}

void PixelBlockPool::FreeKept() noexcept {
  Kept all[kKeptBlocks];
  size_t n = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < count_; ++i) all[n++] = kept_[i];
    // The pool is left empty but usable: later blocks are kept again.
    for (Kept& k : kept_) k = Kept{};
    count_ = 0;
    keptBytes_ = 0;
  }
  for (size_t i = 0; i < n; ++i) {
    SKNENG_UNPOISON(all[i].block, all[i].bytes);
    std::free(all[i].block);
  }
}

size_t PixelBlockPool::KeptBytes() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  return keptBytes_;
}
