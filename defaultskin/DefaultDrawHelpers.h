// Small geometry and measuring helpers of the built-in windows.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/SharedRecords.h"
#include "graphics/MemDIBSprite.h"
#include "platform/Module.h"

class CBuiltinPictures;
class CxImageEx;

namespace defaultdraw {

// The sample text whose height is a line of the text windows.
constexpr WCHAR kChineseSample[] = u"Havrel中文字型示范";
constexpr WCHAR kLatinSample[] = u"ABCabc+-=123*~";

inline SIZE MeasureText(HDC dc, const WCHAR* text, HFONT font) {
  SIZE size{0, 0};
  if (text != nullptr && font != nullptr) CMemDIBSprite::GetStrSize(dc, &size, text, font);
  return size;
}

inline void MoveRect(RECT* rect, int dx, int dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

inline RECT Moved(RECT rect, int dy) {
  MoveRect(&rect, 0, dy);
  return rect;
}

inline bool HasSize(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

inline int RoundUpTo8(int value) { return (value + 7) / 8 * 8; }

// The last count entries of a colour list: its innermost lines.
inline std::vector<ColorItem*> InnerLines(const ColorList& list, int count) {
  std::vector<ColorItem*> inner;
  const int total = static_cast<int>(list.size());
  for (int i = std::max(0, total - count); i < total; ++i) inner.push_back(list[static_cast<size_t>(i)].get());
  return inner;
}

// The half border of a list of m lines: (m + 1) / 2, but 2 for two lines.
inline int HalfBorder(int m) { return m == 2 ? 2 : (m + 1) / 2; }

// Cuts the four-state strip of PNG resource id into set; false when it does not decode.
bool LoadStateStrip(HMODULE module, int id, StateImageSet* set);
// image := PNG resource id; false when missing or undecodable.
bool LoadPicture(HMODULE module, int id, CxImageEx* image);
// The engine global's decoded built-in pictures (these two copy from them); null without a global.
CBuiltinPictures* BuiltinPictures();

}  // namespace defaultdraw
