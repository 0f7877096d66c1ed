#include "storage/XmlDepthGuard.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Character classes as the parser has them: bytes from 127 up count as letters, so that UTF-8
// names pass; below that the C locale's ASCII classes.
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return static_cast<unsigned char>(c) >= 127 || IsAsciiLetter(static_cast<unsigned char>(c)); }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsLetterOrDigit(c) || c == '_' || c == '-' || c == '.' || c == ':'; }
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsQuote(char c) { return c == '"' || c == '\''; }

bool StartsWith(const char* p, std::string_view tag) { return std::strncmp(p, tag.data(), tag.size()) == 0; }

// tag in lower case ASCII.
bool StartsWithNoCase(const char* p, std::string_view tag) {
  for (char t : tag) {
    char c = *p++;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != t) return false;
  }
  return true;
}

// Reads a text as the parser would, one node at a time. Every step answers the position after
// what it read, or null where the parser stops (an error, or a limit the guard enforces).
class XmlScanner {
 public:
  XmlScanner(const char* text, size_t length) : text_(text), end_(text + length) { shape_.bytes = length; }

  XmlTextShape Run() {
    const char* p = SkipWhiteSpace(text_);
    while (p != nullptr && *p != 0) {
      if (open_.empty()) {
        // Outside the elements only markup is read; text there ends the document.
        if (*p != '<') break;
        p = ReadNode(p);
      } else if (*p != '<') {
        p = ReadText(p);
      } else if (p[1] == '/') {
        p = ReadEndTag(p);
      } else {
        p = ReadNode(p);
      }
      if (p != nullptr) p = SkipWhiteSpace(p);
    }
    return shape_;
  }

 private:
  void Refuse(XmlTextCheck check) {
    if (shape_.check == XmlTextCheck::kAccepted) shape_.check = check;
  }

