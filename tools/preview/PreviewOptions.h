// Command-line options of the preview host and the small conversions it needs between the
// command line, the library's calling conventions and the PNG files it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// Exit codes of the preview host.
enum ExitCode {
  kExitOk = 0,
  kExitNoPicture = 1,    // the library made no picture
  kExitBadOption = 2,    // unknown option, missing or malformed value
  kExitBadOutput = 3,    // the output folder or a file in it cannot be written
  kExitBadLibrary = 4,   // the library cannot be loaded or lacks an export
};

struct Options {
  std::string skinPath;          // empty: the built-in skin
  int loadMode = -1;             // -1: chosen from the path (folder 2, package file 1)
  int style = 0;                 // 0 united, 1 divided
  int subStyle = 0;              // divided style: 0 candidates below, 1 to the right
  int candidateCount = 9;        // candidates asked for by the whole-skin preview
  bool statusBar = true;         // whole-skin preview with the status bar; status.png written
  uint32_t background = 0xFFFFFFFFu;  // 0xAARRGGBB as written on the command line
  std::string outDir = ".";
  std::string library;           // empty: the library next to the build
  bool help = false;
};

// Parses argv[1..argc-1]. On failure returns false and a one-line reason in error.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The usage text printed by --help and after a bad option.
std::string UsageText();

// 0xAARRGGBB (as people write colours) to the library's 0xAABBGGRR.
uint32_t ToLibraryColour(uint32_t argb);

// UTF-8 text to UTF-16 units; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

// The load mode for a skin path: 2 for a folder, 1 for anything else (a package file).
int LoadModeForPath(const std::string& path);

}  // namespace preview
