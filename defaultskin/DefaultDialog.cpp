/*
 * Gives the windows of the built-in skin their common base: the link to the engine, canvas reuse,
 * font and colour settings, hit testing inside a candidate, and the drawing of text and images.
 * Attach must run first, since it fills engine_, description_ and dataCache_; while these are
 * null, the methods that need them return an empty result or do nothing. Font and colour setters
 * write into the description taken from the engine, not into the window, and a font change also
 * clears the saved size. Text drawn in pieces is placed by measuring each piece in the font that
 * draws it.
 */
#include "defaultskin/DefaultDialog.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "controls/USprite.h"
#include "defaultskin/BuiltinPictures.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/LibraryMain.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/FaceSpriteMgr.h"
#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "platform/Gdi.h"
#include "platform/Module.h"
#include "platform/WinString.h"

namespace {

// The first count characters of text (count clamped to the text).
std::u16string Prefix(const WCHAR* text, int count) {
  const int length = static_cast<int>(WcsLen(text));
  // A negative count gives an empty string and a count past the end gives the whole text, so
  // callers can pass unchecked values.
  if (count < 0) count = 0;
  if (count > length) count = length;
  return std::u16string(text, static_cast<size_t>(count));
}

// The characters of text from start on, at most count of them (count < 0: all).
std::u16string Piece(const WCHAR* text, int start, int count) {
  const int length = static_cast<int>(WcsLen(text));
  // A negative start counts as 0 and a start at or past the end gives an empty string.
  // Piece("hello", 2, -1) has 3 characters available and returns "llo"; with a count of 2 it
  // returns "ll".
  if (start < 0) start = 0;
  if (start >= length) return std::u16string();
  int available = length - start;
  if (count >= 0 && count < available) available = count;
  return std::u16string(text + start, static_cast<size_t>(available));
}

SIZE Measure(HDC dc, const std::u16string& text, HFONT font) {
  SIZE size{0, 0};
  // Empty text is not measured and keeps the size 0 x 0, so it adds nothing to a drawing position.
  if (!text.empty()) CMemDIBSprite::GetStrSize(dc, &size, text.c_str(), font);
  return size;
}

// The font of a record's Chinese face with an underline, made for one drawing.
class UnderlinedFont {
 public:
  explicit UnderlinedFont(const ZV_DLG_FONT_T& record)
      : font_(CreateFontEx(record.chineseSize, record.chineseFace.get(), 1, record.chineseBold)) {}
  ~UnderlinedFont() {
    if (font_ != nullptr) DeleteObject(font_);
  }
  // The object owns its font handle; a copy would make two destructors delete the same one.
  UnderlinedFont(const UnderlinedFont&) = delete;
  UnderlinedFont& operator=(const UnderlinedFont&) = delete;
  HFONT Get() const { return font_; }

 private:
  HFONT font_;
};

}  // namespace

bool defaultdraw::LoadStateStrip(HMODULE module, int id, StateImageSet* set) {
  if (set == nullptr) return false;
  // When the picture store exists its answer is final, even a failure; decoding the resource here
  // is the path for when there is no store.
  if (CBuiltinPictures* pictures = BuiltinPictures()) return pictures->CopyStateStrip(module, id, set);
  CxImageEx strip;
  if (!DecodePngResource(module, id, &strip)) return false;
  SplitFourStateImage(set, &strip);
  return true;
}

bool defaultdraw::LoadPicture(HMODULE module, int id, CxImageEx* image) {
  if (image == nullptr) return false;
  if (CBuiltinPictures* pictures = BuiltinPictures()) return pictures->CopyPicture(module, id, image);
  return DecodePngResource(module, id, image);
}

// Null while there is no global object or it has no store; LoadStateStrip and LoadPicture then
// decode the PNG resource themselves.
CBuiltinPictures* defaultdraw::BuiltinPictures() {
  CSkinEngGlobal* global = GetSkinEngGlobal();
  return global != nullptr ? global->GetBuiltinPictures() : nullptr;
}

CDefaultDialog::CDefaultDialog() = default;

// The description was handed out by the engine in Attach, so the pointer is dropped and not freed.
CDefaultDialog::~CDefaultDialog() { description_ = nullptr; }

void CDefaultDialog::DeleteCanvas() {
  // The canvas is kept as a spare for NewCanvas instead of being freed. The test matters when this
  // runs twice in a row: moving an empty canvas_ would throw the spare away.
  if (canvas_) spareCanvas_ = std::move(canvas_);
}

