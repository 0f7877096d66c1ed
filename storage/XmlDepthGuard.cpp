#include "storage/XmlDepthGuard.h"

#include <algorithm>
#include <cstring>

namespace {

// Skips from p to just past the next occurrence of end (to the text's end when there is none).
const char* SkipPast(const char* p, const char* end) {
  const char* found = std::strstr(p, end);
  return found ? found + std::strlen(end) : p + std::strlen(p);
}

}  // namespace

int EstimateXmlDepth(const char* text) {
  int depth = 0;
  int deepest = 0;
  const char* p = text;
  while (*p) {
    if (*p != '<') {
      ++p;
    } else if (std::strncmp(p, "<!--", 4) == 0) {
      p = SkipPast(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = SkipPast(p + 9, "]]>");
    } else if (p[1] == '?') {
      p = SkipPast(p + 2, "?>");
    } else if (p[1] == '!' || p[1] == '/') {
      if (p[1] == '/') depth = std::max(0, depth - 1);
      p = SkipPast(p + 2, ">");
    } else {
      deepest = std::max(deepest, ++depth);
      char quote = 0;
      for (++p; *p && (quote || *p != '>'); ++p) {
        if (quote && *p == quote) {
          quote = 0;
        } else if (!quote && (*p == '"' || *p == '\'')) {
          quote = *p;
        }
      }
      if (*p == '>' && p[-1] == '/') depth = std::max(0, depth - 1);
      if (*p) ++p;
    }
  }
  return deepest;
}

