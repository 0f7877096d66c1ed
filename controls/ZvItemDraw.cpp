// Text and item drawing of the skin windows.
#include "controls/ZvItemDraw.h"

#include <algorithm>
#include <cstdint>

#include "controls/ZvDialogEx.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/BriskoIcoMgr.h"
#include "graphics/FaceSpriteMgr.h"
#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

namespace skinwin {

// Clamps while the value is still 64 bits wide, so a huge extent ends at kMaxWindowExtent instead
// of wrapping in the cast. A negative extent becomes 0.
int ClampExtent(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kMaxWindowExtent)); }

// An offset may point left or up, so unlike an extent it keeps its sign and is bounded on both
// sides of zero.
int ClampOffset(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kMaxWindowExtent, kMaxWindowExtent));
}

// Style 1 shows every kind of item, style 0 leaves out kinds 1 and 2, and any other style, such as
// kNoDisplayStyle (2), shows nothing.
bool IsShownInStyle(const CandItem* item, int style) {
  if (item == nullptr) return false;
  if (style == 1) return true;
  if (style == 0) return item->kind != 1 && item->kind != 2;
  return false;
}

SIZE SpriteSize(CxImageSprite* sprite) {
  if (sprite == nullptr || sprite->IsEmpty()) return SIZE{0, 0};
  return SIZE{sprite->GetWidth(), sprite->GetHeight()};
}

// Resolves the picture in two steps: the control gives the image name for this member and state,
// then the global's sprite manager turns the name into a sprite. Null comes back as soon as a link
// of that chain is missing, so callers must test the result.
CxImageSprite* StateSprite(CZvDialogEx* window, const CZvCtrlBase* control, int member, int state) {
  CSkinEngGlobal* global = window != nullptr ? window->GetGlobal() : nullptr;
  if (control == nullptr || global == nullptr || global->GetXSpriteMgr() == nullptr) return nullptr;
  OwnedText name;
  if (!control->GetStateImageName(&name, member, state, 0) || !HasText(name.get())) return nullptr;
  return global->GetXSpriteMgr()->GetSprite(name.get());
}

// The far edges are added in 64 bits before narrowing, so a large left plus a large width cannot
// overflow on the way.
RECT RectAt(int64_t left, int64_t top, int64_t w, int64_t h) {
  return RECT{SaturateToInt(left), SaturateToInt(top), SaturateToInt(left + w), SaturateToInt(top + h)};
}

void MoveRect(RECT* rect, int64_t dx, int64_t dy) {
  *rect = RECT{SaturateToInt(rect->left + dx), SaturateToInt(rect->top + dy), SaturateToInt(rect->right + dx),
               SaturateToInt(rect->bottom + dy)};
}

// Stops at the int limits instead of wrapping: INT32_MAX plus 1 stays INT32_MAX.
int AddSaturated(int a, int b) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// A null control yields four zero margins, and a negative margin counts as 0, so layout code can
// subtract these without growing the area.
RECT MarginsOf(CZvCtrlBase* control) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (control != nullptr) control->GetTextOutMargin(&left, &top, &right, &bottom);
  return RECT{ClampExtent(left), ClampExtent(top), ClampExtent(right), ClampExtent(bottom)};
}

bool NameIs(const CZvCtrlBase* control, const WCHAR* name) {
  return control != nullptr && name != nullptr && WcsEqual(control->GetName(), name);
}

RECT ItemHitRect(const CandItem& item, int labelsShown) {
  // For a picture item (kind 3) the hit area is the rectangle DrawCandItem stored after fitting
  // the picture, so it is current only once the item has been drawn.
  RECT rect = item.kind == 3 ? item.iconRect : item.textRect;
  // The label extends the area to its own left edge and to the taller of the two vertically. The
  // right edge stays that of the text or picture.
  if (labelsShown) {
    rect.left = item.labelRect.left;
    rect.top = std::min(item.labelRect.top, rect.top);
    rect.bottom = std::max(rect.bottom, item.labelRect.bottom);
  }
  return rect;
}

SIZE Measure(HDC dc, const WCHAR* text, HFONT font) {
  SIZE size{0, 0};
  if (text == nullptr || text[0] == 0 || font == nullptr) return size;
  if (CMemDIBSprite::GetStrSize(dc, &size, text, font) == 0) return SIZE{0, 0};
  return size;
}

