/*
 * Turns the argument list into an Options record and converts three kinds of value for the
 * library: colour order, UTF-8 paths and the load mode. ParseOptions splits an argument at '=',
 * fetches a separate value from the next argument when needed, and hands both to ApplyValue, which
 * picks the matching checker and target field. Parsing fills a local record that reaches the
 * caller after the last argument has passed, so a failed parse leaves the caller's options
 * untouched. The conversion functions keep no state and can be called in any order.
 */
#include "tools/preview/PreviewOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace preview {
namespace {

// Decimal text within low..high. The whole text must be used up, so "3x" fails, while strtol
// itself lets " 3" and "+3" pass. On failure out keeps its old value, such as the -1 of loadMode.
bool ParseInt(const std::string& text, long low, long high, int* out) {
  if (text.empty()) return false;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text without digits leaves end at its first character, which is not the terminator, so it is
  // rejected here too. The range test comes before the narrowing to int.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseChoice(const std::string& text, const char* zeroName, const char* oneName, int* out) {
  if (text == zeroName || text == "0") {
    *out = 0;
    return true;
  }
  if (text == oneName || text == "1") {
    *out = 1;
    return true;
  }
  return false;
}

// RRGGBB or AARRGGBB, with an optional leading '#' or "0x".
bool ParseColour(std::string text, uint32_t* out) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // The size test leaves a bare "0x" as it is; its length of 2 then fails the next check.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  if (text.size() != 6 && text.size() != 8) return false;
  // Eight digits fill the 32 bits exactly. Six digits leave the top byte zero, and it is then set
  // to opaque: "3366CC" gives 0xFF3366CC.
  uint32_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  *out = text.size() == 6 ? (0xFF000000u | value) : value;
  return true;
}

// Splits "--name=value" into name and value; a plain "--name" gives no inline value.
void SplitInline(const std::string& arg, std::string* name, std::string* value, bool* hasValue) {
  // The first '=' splits, so "--out=a=b" names the folder "a=b". "--skin=" counts as having a
  // value, an empty one, which ApplyValue rejects.
  const size_t eq = arg.find('=');
  *hasValue = eq != std::string::npos;
  *name = *hasValue ? arg.substr(0, eq) : arg;
  *value = *hasValue ? arg.substr(eq + 1) : std::string();
}

// Keep this list in step with the branches of ApplyValue: a name listed here without a branch
// there would be accepted and have no effect.
bool IsValueOption(const std::string& name) {
  static const char* const kNames[] = {"--skin", "--mode",       "--style", "--sub-style",
                                       "--candidates", "--background", "--out",   "--lib"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

// Stores a path before testing it, so a rejected empty path is already in the record; ParseOptions
// drops that record on failure.
bool ApplyValue(const std::string& name, const std::string& value, Options* o, std::string* error) {
  bool ok = true;
  if (name == "--skin") {
    o->skinPath = value;
    ok = !value.empty();
  } else if (name == "--mode") {
    ok = ParseInt(value, 0, 3, &o->loadMode);
  } else if (name == "--style") {
    ok = ParseChoice(value, "united", "divided", &o->style);
  } else if (name == "--sub-style") {
    ok = ParseChoice(value, "below", "right", &o->subStyle);
  } else if (name == "--candidates") {
    ok = ParseInt(value, 0, 1000, &o->candidateCount);
  } else if (name == "--background") {
    ok = ParseColour(value, &o->background);
  } else if (name == "--out") {
    o->outDir = value;
    ok = !value.empty();
  } else if (name == "--lib") {
    o->library = value;
    ok = !value.empty();
  }
  if (!ok) *error = "bad value '" + value + "' for " + name;
  return ok;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    std::string name, value;
    bool hasValue = false;
    SplitInline(arg, &name, &value, &hasValue);
    // Flags match without an inline value, so "--help=1" ends as an unknown option. Parsing goes
    // on after --help, and a later bad argument still fails the whole call.
    if (!hasValue && (name == "--help" || name == "-h")) {
      o.help = true;
    } else if (!hasValue && name == "--no-status-bar") {
      o.statusBar = false;
    } else if (!hasValue && name == "--status-bar") {
      o.statusBar = true;
    } else if (IsValueOption(name)) {
      if (!hasValue) {
        if (i + 1 >= argc || !argv[i + 1]) {
          *error = "missing value for " + name;
          return false;
        }
        // Advancing i here keeps the value from being parsed as an option. Its look does not
        // matter: "--out --lib" takes "--lib" as the folder.
        value = argv[++i];
      }
      if (!ApplyValue(name, value, &o, error)) return false;
    } else {
      *error = "unknown option '" + arg + "'";
      return false;
    }
  }
  *options = o;
  return true;
}

std::string UsageText() {
  return "usage: skneng_preview [options]\n"
         "  --skin PATH        skin package file or unpacked skin folder (default: built-in skin)\n"
         "  --mode N           load mode 0-3 (default: 2 for a folder, 1 for a package file)\n"
         "  --style S          united or divided (0 or 1; default united)\n"
         "  --sub-style S      divided style: below or right (0 or 1; default below)\n"
         "  --candidates N     candidates in the whole-skin preview, 0-1000 (the engine shows at most 9; default 9)\n"
         "  --no-status-bar    whole-skin preview without the status bar, and no status.png\n"
         "  --background HEX   background colour RRGGBB or AARRGGBB (default FFFFFFFF)\n"
         "  --out DIR          output folder, created when missing (default .)\n"
         "  --lib PATH         the library to load (default: the installed one beside this program,\n"
         "                     else the one of this build)\n"
         "  --help             this text\n"
         "writes skin.png (whole skin), status.png (status bar) and compcand.png (composition and\n"
         "candidates) into the output folder.\n";
}

// Swaps red and blue while alpha and green stay in place: 0xFF112233 becomes 0xFF332211. Applying
// it twice gives the input back.
uint32_t ToLibraryColour(uint32_t argb) {
  const uint32_t r = (argb >> 16) & 0xFFu;
  const uint32_t b = argb & 0xFFu;
  return (argb & 0xFF00FF00u) | (b << 16) | r;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      bool ok = i + len <= n;
      // Keeps the payload bits of the lead byte: 5 bits for length 2, 4 for length 3, 3 for length
      // 4.
      uint32_t v = c & (0xFFu >> (len + 1));
      for (size_t k = 1; ok && k < len; ++k) {
        ok = (s[i + k] & 0xC0) == 0x80;
        v = (v << 6) | (s[i + k] & 0x3Fu);
      }
      // Smallest code point for each length; a lower value is an overlong form. C0 80 decodes to
      // 0, below 0x80, and is refused.
      static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok && v >= kMin[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
      } else {
        // Skips just the lead byte, so the bytes after it are decoded afresh: E4 B8 41 gives
        // U+FFFD, U+FFFD, 'A'.
        len = 1;
      }
    }
    // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

// stat follows links, so a link to a folder gives 2. A path that cannot be examined gives 1.
int LoadModeForPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 2;
  return 1;
}

}  // namespace preview