CMemDIBSprite* CDefaultDialog::NewCanvas() {
  // Every caller makes the pixels again (CreateCanvas), which keeps the spare's block while the
  // window's size holds.
  canvas_ = spareCanvas_ ? std::move(spareCanvas_) : std::make_unique<CMemDIBSprite>();
  return canvas_.get();
}

int CDefaultDialog::Attach(CSkinEngine2* engine) {
  // Attaching null detaches the window: all three pointers become null together, so none of them
  // outlasts the link to its engine.
  engine_ = engine;
  description_ = engine != nullptr ? engine->GetDefaultXmlData() : nullptr;
  dataCache_ = engine != nullptr ? engine->GetDataCache() : nullptr;
  return 1;
}

CSkinEngGlobal* CDefaultDialog::GetGlobal() const { return engine_ != nullptr ? engine_->GetGlobal() : nullptr; }

// Without an engine the style is 2, which is neither 0 nor 1; IsItemShownInStyle shows no item for
// it.
int CDefaultDialog::QueryStyle() const { return engine_ != nullptr ? engine_->GetDisplayStyle() : 2; }

HDC CDefaultDialog::GetMeasureDC() const { return engine_ != nullptr ? engine_->GetGlobalDC() : nullptr; }

CUSprite* CDefaultDialog::GetUSprite() const { return engine_ != nullptr ? engine_->GetUSprite() : nullptr; }

void CDefaultDialog::SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                                 int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  if (description_ != nullptr) {
    ZV_DLG_FONT_T& comp = description_->compCand.compFont;
    comp.Set(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
    // The small font follows the size that Set has stored, not the argument, so it must be derived
    // after that call. A stored size of 24 gives 12 for both the Chinese and the Latin part.
    const int small = SmallFontSize(comp.chineseSize);
    description_->compCand.smallFont.Set(comp.chineseFace.get(), comp.latinFace.get(), small, small,
                                         comp.chineseBold, comp.latinBold, comp.color1, comp.color2);
  }
  // A size saved under the old font no longer fits the text. The call is virtual, so a derived
  // class can clear more than the two fields reset here.
  ResetSavedSize(3);
}

int CDefaultDialog::GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                                int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2) {
  if (description_ == nullptr) return 0;
  description_->compCand.compFont.Get(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold,
                                      color1, color2);
  return 1;
}

void CDefaultDialog::SetCandFont(const WCHAR* face, int size, int bold, COLORREF color1, COLORREF color2) {
  if (description_ != nullptr) {
    // Candidates have a single face, size and weight, stored for both the Chinese and the Latin
    // part. GetCandFont can therefore read one part and pass null for the other.
    description_->compCand.candFont.Set(face, face, size, size, bold, bold, color1, color2);
    CUSprite* keypad = GetUSprite();
    if (keypad != nullptr) {
      // The keypad follows the candidate font at the reduced size: 24 gives 12, while 12 gives the
      // minimum of 9. The two candidate colours become its normal and hot colours.
      keypad->SetFontSize(SmallFontSize(size));
      keypad->GetWantedFont().normalColor = color1;
      keypad->GetWantedFont().hotColor = color2;
    }
  }
  ResetSavedSize(3);
}

int CDefaultDialog::GetCandFont(OwnedText* face, int* size, int* bold, COLORREF* color1, COLORREF* color2) {
  if (description_ == nullptr) return 0;
  description_->compCand.candFont.Get(face, nullptr, size, nullptr, bold, nullptr, color1, color2);
  return 1;
}

void CDefaultDialog::SetBorderColors(const ColorList& list, const ColorItem& ground) {
  if (description_ == nullptr) return;
  DefaultCompCandData& data = description_->compCand;
  CopyColorList(&data.compBorderColors, list);
  CopyColorList(&data.candBorderColors, list);
  for (ColorItem* item : {&data.compGroundColor, &data.candGroundColor}) {
    // The GDI objects are released before the new colour is stored, so none made for the old one
    // stays with the item. Just colour and alpha are taken from ground, which keeps its own
    // handles.
    item->FreeGdiObjects();
    item->color = ground.color;
    item->alpha = ground.alpha;
  }
}

void CDefaultDialog::SetCursorColors(const ColorList& list) {
  if (description_ != nullptr) CopyColorList(&description_->compCand.cursorColors, list);
}

