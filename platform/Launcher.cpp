#include "platform/Launcher.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void* WaitForChild(void* argument) {
  const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// The waiting thread runs code of this library: once one has been started, the library is kept
// loaded for the rest of the process, so that a host unloading it cannot pull the code away
// under the thread.
void KeepThisLibraryLoaded() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&WaitForChild), &info) == 0 || info.dli_fname == nullptr) return;
  dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Waits for the child on a detached thread of its own so that nobody blocks on it. Should no
// thread be available, the child is collected only if it has already ended: the caller is never
// made to wait.
void ReapDetached(pid_t pid) {
  KeepThisLibraryLoaded();
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(pid));
    const int created = pthread_create(&thread, &attributes, WaitForChild, argument);
    pthread_attr_destroy(&attributes);
    if (created == 0) return;
  }
  int status = 0;
  waitpid(pid, &status, WNOHANG);
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  size_t rest = 0;
  if (StartsWithNoCase(address, "https://")) {
    rest = 8;
  } else if (StartsWithNoCase(address, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (address.size() == rest) return false;
  for (unsigned char c : address) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

void AppendPercentEncoded(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out->push_back(static_cast<char>(c));
      continue;
    }
    out->push_back('%');
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 0x0F]);
  }
}

bool Launcher::OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // The opener inherits none of the host's other descriptors.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string program = program_;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  ReapDetached(pid);
  return true;
}
