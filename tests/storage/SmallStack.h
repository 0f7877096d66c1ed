// Runs a piece of work on a thread with a small stack, as a host's worker thread may have.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace storagetest {

constexpr size_t kSmallStackBytes = 256 * 1024;

// Runs work on a new thread of kSmallStackBytes and waits for it; false when the thread could
// not be started. A stack overflow inside work kills the test program.
inline bool RunOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kSmallStackBytes);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const bool started = pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}

}  // namespace storagetest
