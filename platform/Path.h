// Engine paths: UTF-16 text with '\' separators ('/' is accepted as well). A path is absolute
// when it begins with a separator; a colon is an ordinary character. Names are compared the
// way skins expect from the file systems they are authored on: without regard to letter case,
// by the simple upper-case mapping of each character (ASCII and Unicode alike). The same
// folding serves plain files and the names inside packages.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

inline bool IsPathSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// True when the path begins with a separator.
bool IsAbsolutePath(std::u16string_view path);
inline bool IsAbsolutePath(const WCHAR* path) { return path && IsPathSeparator(path[0]); }

// True when the path stays below the folder it is taken in: it does not begin with a separator
// and has no ".." component. An empty path is confined.
bool IsConfinedPath(std::u16string_view path);

// The simple upper-case mapping of one code point (itself when it has none).
char32_t FoldCase(char32_t c);
// Three-way comparison of the folded texts, code point by code point (an unpaired surrogate
// counts as itself). 0 when they are equal without regard to case.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }
// The text with every character folded (surrogate pairs folded as one code point).
std::u16string UpperCaseText(std::u16string_view text);
// The same for UTF-8 names of the system's folders; invalid bytes compare as themselves.
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);

// Engine path to the system's form: every '\' becomes '/', UTF-16 becomes UTF-8. No case
// resolution (see platform/File.h for that).
std::string ToSystemPath(std::u16string_view path);
// The system's form back to an engine path: '/' becomes '\'.
std::u16string FromSystemPath(std::string_view path);