void CDefaultDialog::SetCanvasUpdated(int updated) { canvasUpdated_ = updated; }

int CDefaultDialog::IsCanvasUpdated() { return canvasUpdated_; }

int CDefaultDialog::ResetSavedSize(int part) {
  (void)part;
  savedWidth_ = 0;
  savedHeight_ = 0;
  return 0;
}

int CDefaultDialog::HitTestItem(const POINT* point, int* part) {
  (void)point;
  (void)part;
  // -1 tells callers that nothing was hit; a window with items overrides this, and HitTestCharPos
  // builds on the override.
  return -1;
}

int CDefaultDialog::GetItemRect(RECT* out, int index, int* part) {
  (void)out;
  (void)index;
  (void)part;
  return 0;
}

int CDefaultDialog::HitTestCharPos(int* item, int* character, const POINT* point, int* part) {
  if (point == nullptr || item == nullptr || character == nullptr) return 0;
  // The virtual call lets the derived window find the item; the code below just looks for the
  // character inside it. The outputs are written at the very end, so a return of 0 leaves them
  // untouched.
  const int i = HitTestItem(point, part);
  if (i < 0 || dataCache_ == nullptr || description_ == nullptr) return 0;
  if (i >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* candidate = dataCache_->candItems[static_cast<size_t>(i)].get();
  // A character position exists just for candidates of kind 0 that have text.
  if (candidate == nullptr || candidate->kind != 0 || IsEmptyText(candidate->text.get())) return 0;

  const int d = point->x - candidate->textRect.left;  // the shift moves rectangles vertically only
  if (d < 0) return 0;
  const WCHAR* text = candidate->text.get();
  const int length = static_cast<int>(WcsLen(text));
  int found = d == 0 ? 0 : -1;
  HFONT font = description_->compCand.candFont.GetChineseFont();
  // Growing prefixes are measured until one reaches past d; the character that made it do so is
  // the one hit. With prefix widths 10, 22 and 30, d = 15 stops at n = 2 and gives index 1, d = 10
  // also gives 1 because the comparison is strict, and d = 40 finds none and gives the length, 3.
  for (int n = 1; found < 0 && n <= length; ++n) {
    SIZE size{0, 0};
    if (font == nullptr || CMemDIBSprite::GetStrSize(nullptr, &size, Prefix(text, n).c_str(), font) == 0) {
      return 0;  // a failed measure gives no answer
    }
    if (size.cx > d) found = n - 1;
  }
  *item = i;
  *character = found >= 0 ? found : length;  // right of the text: its end
  return 1;
}

void CDefaultDialog::SaveSize() {
  // The saved values are cleared first, so that without an engine they read as no size and style 2
  // rather than as an older size.
  savedWidth_ = 0;
  savedHeight_ = 0;
  savedDisplayStyle_ = 2;
  if (engine_ == nullptr) return;
  savedWidth_ = width_;
  savedHeight_ = height_;
  savedDisplayStyle_ = engine_->GetDisplayStyle();
}

// Draws the first n characters faded and the rest normally. With n and force both 0 the whole text
// goes into the given width and height; in the split path each part gets its own measured size
// instead.
void CDefaultDialog::DrawTextSplit(const WCHAR* text, int n, CMemDIBSprite* canvas, int x, int y, int width,
                                   int height, int force, HFONT font, COLORREF colour, COLORREF background) {
  if (IsEmptyText(text) || canvas == nullptr || canvas->IsEmpty()) return;
  if (force == 0 && n == 0) {
    CMemDIBSprite::DrawText2(canvas, x, y, width, height, text, font, colour, background);
    return;
  }
  const std::u16string first = Prefix(text, n);
  // The start is the clamped length of the first part, not n, so no character is lost or drawn
  // twice: for "hello" and n = 9 the first part is the whole word and the rest is empty.
  const std::u16string rest = Piece(text, static_cast<int>(first.size()), -1);
  int firstWidth = 0;
  if (!first.empty()) {
    const SIZE size = Measure(canvas->GetCanvasDC(), first, font);
    // The width is set before the temporary canvas is made, so the rest keeps its place even if
    // that canvas cannot be created: a first part 20 wide puts the rest at x + 20.
    firstWidth = size.cx;
    CMemDIBSprite faded;
    if (faded.CreateCanvas(size.cx, size.cy)) {
      const RECT area{x, y, x + size.cx, y + size.cy};
      CMemDIBSprite::SetOpaqueRect(canvas, area);
      // The text is drawn over a copy of the canvas area, so that the comparison with the
      // untouched canvas can tell text pixels from ground. The copy must therefore come before the
      // drawing, and the blend back onto the canvas must come after the comparison.
      CMemDIBSprite::CopyRect(&faded, canvas, 0, area);
      CMemDIBSprite::DrawText2(&faded, 0, 0, size.cx, size.cy, first.c_str(), font, colour, background);
      CMemDIBSprite::SetOpaque(&faded);
      CMemDIBSprite::MaskEqualPixels(&faded, area, canvas);
      CMemDIBSprite::SaveAlphaPlane(&faded);
      CMemDIBSprite::RestoreAlphaQuarter(&faded);
      CMemDIBSprite::SetOpaqueRect(canvas, area);
      CMemDIBSprite::AlphaBlendAt(canvas, &faded, x, y);
    }
  }
  if (!rest.empty()) {
    const SIZE size = Measure(canvas->GetCanvasDC(), rest, font);
    CMemDIBSprite::DrawText2(canvas, x + firstWidth, y, size.cx, size.cy, rest.c_str(), font, colour, background);
  }
}

void CDefaultDialog::DrawTextWithFont(const WCHAR* text, ZV_DLG_FONT_T* record, int underline,
                                      CMemDIBSprite* canvas, int x, int y, int width, int height, COLORREF colour,
                                      COLORREF background) {
  if (IsEmptyText(text) || record == nullptr) return;
  if (!underline) {
    // This font belongs to the record and is not deleted here, unlike the underlined one below,
    // which is made for this one call.
    HFONT font = record->GetChineseFont();
    if (font != nullptr) CMemDIBSprite::DrawText2(canvas, x, y, width, height, text, font, colour, background);
    return;
  }
  // A record without a size falls back to -12. The weights 700 and 400 are GDI's bold and normal.
  const int size = record->chineseSize != 0 ? record->chineseSize : -12;
  HFONT font = CreatePointFont(record->chineseFace.get(), size, record->chineseBold ? 700 : 400, 1);
  if (font == nullptr) return;
  CMemDIBSprite::DrawText2(canvas, x, y, width, height, text, font, colour, background);
  DeleteObject(font);
}

void CDefaultDialog::DrawCompositionText(const WCHAR* text, int end, CMemDIBSprite* canvas, POINT point,
                                         int start, int kind, ZV_DLG_FONT_T* record, COLORREF color1,
                                         COLORREF color2, COLORREF background, HDC dc) {
  if (IsEmptyText(text) || dc == nullptr || record == nullptr) return;
  // The underlined range [first, past) is clamped to the text and never runs backwards, so that
  // no character is drawn twice; 64-bit sums keep extreme values from overflowing.
  const int64_t length = static_cast<int64_t>(WcsLen(text));
  const int64_t first = std::clamp<int64_t>(start, 0, length);
  // end is inclusive, hence the added 1. For "abcdef" with start 2 and end 3, first is 2 and past
  // is 4, which gives "ab", "cd" and "ef". With start 4 and end 1, past is raised to 4, so the
  // middle is empty and the pieces are "abcd" and "ef".
  const int64_t past = std::clamp<int64_t>(static_cast<int64_t>(end) + 1, first, length);
  const std::u16string p1(text, static_cast<size_t>(first));
  const std::u16string p2(text + first, static_cast<size_t>(past - first));
  const std::u16string p3(text + past, static_cast<size_t>(length - past));
  HFONT font = record->GetChineseFont();
  // For kind 2 the text outside the range takes the same colour as the underlined part; for other
  // kinds the two can differ.
  const COLORREF outsideColour = kind == 2 ? color2 : color1;
  int x = point.x;
  auto drawPlain = [&](const std::u16string& piece) {
    if (piece.empty()) return;
    const SIZE size = Measure(dc, piece, font);
    CMemDIBSprite::DrawText2(canvas, x, point.y, size.cx, size.cy, piece.c_str(), font, outsideColour, background);
    // x is shared by the three pieces: each moves it on by its own width, so they must be drawn in
    // text order.
    x += size.cx;
  };
  drawPlain(p1);
  if (!p2.empty()) {
    UnderlinedFont underlined(*record);
    const SIZE size = Measure(dc, p2, underlined.Get());
    // The underlined piece sits one pixel higher than its neighbours.
    CMemDIBSprite::DrawText2(canvas, x, point.y - 1, size.cx, size.cy, p2.c_str(), underlined.Get(), color2,
                             background);
    x += size.cx;
  }
  drawPlain(p3);
}

CxImageSprite* CDefaultDialog::GetSkinImage(const CDefaultDialog* window, const WCHAR* name) {
  if (window == nullptr || IsEmptyText(name)) return nullptr;
  CSkinEngGlobal* global = window->GetGlobal();
  CFaceSpriteMgr* faces = global != nullptr ? global->GetFaceSpriteMgr() : nullptr;
  if (faces == nullptr) return nullptr;
  CxImageSprite* sprite = faces->GetSprite(name);
  // An empty sprite counts as missing, so callers can use the size of what they get without
  // testing it again.
  return sprite != nullptr && !sprite->IsEmpty() ? sprite : nullptr;
}

CxImageSprite* CDefaultDialog::GetSkinImageScaled(const WCHAR* name, SIZE* out, const CDefaultDialog* window,
                                                  int heightLimit) {
  if (out != nullptr) *out = SIZE{0, 0};
  CxImageSprite* sprite = GetSkinImage(window, name);
  if (sprite == nullptr || out == nullptr) return sprite;
  const int width = sprite->GetWidth();
  const int height = sprite->GetHeight();
  *out = SIZE{width, height};
  // The image is shrunk to the limit but never enlarged, and a limit of 0 or less means none. A
  // 200 x 100 image with limit 40 becomes 200 * 40 / 100 = 80 wide and 40 high; the product is
  // taken in 64 bits so that it cannot overflow.
  if (heightLimit > 0 && height > heightLimit) {
    const int64_t scaled = static_cast<int64_t>(width) * heightLimit / height;
    *out = SIZE{static_cast<int32_t>(scaled), heightLimit};
  }
  return sprite;
}

void CDefaultDialog::DrawImageItem(const RECT& rect, RECT* out, const CDefaultDialog* window,
                                   CMemDIBSprite* canvas, const WCHAR* name) {
  if (out == nullptr) return;
  *out = rect;
  if (window == nullptr || window->engine_ == nullptr || canvas == nullptr || canvas->IsEmpty()) return;
  CxImageSprite* sprite = GetSkinImage(window, name);
  if (sprite == nullptr) return;
  // The image may use 4 more above and below the item and 8 more to its right: {10, 20, 50, 40}
  // becomes {10, 16, 58, 44}, a box of 48 x 28. The fit is computed from the box size alone, so
  // the box origin is added afterwards.
  const RECT box{rect.left, rect.top - 4, rect.right + 8, rect.bottom + 4};
  RECT fit{};
  FitRectKeepAspect(&fit, box.right - box.left, box.bottom - box.top, sprite->GetWidth(), sprite->GetHeight());
  *out = RECT{fit.left + box.left, fit.top + box.top, fit.right + box.left, fit.bottom + box.top};
  CMemDIBSprite::SetOpaqueRect(canvas, *out);
  CxImageEx* image = sprite->GetImage();
  if (image == nullptr) return;
  const RECT source{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
  const StretchSettings stretch{};
  CMemDIBSprite::DrawAlpah(canvas, image, out->left, out->top, out->right - out->left, out->bottom - out->top,
                           &source, &stretch, 1, 0);
}

// Style 1 shows each kind of item, style 0 just kinds 0, 3, 4 and 5, and other styles show none. A
// null item is not shown in any style.
BOOL IsItemShownInStyle(int style, const CandItem* item) {
  if (item == nullptr) return 0;
  if (style == 1) return 1;
  if (style == 0) return item->kind == 0 || item->kind == 3 || item->kind == 4 || item->kind == 5;
  return 0;
}

BOOL IsEmptyText(const WCHAR* text) { return text == nullptr || text[0] == 0; }

BOOL IsUSpriteEmpty(const CUSprite* keypad) {
  return keypad == nullptr || keypad->GetWidth() <= 0 || keypad->GetHeight() <= 0;
}

int SmallFontSize(int size) {
  // Half the size, but at least 9: 24 gives 12, while 17 halves to 8 and is raised to 9. Zero and
  // negative sizes also give 9.
  const int half = size / 2;
  return half < 9 ? 9 : half;
}
