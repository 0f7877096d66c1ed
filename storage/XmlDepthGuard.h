// Limits a skin document is held to before TinyXML parses it. TinyXML parses recursively, one
// call per nesting level, and checks each new attribute against all those of its element before
// it, so a hostile document nested deep enough exhausts the stack and one with very many
// attributes takes quadratic time. The guard reads the text the way TinyXML's parser does (the
// same node kinds, the same ends of comments, sections, declarations, unknown markup, text,
// quoted values and character references, the same UTF-8 sequence lengths) and stops where the
// parser stops, so that it sees every element the parser will see.
#pragma once

#include <cstddef>

// The deepest element nesting a skin document may have; the parser stays well within a 256 KB
// stack at this depth.
constexpr int kMaxXmlDepth = 256;
// The most attributes one element may carry (real skins have a handful).
constexpr int kMaxXmlAttributes = 256;
// The longest document, in bytes before its terminating zero.
constexpr size_t kMaxXmlBytes = 1u << 20;

enum class XmlTextCheck {
  kAccepted,
  kTooLarge,           // longer than kMaxXmlBytes
  kTooDeep,            // an element nested deeper than kMaxXmlDepth
  kTooManyAttributes,  // an element with more than kMaxXmlAttributes attributes
  kCutCharacter,       // a UTF-8 sequence the parser would read past the terminating zero
};

// What the parser would meet in a zero-terminated text, as far as the guard read it: the guard
// stops at the first limit exceeded, so each count is at most one above its limit.
struct XmlTextShape {
  XmlTextCheck check = XmlTextCheck::kAccepted;
  size_t bytes = 0;    // at most kMaxXmlBytes + 1
  int depth = 0;       // the deepest element nesting reached
  int attributes = 0;  // the most attributes of one element
};

XmlTextShape MeasureXmlText(const char* text);

// Whether text may be handed to the parser; a null text never may.
bool IsXmlTextAcceptable(const char* text);