  // Spaces, and the three-byte sequences EF BB BF, EF BF BE and EF BF BF, which the parser
  // passes over as it does spaces.
  static const char* SkipWhiteSpace(const char* p) {
    while (*p != 0) {
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
        p += 3;
      } else if (IsWhiteSpace(*p)) {
        ++p;
      } else {
        break;
      }
    }
    return p;
  }

  static const char* ReadName(const char* p) {
    if (!IsNameStart(*p)) return nullptr;
    while (IsNameChar(*p)) ++p;
    return p;
  }

  // One character of text or of a quoted value: a whole UTF-8 sequence by its lead byte, or a
  // character reference.
  const char* StepChar(const char* p) {
    const int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)];
    if (length == 1) return *p == '&' ? StepReference(p) : p + 1;
    if (length <= 0) return nullptr;
    // The parser steps over the whole length whatever the bytes are, past the end too.
    if (end_ - p < length) {
      Refuse(XmlTextCheck::kCutCharacter);
      return nullptr;
    }
    return p + length;
  }

  // "&#x...;" and "&#...;" run to the next ';', whatever lies between, as long as the digits
  // read back from the ';' to the nearest 'x' (or '#') are digits; otherwise the parser stops.
  // Named references hold no markup, so they are read as plain characters.
  static const char* StepReference(const char* p) {
    if (p[1] != '#' || p[2] == 0) return p + 1;
    const bool hex = p[2] == 'x';
    if (hex && p[3] == 0) return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (semicolon == nullptr) return nullptr;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
      if (!(hex ? IsHexDigit(*q) : IsDigit(*q))) return nullptr;
    }
    return semicolon + 1;
  }

  // name = value, the value in quotes or, short of them, up to a space, '/' or '>'.
  const char* ReadAttribute(const char* p, std::string_view* name) {
    p = SkipWhiteSpace(p);
    const char* start = p;
    p = ReadName(p);
    if (p == nullptr || *p == 0) return nullptr;
    *name = std::string_view(start, p - start);
    p = SkipWhiteSpace(p);
    if (*p != '=') return nullptr;
    p = SkipWhiteSpace(p + 1);
    if (*p == 0) return nullptr;
    if (IsQuote(*p)) {
      const char quote = *p++;
      while (*p != 0 && *p != quote) {
        p = StepChar(p);
        if (p == nullptr) return nullptr;
      }
      if (*p == 0 || p[1] == 0) return nullptr;
      return p + 1;
    }
    for (; *p != 0 && !IsWhiteSpace(*p) && *p != '/' && *p != '>'; ++p) {
      if (IsQuote(*p)) return nullptr;
    }
    return p;
  }

  // At '<': the node kind as the parser tells it from the first characters.
  const char* ReadNode(const char* p) {
    if (StartsWithNoCase(p, "<?xml")) return ReadDeclaration(p + 5);
    if (StartsWith(p, "<!--")) return ReadComment(p + 4);
    if (StartsWith(p, "<![CDATA[")) return ReadCData(p + 9);
    if (StartsWith(p, "<!")) return ReadUnknown(p);
    if (IsNameStart(p[1])) return ReadStartTag(p);
    // "<?" instructions, "</" outside the elements and anything else end at the first '>'.
    return ReadUnknown(p);
  }

  static const char* ReadUnknown(const char* p) {
    const char* close = std::strchr(p + 1, '>');
    return close ? close + 1 : p + std::strlen(p);
  }

  static const char* ReadComment(const char* p) {
    const char* close = std::strstr(p, "-->");
    return close ? close + 3 : p + std::strlen(p);
  }

  static const char* ReadCData(const char* p) {
    const char* close = std::strstr(p, "]]>");
    if (close == nullptr || close[3] == 0) return nullptr;
    return close + 3;
  }

  // After "<?xml": up to the first '>' outside the quoted values of "version", "encoding" and
  // "standalone", which are read as attributes.
  const char* ReadDeclaration(const char* p) {
    std::string_view name;
    while (*p != 0) {
      if (*p == '>') return p + 1;
      p = SkipWhiteSpace(p);
      if (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") || StartsWithNoCase(p, "standalone")) {
        p = ReadAttribute(p, &name);
        if (p == nullptr) return nullptr;
      } else {
        while (*p != 0 && *p != '>' && !IsWhiteSpace(*p)) ++p;
      }
    }
    return nullptr;
  }

  // Inside an element, text runs to the next '<'.
  const char* ReadText(const char* p) {
    while (*p != 0 && *p != '<') {
      p = IsWhiteSpace(*p) ? p + 1 : StepChar(p);
      if (p == nullptr) return nullptr;
    }
    if (*p == 0 || p[1] == 0) return nullptr;
    return p;
  }

  const char* ReadStartTag(const char* p) {
    const int depth = static_cast<int>(open_.size()) + 1;
    shape_.depth = std::max(shape_.depth, depth);
    if (depth > kMaxXmlDepth) {
      Refuse(XmlTextCheck::kTooDeep);
      return nullptr;
    }
    p = SkipWhiteSpace(p + 1);
    const char* start = p;
    p = ReadName(p);
    if (p == nullptr || *p == 0) return nullptr;
    const std::string_view name(start, p - start);
    names_.clear();
    while (*p != 0) {
      p = SkipWhiteSpace(p);
      if (*p == 0) return nullptr;
      if (*p == '/') return p[1] == '>' && !HasRepeatedName() ? p + 2 : nullptr;
      if (*p == '>') {
        if (HasRepeatedName()) return nullptr;
        open_.push_back(name);
        return p + 1;
      }
      if (!CountAttribute()) return nullptr;
      std::string_view attribute;
      p = ReadAttribute(p, &attribute);
      if (p == nullptr || *p == 0) return nullptr;
      names_.push_back(attribute);
    }
    return nullptr;
  }

  bool CountAttribute() {
    const int count = static_cast<int>(names_.size()) + 1;
    shape_.attributes = std::max(shape_.attributes, count);
    if (count <= kMaxXmlAttributes) return true;
    Refuse(XmlTextCheck::kTooManyAttributes);
    return false;
  }

  // The parser stops at an attribute named twice in one element.
  bool HasRepeatedName() {
    std::sort(names_.begin(), names_.end());
    return std::adjacent_find(names_.begin(), names_.end()) != names_.end();
  }

  // "</" and the innermost open element's name, spaces, '>'; anything else stops the parser.
  const char* ReadEndTag(const char* p) {
    const std::string_view name = open_.back();
    p += 2;
    if (std::strncmp(p, name.data(), name.size()) != 0) return nullptr;
    p = SkipWhiteSpace(p + name.size());
    if (*p != '>') return nullptr;
    open_.pop_back();
    return p + 1;
  }

  const char* text_;
  const char* end_;
  XmlTextShape shape_;
  std::vector<std::string_view> open_;   // names of the open elements, innermost last
  std::vector<std::string_view> names_;  // attribute names of the element being read
};

}  // namespace

XmlTextShape MeasureXmlText(const char* text) {
  if (text == nullptr) return XmlTextShape{};
  const size_t length = strnlen(text, kMaxXmlBytes + 1);
  if (length > kMaxXmlBytes) {
    XmlTextShape shape;
    shape.check = XmlTextCheck::kTooLarge;
    shape.bytes = length;
    return shape;
  }
  return XmlScanner(text, length).Run();
}

bool IsXmlTextAcceptable(const char* text) {
  return text != nullptr && MeasureXmlText(text).check == XmlTextCheck::kAccepted;
}