bool HasText(const WCHAR* text) { return text != nullptr && text[0] != 0; }

// Right and bottom are exclusive, so of two rectangles sharing an edge only one holds a point on
// it.
bool Holds(const RECT& rect, const POINT* point) {
  return point != nullptr && point->x >= rect.left && point->x < rect.right && point->y >= rect.top &&
         point->y < rect.bottom;
}

CtrlLocation SkinLocationOf(const CZvCtrlBase* control) {
  CtrlLocation location;
  // Alignments of 9 and above are stored as 0; the control must not be null here.
  location.align = control->GetAlign() >= 9 ? 0 : control->GetAlign();
  location.x = control->GetX();
  location.y = control->GetY();
  return location;
}

int TextLength(const WCHAR* text) { return text != nullptr ? static_cast<int>(WcsLen(text)) : 0; }

OwnedText CopyPrefix(const WCHAR* text, int count) {
  const int n = std::clamp(count, 0, TextLength(text));
  // The array is zero-filled and one longer than the prefix, which supplies the terminator. Null
  // text gives an empty string, and a count beyond the text copies just the text.
  OwnedText copy(new WCHAR[static_cast<size_t>(n) + 1]());
  for (int i = 0; i < n; ++i) copy[static_cast<size_t>(i)] = text[i];
  return copy;
}

}  // namespace skinwin

using skinwin::CopyPrefix;
using skinwin::Measure;
using skinwin::TextLength;

// Draws the first valueB characters through a temporary canvas that is blended back, and the rest
// directly. With "nihao" and valueB 2, "ni" takes the blended path and "hao" follows at the
// measured width of "ni". valueA matters only in the test for both values being 0, which draws
// everything directly.
void CZvDialogEx::DrawTextSplit(const WCHAR* text, CMemDIBSprite* canvas, const POINT* at, int valueA, int valueB,
                                HFONT font, COLORREF colour) {
  if (text == nullptr || text[0] == 0 || canvas == nullptr || canvas->IsEmpty() || at == nullptr) return;
  if (valueA == 0 && valueB == 0) {
    CMemDIBSprite::DrawTextW(canvas, at->x, at->y, text, font, colour);
    return;
  }
  const int length = TextLength(text);
  const int n = std::clamp(valueB, 0, length);
  int faded = 0;
  if (n > 0) {
    const OwnedText first = CopyPrefix(text, n);
    SIZE size{0, 0};
    CMemDIBSprite::GetStrSize(canvas->GetCanvasDC(), &size, first.get(), font);
    // Recorded before the temporary canvas is created, so the remaining text keeps its place even
    // if that creation fails.
    faded = size.cx;
    CMemDIBSprite temporary;
    if (size.cx > 0 && size.cy > 0 && temporary.CreateCanvas(size.cx, size.cy)) {
      const RECT under{at->x, at->y, at->x + size.cx, at->y + size.cy};
      // The temporary starts as a copy of what lies under the text, and the text goes onto that
      // copy. The canvas itself stays untouched until the final blend, because MaskEqualPixels
      // compares the two.
      CMemDIBSprite::CopyRect(&temporary, canvas, 0, under);
      CMemDIBSprite::DrawTextW(&temporary, 0, 0, first.get(), font, colour);
      CMemDIBSprite::MaskEqualPixels(&temporary, under, canvas);
      CMemDIBSprite::SaveAlphaPlane(&temporary);
      CMemDIBSprite::RestoreAlphaQuarter(&temporary);
      CMemDIBSprite::AlphaBlendAt(canvas, &temporary, at->x, at->y);
    }
  }
  if (n < length) CMemDIBSprite::DrawTextW(canvas, at->x + faded, at->y, text + n, font, colour);
}

