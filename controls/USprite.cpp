/*
 * Lays out, draws and hit-tests a row of keys sized by measuring their labels. SetFontSize only
 * records the wish and raises a flag; Measured applies it through UpdateLayout, which rebuilds
 * font, label sizes and rectangles together. Render, HitTestKey and GetKeyRect call Measured
 * first, so they share one geometry. Render then composes a new canvas: background copy, labels,
 * masking against the background, and borders last. Colours and the hot key are read from the
 * wanted record while drawing, so changing them needs no new layout.
 */
#include "controls/USprite.h"

#include <algorithm>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/Gdi.h"

namespace {

constexpr const char16_t* kLabels[CUSprite::kKeyCount] = {u"一", u"丨", u"丿", u"丶", u"乛", u"?", u"*"};
constexpr int kKeyPadding = 8;  // a key is the widest label plus this, and the tallest plus 6
constexpr BYTE kBorderAlpha = 0x5A;

// Extra rows that lower the labels whose stroke sits high in its cell.
int LabelDrop(int key) {
  if (key == 3) return 1;
  if (key == 4) return 3;
  return 0;
}

// Pure black is drawn one step off so that the alpha repair can tell it from the background.
COLORREF LabelColor(COLORREF colour) {
  if ((colour & 0x00FFFFFFu) == 0) return (colour & 0xFF000000u) | 0x010101u;
  return colour;
}

void PutPixel(CMemDIBSprite* canvas, int x, int y, DWORD colour) {
  const int width = canvas->GetWidth();
  const int height = canvas->GetHeight();
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Canvas rows are stored bottom-up: in a canvas 20 high, y = 1 lies in stored row 18. The bytes
  // go out as blue, green, red, alpha while colour keeps red in its low byte, hence the swapped
  // shifts.
  unsigned char* p = canvas->GetPixelBits() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
  p[0] = static_cast<unsigned char>((colour >> 16) & 0xFF);
  p[1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
  p[2] = static_cast<unsigned char>(colour & 0xFF);
  p[3] = static_cast<unsigned char>(colour >> 24);
}

}  // namespace

bool UKeypadFont::operator==(const UKeypadFont& other) const {
  return face == other.face && size == other.size && weight == other.weight && normalColor == other.normalColor &&
         hotColor == other.hotColor && hotKey == other.hotKey;
}

CUSprite::CUSprite() {
  for (int i = 0; i < kKeyCount; ++i) labels_[i] = kLabels[i];
}

CUSprite::~CUSprite() {
  canvas_.reset();
  DeleteFont();
}

void CUSprite::DeleteFont() {
  if (font_) DeleteObject(font_);
  font_ = nullptr;
}

void CUSprite::ClearLayout() {
  std::fill(std::begin(keyRects_), std::end(keyRects_), RECT{});
  std::fill(std::begin(labelSizes_), std::end(labelSizes_), SIZE{});
  width_ = 0;
  height_ = 0;
}

void CUSprite::Reset() {
  canvas_.reset();
  DeleteFont();
  wanted_ = UKeypadFont();
  current_ = UKeypadFont();
  ClearLayout();
  layoutPending_ = false;
}

void CUSprite::SetFontSize(int size) {
  wanted_.face = u"宋体";
  wanted_.size = size;
  wanted_.weight = 400;
  layoutPending_ = true;
}

const CUSprite& CUSprite::Measured() const {
  // Measuring is the deferred part of SetFontSize, which only non-const callers reach; the
  // keypad object itself is never const.
  if (layoutPending_) const_cast<CUSprite*>(this)->UpdateLayout();
  return *this;
}

void CUSprite::MeasureLabels(HDC dc) {
  int widest = 0;
  int tallest = 0;
  for (int i = 0; i < kKeyCount; ++i) {
    CMemDIBSprite::GetStrSize(dc, &labelSizes_[i], labels_[i].c_str(), font_);
    widest = std::max<int>(widest, labelSizes_[i].cx);
    tallest = std::max<int>(tallest, labelSizes_[i].cy);
  }
  // With a widest label of 12 and a tallest of 12 the pitch is 21 and the keypad 148 x 20; key 0
  // spans x 1 to 20 and key 1 x 22 to 41. Column 21 between them is left free for the separator.
  const int pitch = widest + kKeyPadding + 1;
  width_ = kKeyCount * pitch + 1;
  height_ = tallest + kKeyPadding;
  for (int i = 0; i < kKeyCount; ++i) {
    keyRects_[i] = RECT{1 + i * pitch, 1, (i + 1) * pitch, tallest + 7};
  }
}

void CUSprite::UpdateLayout() {
  layoutPending_ = false;
  const bool same = wanted_ == current_;
  // Equal records alone do not skip the work: without a picture the layout is built again, which
  // also covers a first call with both records still at their defaults.
  if (same && canvas_) return;
  DeleteFont();
  canvas_.reset();
  ClearLayout();
  font_ = CreatePointFont(wanted_.face.c_str(), wanted_.size != 0 ? wanted_.size : -12, 400, 0);
  HDC screen = GetDC(nullptr);
  // Without a font or a screen DC the layout stays cleared, and Render returns null for the zero
  // size.
  if (font_ && screen) MeasureLabels(screen);
  if (screen) ReleaseDC(nullptr, screen);
  if (!same) current_ = wanted_;
}

CMemDIBSprite* CUSprite::Render(int y, CMemDIBSprite* background, int x) {
  Measured();
  // Dropped before the early returns, so a failed draw leaves no stale picture for GetCanvas.
  canvas_.reset();
  if (width_ == 0 || height_ == 0) return nullptr;
  auto canvas = std::make_unique<CMemDIBSprite>();
  if (!canvas->CreateCanvas(width_, height_)) return nullptr;
  const RECT area{x, y, x + width_, y + height_};
  CMemDIBSprite::CopyRect(canvas.get(), background, 0, area);
  for (int i = 0; i < kKeyCount; ++i) {
    const RECT& key = keyRects_[i];
    const int dx = std::max<int>((key.right - key.left - labelSizes_[i].cx) / 2, 0);
    const int dy = std::max<int>((key.bottom - key.top - labelSizes_[i].cy) / 2, 0);
    const COLORREF colour = LabelColor(i == wanted_.hotKey ? wanted_.hotColor : wanted_.normalColor);
    CMemDIBSprite::DrawTextW(canvas.get(), key.left + dx, key.top + dy + LabelDrop(i), labels_[i].c_str(), font_,
                             colour);
  }
  // Runs before the borders are drawn, so they take no part in the comparison with the background.
  CMemDIBSprite::MaskEqualPixels(canvas.get(), area, background);
  // DrawBorders works on canvas_, so the new picture has to be stored first.
  canvas_ = std::move(canvas);
  DrawBorders();
  return canvas_.get();
}

void CUSprite::DrawBorders() {
  CMemDIBSprite* canvas = canvas_.get();
  if (!canvas || !canvas->HasPixels()) return;
  const DWORD colour = (wanted_.normalColor & 0x00FFFFFFu) | (static_cast<DWORD>(kBorderAlpha) << 24);
  const int w = canvas->GetWidth();
  const int h = canvas->GetHeight();
  CMemDIBSprite::DrawSolidLine(canvas, w - 5, 2, 0, FALSE, colour);
  CMemDIBSprite::DrawSolidLine(canvas, w - 5, 2, h - 1, FALSE, colour);
  CMemDIBSprite::DrawSolidLine(canvas, h - 5, 0, 2, TRUE, colour);
  CMemDIBSprite::DrawSolidLine(canvas, h - 5, w - 1, 2, TRUE, colour);
  for (int i = 1; i < kKeyCount; ++i) {
    CMemDIBSprite::DrawSolidLine(canvas, h - 1, keyRects_[i].left - 1, 0, TRUE, colour);
  }
  PutPixel(canvas, 1, 1, colour);
  PutPixel(canvas, 1, h - 2, colour);
  PutPixel(canvas, w - 2, 1, colour);
  PutPixel(canvas, w - 2, h - 2, colour);
}

int CUSprite::HitTestKey(int x, int y) const {
  Measured();
  for (int i = 0; i < kKeyCount; ++i) {
    const RECT& key = keyRects_[i];
    // The extra column on the right gives each separator to the key on its left: at a pitch of 21,
    // x = 21 is key 0 and x = 22 is key 1. Column 0 and the top and bottom border rows belong to
    // no key.
    if (x >= key.left && x < key.right + 1 && y >= key.top && y < key.bottom) return i;
  }
  return kNoKey;
}

int CUSprite::GetKeyRect(int key, RECT* out) const {
  Measured();
  if (key >= 0 && key < kKeyCount && out) *out = keyRects_[key];
  return 1;
}
