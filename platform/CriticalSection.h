// The library's lock: a recursive critical section, and a scoped guard that tolerates a
// missing lock (entering and leaving nothing).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection* lock) : lock_(lock) {
    if (lock_) lock_->Enter();
  }
  ~ScopedLock() {
    if (lock_) lock_->Leave();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection* lock_;
};

// Interlocked counting: returns the new value.
inline int32_t InterlockedIncrement(std::atomic<int32_t>& value) { return ++value; }
inline int32_t InterlockedDecrement(std::atomic<int32_t>& value) { return --value; }
