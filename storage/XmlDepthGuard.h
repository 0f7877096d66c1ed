// TinyXML parses recursively, one call per nesting level, so a hostile document nested deep
// enough exhausts the stack. Skin documents are tested with this bound before they are parsed.
#pragma once

// The deepest nesting a skin document may have.
constexpr int kMaxXmlDepth = 256;

// An upper bound of the element nesting of a zero-terminated text: comments, sections,
// declarations and instructions are skipped, quoted attribute values are stepped over, and only
// a real end tag or an empty-element tag closes a level.
int EstimateXmlDepth(const char* text);

inline bool IsXmlDepthAcceptable(const char* text) { return text && EstimateXmlDepth(text) <= kMaxXmlDepth; }
