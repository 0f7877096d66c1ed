// Opens web addresses with the desktop's opener. The opener is started with an argument vector
// (never through a shell) and is not waited for: a detached reaper collects it, so no zombie is
// left and the caller, which may hold the library's lock, returns at once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// True for an "http://" or "https://" address (scheme in any case) with a non-empty rest made
// only of printable ASCII (no space, no control character).
bool IsWebAddress(std::string_view address);

// Appends text to out with every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
void AppendPercentEncoded(std::string_view text, std::string* out);

class Launcher {
 public:
  // program is looked up on PATH; the desktop's opener by default.
  explicit Launcher(std::string program = "xdg-open") : program_(std::move(program)) {}
  virtual ~Launcher() = default;

  // Starts the program with the address as its one argument; false when the address is not a
  // web address or the program cannot be started. Never waits for the program.
  virtual bool OpenWebAddress(const std::string& address);

 private:
  std::string program_;
};