void CZvDialogEx::DrawTextWithFont(const WCHAR* text, ZV_DLG_FONT_T* record, BOOL underlined, const POINT* at,
                                   CMemDIBSprite* canvas, COLORREF colour) {
  if (text == nullptr || text[0] == 0 || record == nullptr || at == nullptr) return;
  if (!underlined) {
    // This font belongs to the record and must not be deleted here, unlike the underlined one
    // below, which is created for a single call.
    HFONT font = record->GetChineseFont();
    if (font != nullptr) CMemDIBSprite::DrawTextW(canvas, at->x, at->y, text, font, colour);
    return;
  }
  // A size of 0 in the record is replaced by -12; weights 700 and 400 are the usual bold and
  // normal.
  const int size = record->chineseSize != 0 ? record->chineseSize : -12;
  HFONT font = CreatePointFont(record->chineseFace.get(), size, record->chineseBold ? 700 : 400, 1);
  if (font == nullptr) return;
  CMemDIBSprite::DrawTextW(canvas, at->x, at->y, text, font, colour);
  DeleteObject(font);
}

// Draws up to three runs side by side: before, inside and after the selection. selEnd is
// inclusive, so "abcdef" with selStart 2 and selEnd 3 gives s = 2 and e = 4, hence "ab", an
// underlined "cd", and "ef".
void CZvDialogEx::DrawCompositionText(CMemDIBSprite* canvas, const POINT* at, const WCHAR* text, int selStart,
                                      int selEnd, ZV_DLG_FONT_T* record, int mode, COLORREF color1,
                                      COLORREF color2, HDC dc) {
  if (text == nullptr || text[0] == 0 || dc == nullptr || record == nullptr || at == nullptr) return;
  const int length = TextLength(text);
  const int s = std::clamp(selStart, 0, length);
  // One past the selection's last character, counted wide: the host's end may be the largest int.
  const int e = static_cast<int>(std::clamp<int64_t>(int64_t{selEnd} + 1, s, length));
  // Mode 2 uses color2 for the outer runs as well, so the whole text has one colour and just the
  // underline marks the selection.
  const COLORREF outer = mode == 2 ? color2 : color1;
  HFONT font = record->GetChineseFont();
  int x = at->x;
  if (s > 0) {
    const OwnedText left = CopyPrefix(text, s);
    const SIZE size = Measure(dc, left.get(), font);
    CMemDIBSprite::DrawTextW(canvas, x, at->y, left.get(), font, outer);
    // x moves on by the measured width, so the next run starts where this one ended.
    x += size.cx;
  }
  if (e > s) {
    HFONT underlined = CreateFontEx(record->chineseSize, record->chineseFace.get(), 1, record->chineseBold);
    if (underlined != nullptr) {
      const OwnedText middle = CopyPrefix(text + s, e - s);
      const SIZE size = Measure(dc, middle.get(), underlined);
      // The selected run sits one pixel higher than its neighbours.
      CMemDIBSprite::DrawTextW(canvas, x, at->y - 1, middle.get(), underlined, color2);
      x += size.cx;
      DeleteObject(underlined);
    }
  }
  if (e < length) {
    const WCHAR* right = text + e;
    Measure(dc, right, font);
    CMemDIBSprite::DrawTextW(canvas, x, at->y, right, font, outer);
  }
}

CxImageSprite* CZvDialogEx::GetSkinImage(const CZvDialogEx* window, const WCHAR* name) {
  if (window == nullptr || name == nullptr || name[0] == 0) return nullptr;
  CSkinEngGlobal* global = window->GetGlobal();
  if (global == nullptr || global->GetFaceSpriteMgr() == nullptr) return nullptr;
  CxImageSprite* sprite = global->GetFaceSpriteMgr()->GetSprite(name);
  if (sprite == nullptr || sprite->IsEmpty()) return nullptr;
  return sprite;
}

CxImageSprite* CZvDialogEx::GetSkinImageScaled(const WCHAR* name, SIZE* out, const CZvDialogEx* window,
                                               int heightLimit) {
  if (out != nullptr) *out = SIZE{0, 0};
  CxImageSprite* sprite = GetSkinImage(window, name);
  if (sprite == nullptr) return nullptr;
  SIZE size{sprite->GetWidth(), sprite->GetHeight()};
  if (heightLimit > 0 && size.cy > heightLimit) {
    // Width shrinks in proportion to height: a 300 x 200 picture with limit 50 becomes 300 * 50 /
    // 200 = 75 wide and 50 high. The product is formed in 64 bits, and pictures within the limit
    // are never enlarged.
    const double scaled = static_cast<double>(static_cast<int64_t>(size.cx) * heightLimit) / size.cy;
    size = SIZE{static_cast<LONG>(scaled), heightLimit};
  }
  if (out != nullptr) *out = size;
  return sprite;
}

void CZvDialogEx::DrawImageItem(const RECT* item, RECT* drawn, const CZvDialogEx* window, CMemDIBSprite* canvas,
                                const WCHAR* name) {
  if (item == nullptr) return;
  // Set first, so that the caller gets the item's own rectangle when no picture can be drawn.
  if (drawn != nullptr) *drawn = *item;
  if (window == nullptr || window->GetSkinEngine() == nullptr || canvas == nullptr || canvas->IsEmpty()) return;
  CxImageSprite* picture = GetSkinImage(window, name);
  if (picture == nullptr) return;
  // The picture may reach beyond its item by 4 pixels above and below and 8 to the right: an item
  // from (10, 20) to (50, 40) offers an area 48 wide and 28 high.
  const RECT area{item->left, item->top - 4, item->right + 8, item->bottom + 4};
  RECT fitted{};
  FitRectKeepAspect(&fitted, area.right - area.left, area.bottom - area.top, picture->GetWidth(),
                    picture->GetHeight());
  // The fit was given only a width and height, so its result is moved to the area's corner.
  OffsetRect(&fitted, area.left, area.top);
  if (drawn != nullptr) *drawn = fitted;
  CMemDIBSprite::DrawAlpahRect(canvas, picture, fitted, nullptr, nullptr, 1, 0);
}

void CZvDialogEx::DrawCandItem(CandItem* item, int index, CMemDIBSprite* canvas) {
  if (item == nullptr || dataCache_ == nullptr || canvas == nullptr) return;
  HFONT font = item->kind == 1 ? smallFont_.GetChineseFont() : candFont_.GetChineseFont();
  // An item of kind 5 is never highlighted, even when its index matches.
  const bool hot = index == dataCache_->highlightIndex && item->kind != 5;
  const COLORREF colour = hot ? candFont_.color2 : candFont_.color1;
  if (dataCache_->labelsShown && item->label != nullptr) {
    CMemDIBSprite::DrawTextW(canvas, item->labelRect.left, item->labelRect.top, item->label.get(), font, colour);
  }
  const POINT at{item->textRect.left, item->textRect.top};
  switch (item->kind) {
    case 1:
    case 2:
      // The kind doubles as the drawing mode, so kind 2 is written entirely in color2. Kind 1
      // takes its font from the small record but its colours from the candidate record.
      DrawCompositionText(canvas, &at, item->text.get(), item->valueA, item->valueB,
                          item->kind == 1 ? &smallFont_ : &candFont_, item->kind, candFont_.color1,
                          candFont_.color2, GetMeasureDC());
      break;
    case 3: {
      RECT drawn{};
      DrawImageItem(&item->textRect, &drawn, this, canvas, item->text.get());
      // Keeps the rectangle actually drawn, because ItemHitRect reads it for this kind.
      item->iconRect = drawn;
      break;
    }
    default:
      DrawTextSplit(item->text.get(), canvas, &at, item->valueA, item->valueB, font, colour);
      break;
  }
  CSkinEngGlobal* global = GetGlobal();
  // Icons belong to candidate layout 2 alone, and an iconId of 0 means the item has none.
  if (dataCache_->candLayout != 2 || global == nullptr || global->GetIcoMgr() == nullptr || item->iconId == 0) {
    return;
  }
  const RECT& icon = item->iconRect;
  if (icon.right <= icon.left || icon.bottom <= icon.top) return;
  CxImageSprite* sprite = global->GetIcoMgr()->GetIcon(item->iconId);
  const SIZE size = skinwin::SpriteSize(sprite);
  // SpriteSize gives 0 for a null or empty sprite, so this test also covers an icon that was not
  // found.
  if (size.cx <= 0) return;
  const RECT source{0, 0, size.cx, size.cy};
  CMemDIBSprite::DrawAlpahSize(canvas, sprite, icon.left, icon.top, icon.right - icon.left, icon.bottom - icon.top,
                               &source, nullptr, 1, 0);
}
