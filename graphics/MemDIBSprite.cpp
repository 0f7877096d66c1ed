// The canvas: life cycle, blits, flatten and the small pixel operations.
#include "graphics/MemDIBSprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/CanvasPixels.h"
#include "graphics/PixelRows.h"

namespace {

using canvas_pixels::ClampToInt;
using canvas_pixels::IsEmptyRect;
using canvas_pixels::LimitToCanvas;
using canvas_pixels::RowOf;

// A float truncated toward zero into the int range.
int TruncToInt(float value) {
  if (!(value == value)) return 0;  // NaN
  // 2147483520 is the largest float below 2^31. Converting a float outside the int range is
  // undefined, so both ends saturate instead.
  if (value >= 2147483520.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// Says nothing about empty or reversed rectangles; AlphaBlendStretch tests for those separately.
bool InsideCanvas(const RECT& rect, int width, int height) {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height;
}

size_t PixelCount(const BITMAP& bitmap) {
  // Widened before multiplying: 50000 x 50000 pixels would overflow an int.
  return static_cast<size_t>(bitmap.bmWidth) * static_cast<size_t>(bitmap.bmHeight);
}

// rx and ry are source pixels per destination pixel: 40 source columns drawn on 80 give rx 0.5.
// They go unused on an axis whose unit flag is set.
struct BlitGeometry {
  RECT d;  // clipped destination
  RECT s;  // clipped source
  bool unitX;
  bool unitY;
  float rx;
  float ry;
};

// Draws from the bottom row up, which is storage order. There are no bounds checks here: the
// caller must pass rectangles that are not empty and lie inside their bitmaps.
template <int Mode>
void BlitRows(const BITMAP& destination, const BITMAP& source, const BlitGeometry& g) {
  const int dw = g.d.right - g.d.left;
  const int dh = g.d.bottom - g.d.top;
  const int sw = g.s.right - g.s.left;
  const int sh = g.s.bottom - g.s.top;
  if (Mode == kAlphaBlendOver && g.unitX && g.unitY) {
    // Destination row bottom - 1 - k and source row bottom - 1 - k lie k rows further on in
    // storage for k = 0, 1, ...
    pixel_rows::AlphaOverRows(RowOf(destination, g.d.bottom - 1) + static_cast<size_t>(g.d.left) * 4u,
                              destination.bmWidthBytes, RowOf(source, g.s.bottom - 1) + static_cast<size_t>(g.s.left) * 4u,
                              source.bmWidthBytes, dw, dh);
    return;
  }
  // memcpy needs separate blocks, hence the test for different pixel memory. A stride of dw * 4 on
  // both sides means the rectangles span full rows with no gaps between them.
  if (Mode == kAlphaBlendCopy && g.unitX && g.unitY && destination.bmBits != source.bmBits &&
      destination.bmWidthBytes == dw * 4 && source.bmWidthBytes == dw * 4) {
    // Whole rows of two pictures: one block of rows, stored one after the other in both.
    std::memcpy(RowOf(destination, g.d.bottom - 1), RowOf(source, g.s.bottom - 1),
                static_cast<size_t>(dh) * static_cast<size_t>(dw) * 4u);
    return;
  }
  for (int k = 0; k < dh; ++k) {
    // Offsets count from the bottom row. With sh 3 and dh 6, ry is 0.5 and k = 0 to 5 reads
    // offsets 0, 0, 1, 1, 2, 2. The limit to sh - 1 catches a product that rounds up to sh.
    const int offsetY = g.unitY ? k : std::min(TruncToInt(static_cast<float>(k) * g.ry), sh - 1);
    uint8_t* d = RowOf(destination, g.d.bottom - 1 - k) + static_cast<size_t>(g.d.left) * 4u;
    const uint8_t* sRow = RowOf(source, g.s.bottom - 1 - offsetY) + static_cast<size_t>(g.s.left) * 4u;
    if (Mode == kAlphaBlendCopy && g.unitX) {
      // memmove, because source and destination may be the same canvas with overlapping columns.
      std::memmove(d, sRow, static_cast<size_t>(dw) * 4u);
      continue;
    }
    if (Mode == kAlphaBlendOver && g.unitX) {
      pixel_rows::AlphaOverRow(d, sRow, dw);
      continue;
    }
    for (int i = 0; i < dw; ++i, d += 4) {
      const int offsetX = g.unitX ? i : std::min(TruncToInt(static_cast<float>(i) * g.rx), sw - 1);
      const uint8_t* s = sRow + static_cast<size_t>(offsetX) * 4u;
      if constexpr (Mode == kAlphaBlendCopy) {
        std::memcpy(d, s, 4);
      } else if constexpr (Mode == kAlphaBlendOver) {
        pixel_rows::AlphaOverPixel(d, s[0], s[1], s[2], s[3]);
      } else {
        pixel_rows::BlendPixel(d, s);
      }
    }
  }
}

}  // namespace

// Clips the destination, carries that cut over to the source, clips the source, then carries any
// further cut back. Source 0..50 on destination -10..90 of an 80 wide canvas has factor 2: the
// destination becomes 0..80, and the source loses 10 / 2 = 5 columns at each end, giving 5..45.
void ClipScaledRects(const RECT& s, const RECT& d, SIZE destinationSize, SIZE sourceSize, RECT* clippedDestination,
                     RECT* clippedSource) {
  // A zero extent would make a factor zero or divide by zero, so both rectangles are handed back
  // unclipped.
  if (s.right == s.left || s.bottom == s.top || d.right == d.left || d.bottom == d.top) {
    *clippedDestination = d;
    *clippedSource = s;
    return;
  }
  // Destination pixels per source pixel, the inverse of rx in BlitGeometry. The differences are
  // taken in 64 bits since two ints can lie further apart than an int can hold.
  const float fx = static_cast<float>(static_cast<int64_t>(d.right) - d.left) /
                   static_cast<float>(static_cast<int64_t>(s.right) - s.left);
  const float fy = static_cast<float>(static_cast<int64_t>(d.bottom) - d.top) /
                   static_cast<float>(static_cast<int64_t>(s.bottom) - s.top);
  // Left and top are not lowered to the canvas size, so a rectangle wholly outside comes out empty
  // or reversed, which the caller has to test.
  const RECT dc{std::max(d.left, 0), std::max(d.top, 0), std::clamp(d.right, 0, std::max(destinationSize.cx, 0)),
                std::clamp(d.bottom, 0, std::max(destinationSize.cy, 0))};
  auto shift = [](int base, int64_t delta, float factor) {
    return ClampToInt(static_cast<int64_t>(base) + TruncToInt(static_cast<float>(delta) / factor));
  };
  const RECT s1{shift(s.left, static_cast<int64_t>(dc.left) - d.left, fx),
                shift(s.top, static_cast<int64_t>(dc.top) - d.top, fy),
                shift(s.right, static_cast<int64_t>(dc.right) - d.right, fx),
                shift(s.bottom, static_cast<int64_t>(dc.bottom) - d.bottom, fy)};
  const RECT sc{std::max(s.left, 0), std::max(s.top, 0), std::clamp(s.right, 0, std::max(sourceSize.cx, 0)),
                std::clamp(s.bottom, 0, std::max(sourceSize.cy, 0))};
  const RECT s2{std::max(sc.left, s1.left), std::max(sc.top, s1.top), std::min(sc.right, s1.right),
                std::min(sc.bottom, s1.bottom)};
  // Where the source limit cut deeper than the destination's, the destination edge moves in to
  // match: a source left raised from -10 to 0 at factor 2 moves the destination left by 20.
  auto grow = [](int base, int64_t delta, float factor) {
    return ClampToInt(static_cast<int64_t>(base) + TruncToInt(factor * static_cast<float>(delta)));
  };
  *clippedDestination = RECT{grow(dc.left, static_cast<int64_t>(s2.left) - s1.left, fx),
                             grow(dc.top, static_cast<int64_t>(s2.top) - s1.top, fy),
                             grow(dc.right, static_cast<int64_t>(s2.right) - s1.right, fx),
                             grow(dc.bottom, static_cast<int64_t>(s2.bottom) - s1.bottom, fy)};
  *clippedSource = s2;
}

// ---- Life cycle ----

CMemDIBSprite::CMemDIBSprite() = default;

CMemDIBSprite::~CMemDIBSprite() { DestroyCanvas(); }

// DestroyCanvas clears header_, so both sizes read 0 after a failed creation.
int CMemDIBSprite::GetWidth() { return header_.biWidth; }
int CMemDIBSprite::GetHeight() { return header_.biHeight; }
int CMemDIBSprite::IsEmpty() { return bitmap_ != nullptr && bitmapDesc_.bmWidth > 0 && bitmapDesc_.bmHeight > 0 ? 0 : 1; }
const unsigned char* CMemDIBSprite::GetBits() { return static_cast<const unsigned char*>(bits_); }

BOOL CMemDIBSprite::CreateCanvas(int width, int height) { return MakeCanvas(width, height, true); }

BOOL CMemDIBSprite::CreateCanvasToOverwrite(int width, int height) { return MakeCanvas(width, height, false); }

// Success leaves the bitmap selected into dc_, the object it replaced in oldBitmap_, and no saved
// alpha plane. A width or height of 0 or less destroys the present canvas and fails. Pixel
// pointers taken earlier survive only the path that keeps the size.
BOOL CMemDIBSprite::MakeCanvas(int width, int height, bool zeroed) {
  // Made again at its own size, a canvas keeps its pixel block, zeroed as a new one is unless
  // every pixel is about to be written, and gets a new context: nothing it had selected remains.
  if (bitmap_ != nullptr && dc_ != nullptr && width > 0 && height > 0 && width == bitmapDesc_.bmWidth &&
      height == bitmapDesc_.bmHeight) {
    // A bitmap can be selected into one memory context at a time, so it has to leave the old one
    // before the new one can take it.
    RestoreAllSelected();
    DeleteDC(dc_);
    HDC screen = ::GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (dc_ == nullptr) {
      // A canvas without a context is not kept: the pixels go too, and the size returns to 0.
      DestroyCanvas();
      return FALSE;
    }
    if (zeroed) std::memset(bits_, 0, PixelCount(bitmapDesc_) * 4u);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    FreeAlphaPlane();
    return TRUE;
  }
  DestroyCanvas();
  if (width <= 0 || height <= 0) return FALSE;
  header_.biSize = sizeof(BITMAPINFOHEADER);
  header_.biWidth = width;
  // A positive height makes the section bottom-up, with the last row first in storage; RowOf
  // depends on this.
  header_.biHeight = height;
  header_.biPlanes = 1;
  header_.biBitCount = 32;
  header_.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  dc_ = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (dc_ != nullptr) {
    BITMAPINFO info{};
    info.bmiHeader = header_;
    bitmap_ = zeroed ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0)
                     : CreateDIBSectionToOverwrite(dc_, &info, DIB_RGB_COLORS, &bits_);
  }
  // Either one may exist without the other. DestroyCanvas copes with both cases and clears the
  // header filled in above, so a failed canvas reports no size.
  if (dc_ == nullptr || bitmap_ == nullptr) {
    DestroyCanvas();
    return FALSE;
  }
  oldBitmap_ = SelectObject(dc_, bitmap_);
  // Fills in the pixel pointer and the stride that RowOf works from.
  GetObjectW(bitmap_, sizeof(BITMAP), &bitmapDesc_);
  FreeAlphaPlane();
  return TRUE;
}

// Order matters: the original objects are selected back and the context deleted before the bitmap,
// so the bitmap is not deleted while still selected. Parts that do not exist are skipped, which
// lets MakeCanvas call this on a half-built canvas.
void CMemDIBSprite::DestroyCanvas() {
  bitmapDesc_ = BITMAP{};
  if (dc_ != nullptr) {
    RestoreAllSelected();
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  bits_ = nullptr;
  header_ = BITMAPINFOHEADER{};
  FreeAlphaPlane();
}

HGDIOBJ* CMemDIBSprite::RememberedSlot(UINT kind) {
  switch (kind) {
    case OBJ_BITMAP:
      return &oldBitmap_;
    case OBJ_BRUSH:
      return &oldBrush_;
    case OBJ_PEN:
      return &oldPen_;
    case OBJ_FONT:
      return &oldFont_;
    default:
      return nullptr;
  }
}

HGDIOBJ CMemDIBSprite::SelectRemembering(HGDIOBJ object) {
  if (dc_ == nullptr || object == nullptr) return nullptr;
  HGDIOBJ* slot = RememberedSlot(GetObjectType(object));
  // An object of a kind without a slot is not selected at all, since it could not be put back
  // later.
  if (slot == nullptr) return nullptr;
  HGDIOBJ previous = SelectObject(dc_, object);
  // Only the first object replaced is kept. Selecting font A and then font B remembers the font
  // from before A, and that is the one RestoreSelected puts back.
  if (previous != nullptr && *slot == nullptr) *slot = previous;
  return previous;
}

// Emptying the slot lets the next selection of this kind be remembered afresh. For OBJ_BITMAP,
// this takes the canvas's own bitmap out of the context.
void CMemDIBSprite::RestoreSelected(UINT kind) {
  HGDIOBJ* slot = RememberedSlot(kind);
  if (slot == nullptr) return;
  if (dc_ != nullptr && *slot != nullptr) SelectObject(dc_, *slot);
  *slot = nullptr;
}

void CMemDIBSprite::RestoreAllSelected() {
  RestoreSelected(OBJ_BITMAP);
  RestoreSelected(OBJ_BRUSH);
  RestoreSelected(OBJ_PEN);
  RestoreSelected(OBJ_FONT);
}

// ---- Filling and blits ----

namespace {

// Pixel bytes B, G, R, A of a canvas colour 0xAABBGGRR.
struct FillPixel {
  // 0x80102030 is stored as the bytes 10 20 30 80 in hexadecimal: blue, green, red, alpha.
  explicit FillPixel(DWORD colour)
      : bytes{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
              static_cast<uint8_t>(colour >> 24)} {}
  void Fill(uint8_t* p, size_t count) const {
    // Four equal bytes, as in colour 0 or 0xFFFFFFFF, make the whole run a single memset.
    if (bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3]) {
      std::memset(p, bytes[0], count * 4u);
      return;
    }
    for (size_t i = 0; i < count; ++i, p += 4) std::memcpy(p, bytes, 4);
  }
  uint8_t bytes[4];
};

// Columns from .. to (exclusive) of a row to transparent black.
void ZeroPixels(uint8_t* row, int from, int to) {
  // from must not exceed to, or the length would wrap to a huge size_t.
  std::memset(row + static_cast<size_t>(from) * 4u, 0, static_cast<size_t>(to - from) * 4u);
}

}  // namespace

void CMemDIBSprite::ClearCanvas(CMemDIBSprite* canvas, DWORD colour) {
  if (canvas == nullptr || !canvas->HasPixels()) return;
  // Rows of 32-bit pixels need no padding, so the whole canvas is filled as one block.
  FillPixel(colour).Fill(canvas->GetPixelBits(), PixelCount(canvas->bitmapDesc_));
  canvas->FreeAlphaPlane();
}

// Sweeps each row from left to right over the kept rectangles and zeroes only the gaps between
// them, so kept pixels are not touched.
void CMemDIBSprite::ClearCanvasOutside(CMemDIBSprite* canvas, const RECT* kept, int count) {
  if (canvas == nullptr || !canvas->HasPixels()) return;
  const BITMAP& b = canvas->bitmapDesc_;
  // A list that cannot be used counts as keeping nothing, so the whole canvas is cleared.
  if (count < 0 || count > kMaxKeptRects || (count > 0 && kept == nullptr)) count = -1;
  RECT limited[kMaxKeptRects];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const RECT r = LimitToCanvas(kept[i], b.bmWidth, b.bmHeight);
    if (!IsEmptyRect(r)) limited[n++] = r;
  }
  // The sweep below finds the gaps correctly only in this order.
  for (int i = 1; i < n; ++i) {  // by left edge
    for (int j = i; j > 0 && limited[j].left < limited[j - 1].left; --j) std::swap(limited[j], limited[j - 1]);
  }
  for (int y = 0; y < b.bmHeight; ++y) {
    uint8_t* row = RowOf(b, y);
    int x = 0;  // columns before x are kept or cleared already
    for (int i = 0; i < n && count >= 0; ++i) {
      if (y < limited[i].top || y >= limited[i].bottom) continue;
      // Width 100 with 10..30 and 20..50 kept: columns 0 to 9 are zeroed and x becomes 30; the
      // second rectangle starts before x, so x just moves to 50; the last step zeroes 50 to 99.
      if (limited[i].left > x) ZeroPixels(row, x, limited[i].left);
      // The maximum keeps a rectangle nested in an earlier one from pulling x back into kept
      // columns.
      x = std::max(x, static_cast<int>(limited[i].right));
    }
    if (x < b.bmWidth) ZeroPixels(row, x, b.bmWidth);
  }
  canvas->FreeAlphaPlane();
}

// Fills canvas with colour, blends source over it and leaves the same picture in twin. With
// matching sizes this takes one pass over the rows instead of three over the canvas.
void CMemDIBSprite::ClearCanvasUnder(CMemDIBSprite* canvas, CMemDIBSprite* source, DWORD colour, CMemDIBSprite* twin) {
  if (canvas == nullptr || !canvas->HasPixels()) return;
  const BITMAP& d = canvas->bitmapDesc_;
  auto sameSize = [&d](CMemDIBSprite* other) {
    return other->HasPixels() && other->bitmapDesc_.bmWidth == d.bmWidth && other->bitmapDesc_.bmHeight == d.bmHeight;
  };
  // These cases take the three steps one after the other. A null source leaves just the fill. A
  // source smaller than the canvas in either direction is not drawn, because AlphaBlendStretch
  // refuses its rectangle; a larger one gives its top left part.
  if (source == nullptr || source == canvas || source == twin || !sameSize(source)) {
    ClearCanvas(canvas, colour);
    AlphaBlendStretch(canvas, source, kAlphaBlendOver, RECT{0, 0, d.bmWidth, d.bmHeight},
                      RECT{0, 0, d.bmWidth, d.bmHeight});
    CopyCanvas(canvas, twin);
    return;
  }
  // A twin of another size cannot take rows directly; CopyCanvas remakes it at the canvas's size
  // afterwards. It does nothing for a null twin or for the canvas itself.
  const bool twinRows = twin != nullptr && twin != canvas && sameSize(twin);
  const FillPixel pixel(colour);
  const BITMAP& s = source->bitmapDesc_;
  const size_t rowBytes = static_cast<size_t>(d.bmWidth) * 4u;
  for (int y = 0; y < d.bmHeight; ++y) {
    uint8_t* row = RowOf(d, y);
    pixel.Fill(row, static_cast<size_t>(d.bmWidth));
    pixel_rows::AlphaOverRow(row, RowOf(s, y), d.bmWidth);
    if (twinRows) std::memcpy(RowOf(twin->bitmapDesc_, y), row, rowBytes);
  }
  canvas->FreeAlphaPlane();
  if (twinRows) {
    twin->FreeAlphaPlane();
  } else {
    CopyCanvas(canvas, twin);
  }
}

// Returns 0 whether or not anything was drawn, so the result says nothing about success.
int CMemDIBSprite::AlphaBlendStretch(CMemDIBSprite* destination, CMemDIBSprite* source, int mode,
                                     const RECT& destinationRect, const RECT& sourceRect) {
  if (destination == nullptr || source == nullptr || destination->bitmap_ == nullptr) return 0;
  const BITMAP& db = destination->bitmapDesc_;
  const BITMAP& sb = source->bitmapDesc_;
  if (db.bmWidth == 0 || db.bmHeight == 0 || IsEmptyRect(destinationRect) || IsEmptyRect(sourceRect)) return 0;
  const int sourceWidth = source->GetWidth();
  const int sourceHeight = source->GetHeight();
  // A source rectangle reaching outside its canvas is refused whole, whereas the destination one
  // is clipped.
  if (sourceRect.left < 0 || sourceRect.top < 0 || sourceRect.right > sourceWidth || sourceRect.bottom > sourceHeight) {
    return 0;
  }
  BlitGeometry g{destinationRect, sourceRect, false, false, 0.0f, 0.0f};
  // Rectangles inside their canvases clip to themselves (the source one is inside by now).
  if (!InsideCanvas(destinationRect, db.bmWidth, db.bmHeight)) {
    ClipScaledRects(sourceRect, destinationRect, SIZE{db.bmWidth, db.bmHeight}, SIZE{sourceWidth, sourceHeight}, &g.d,
                    &g.s);
  }
  // Clipping works in floats and may leave a rectangle empty or an edge outside, so both are
  // tested again before BlitRows, which relies on it.
  if (IsEmptyRect(g.d) || IsEmptyRect(g.s) || !InsideCanvas(g.d, db.bmWidth, db.bmHeight) ||
      !InsideCanvas(g.s, sb.bmWidth, sb.bmHeight) || !destination->HasPixels() || !source->HasPixels()) {
    return 0;
  }
  // Taken from the clipped extents, which can differ slightly from the ratio of the rectangles
  // passed in.
  g.rx = static_cast<float>(g.s.right - g.s.left) / static_cast<float>(g.d.right - g.d.left);
  g.ry = static_cast<float>(g.s.bottom - g.s.top) / static_cast<float>(g.d.bottom - g.d.top);
  // The one-to-one path reads as many source pixels as it writes, so it is taken only for equal
  // extents: a ratio merely rounding to 1 (extents of millions differing by one) is scaled.
  g.unitX = g.s.right - g.s.left == g.d.right - g.d.left;
  g.unitY = g.s.bottom - g.s.top == g.d.bottom - g.d.top;
  switch (mode) {
    case kAlphaBlendBlend:
      BlitRows<kAlphaBlendBlend>(db, sb, g);
      break;
    case kAlphaBlendOver:
      BlitRows<kAlphaBlendOver>(db, sb, g);
      break;
    case kAlphaBlendCopy:
      BlitRows<kAlphaBlendCopy>(db, sb, g);
      break;
    default:
      break;
  }
  return 0;
}

// Draws at original size, cut at the right and bottom edges: a 50 wide source at x 80 of a 100
// wide canvas draws its first 20 columns. A negative position is refused rather than cut.
int CMemDIBSprite::AlphaBlendAt(CMemDIBSprite* destination, CMemDIBSprite* source, int x, int y) {
  if (destination == nullptr || source == nullptr) return 0;
  const int width = destination->GetWidth();
  const int height = destination->GetHeight();
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const int w = std::min(source->GetWidth(), width - x);
  const int h = std::min(source->GetHeight(), height - y);
  return AlphaBlendStretch(destination, source, kAlphaBlendOver, RECT{x, y, x + w, y + h}, RECT{0, 0, w, h});
}

int CMemDIBSprite::AlphaBlendWithColor(CMemDIBSprite* canvas, DWORD colourArgb) {
  if (canvas == nullptr || !canvas->HasPixels()) return 0;
  // The rows lie together in storage, so the canvas is passed as one long row.
  pixel_rows::FlattenRow(canvas->GetPixelBits(), static_cast<int>(PixelCount(canvas->bitmapDesc_)), colourArgb);
  return 0;
}

// Copies to column x of the destination's top row onward, without blending or scaling, and cuts
// whatever does not fit.
int CMemDIBSprite::CopyRect(CMemDIBSprite* destination, CMemDIBSprite* source, int x, const RECT& sourceRect) {
  if (destination == nullptr || source == nullptr || !destination->HasPixels() || !source->HasPixels()) return 0;
  const BITMAP& db = destination->bitmapDesc_;
  const BITMAP& sb = source->bitmapDesc_;
  const RECT s = LimitToCanvas(sourceRect, sb.bmWidth, sb.bmHeight);
  // The source rectangle does not move along: with x -5, its first column still lands in column 0.
  x = std::max(x, 0);
  const int64_t columns = std::min<int64_t>(static_cast<int64_t>(s.right) - s.left, static_cast<int64_t>(db.bmWidth) - x);
  const int64_t rows = std::min<int64_t>(static_cast<int64_t>(s.bottom) - s.top, db.bmHeight);
  if (columns <= 0 || rows <= 0) return 0;
  // Going down from the top also works within one canvas: row r is read from s.top + r, which is
  // not above r, so no row is overwritten before it is read. memmove handles overlap inside a row.
  for (int r = 0; r < rows; ++r) {
    std::memmove(RowOf(db, r) + static_cast<size_t>(x) * 4u, RowOf(sb, s.top + r) + static_cast<size_t>(s.left) * 4u,
                 static_cast<size_t>(columns) * 4u);
  }
  return 0;
}

int CMemDIBSprite::CopyCanvas(CMemDIBSprite* source, CMemDIBSprite* destination) {
  if (source == nullptr || destination == nullptr || source == destination) return 0;
  const int width = source->GetWidth();
  const int height = source->GetHeight();
  // An empty source has size 0, which makes this call destroy the destination's canvas and fail.
  // Otherwise the copy covers every pixel, so none need zeroing first. A saved alpha plane is not
  // carried over.
  if (destination->CreateCanvasToOverwrite(width, height)) CopyRect(destination, source, 0, RECT{0, 0, width, height});
  return 0;
}

// ---- Pixel operations ----

BOOL CMemDIBSprite::GetPixel(CMemDIBSprite* canvas, int x, int y, unsigned char bgra[4]) {
  // Zeroed before the checks, so a failed read yields transparent black.
  std::memset(bgra, 0, 4);
  if (canvas == nullptr || !canvas->HasPixels()) return FALSE;
  const BITMAP& b = canvas->bitmapDesc_;
  if (x < 0 || y < 0 || x >= b.bmWidth || y >= b.bmHeight) return FALSE;
  std::memcpy(bgra, RowOf(b, y) + static_cast<size_t>(x) * 4u, 4);
  return TRUE;
}

int CMemDIBSprite::SetPixelRGBA(CMemDIBSprite* canvas, int x, int y, const COLORREF* colour, BYTE alpha) {
  if (canvas == nullptr || !canvas->HasPixels()) return 0;
  const BITMAP& b = canvas->bitmapDesc_;
  if (x < 0 || y < 0 || x >= b.bmWidth || y >= b.bmHeight) return 0;
  uint8_t* p = RowOf(b, y) + static_cast<size_t>(x) * 4u;
  // A null colour changes the alpha only. COLORREF has red in its low byte while the pixel starts
  // with blue, hence the reversed order.
  if (colour != nullptr) {
    p[0] = GetBValue(*colour);
    p[1] = GetGValue(*colour);
    p[2] = GetRValue(*colour);
  }
  p[3] = alpha;
  return 0;
}

int CMemDIBSprite::SetOpaque(CMemDIBSprite* canvas) {
  if (canvas == nullptr || !canvas->HasPixels()) return 0;
  uint8_t* p = canvas->GetPixelBits();
  const size_t count = PixelCount(canvas->bitmapDesc_);
  for (size_t i = 0; i < count; ++i) p[i * 4 + 3] = 255;
  return 0;
}

int CMemDIBSprite::SetOpaqueRect(CMemDIBSprite* canvas, const RECT& rect) {
  if (canvas == nullptr || !canvas->HasPixels()) return 0;
  const BITMAP& b = canvas->bitmapDesc_;
  // A rectangle wholly outside the canvas becomes empty or reversed here, and the loops then write
  // nothing.
  const RECT r = LimitToCanvas(rect, b.bmWidth, b.bmHeight);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = RowOf(b, y) + static_cast<size_t>(r.left) * 4u + 3;
    for (int x = r.left; x < r.right; ++x, p += 4) *p = 255;
  }
  return 0;
}

int CMemDIBSprite::SetAlphaWhereZero(CMemDIBSprite* canvas, const RECT& rect, BYTE alpha) {
  if (canvas == nullptr || !canvas->HasPixels()) return 0;
  const BITMAP& b = canvas->bitmapDesc_;
  const RECT r = LimitToCanvas(rect, b.bmWidth, b.bmHeight);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = RowOf(b, y) + static_cast<size_t>(r.left) * 4u + 3;
    for (int x = r.left; x < r.right; ++x, p += 4) {
      // Pixels with some alpha already keep it, and the colour bytes stay as they are.
      if (*p == 0) *p = alpha;
    }
  }
  return 0;
}

// Zeroes the alpha of canvas pixels whose colour equals the reference's; alpha is not compared.
// The canvas's top left corner lies at rect.left, rect.top of the reference: with those at 20 and
// 10, canvas pixel (0, 0) is compared with reference pixel (20, 10).
int CMemDIBSprite::MaskEqualPixels(CMemDIBSprite* canvas, const RECT& rect, CMemDIBSprite* reference) {
  if (canvas == nullptr || reference == nullptr || IsEmptyRect(rect) || !canvas->HasPixels() ||
      !reference->HasPixels()) {
    return 0;
  }
  const BITMAP& cb = canvas->bitmapDesc_;
  const BITMAP& rb = reference->bitmapDesc_;
  // A row whose first reference pixel lies left of the reference is skipped whole; otherwise a
  // row runs until either pixel leaves its canvas. Rows outside either canvas do nothing.
  if (rect.left < 0) return 0;
  // A negative top skips canvas rows: with top -3, the first reference row is 0 and is compared
  // with canvas row 3.
  const int64_t firstRow = std::max<int64_t>(rect.top, 0);
  // The last term keeps y - rect.top below the canvas height; the 64-bit sum cannot overflow for a
  // large top.
  const int64_t lastRow = std::min<int64_t>({static_cast<int64_t>(rect.bottom), rb.bmHeight,
                                             static_cast<int64_t>(rect.top) + cb.bmHeight});
  const int64_t lastColumn = std::min<int64_t>({static_cast<int64_t>(rect.right), rb.bmWidth,
                                                static_cast<int64_t>(rect.left) + cb.bmWidth});
  for (int64_t y = firstRow; y < lastRow; ++y) {
    const uint8_t* ref = RowOf(rb, static_cast<int>(y)) + static_cast<size_t>(rect.left) * 4u;
    uint8_t* p = RowOf(cb, static_cast<int>(y - rect.top));
    for (int64_t x = rect.left; x < lastColumn; ++x, ref += 4, p += 4) {
      if (ref[0] == p[0] && ref[1] == p[1] && ref[2] == p[2]) p[3] = 0;
    }
  }
  return 0;
}

void CMemDIBSprite::SaveAlphaPlane(CMemDIBSprite* canvas) {
  if (canvas == nullptr) return;
  // The plane carries no size of its own, so one from earlier must not outlive a change of canvas;
  // MakeCanvas and DestroyCanvas drop it too.
  canvas->FreeAlphaPlane();
  if (!canvas->HasPixels()) return;
  const size_t count = PixelCount(canvas->bitmapDesc_);
  canvas->alphaPlane_.reset(new (std::nothrow) unsigned char[count]);
  // Out of memory leaves no plane, and RestoreAlphaQuarter then changes nothing.
  if (!canvas->alphaPlane_) return;
  const uint8_t* p = canvas->GetPixelBits();
  for (size_t i = 0; i < count; ++i) canvas->alphaPlane_[i] = p[i * 4 + 3];
}

int CMemDIBSprite::RestoreAlphaQuarter(CMemDIBSprite* canvas) {
  if (canvas == nullptr || !canvas->alphaPlane_ || !canvas->HasPixels()) return 1;
  uint8_t* p = canvas->GetPixelBits();
  const size_t count = PixelCount(canvas->bitmapDesc_);
  // Writes a quarter of the saved alpha, rounded down: 255 gives 63 and 3 gives 0. It reads the
  // plane rather than the current alpha, so calling it again does not darken further.
  for (size_t i = 0; i < count; ++i) p[i * 4 + 3] = static_cast<uint8_t>(canvas->alphaPlane_[i] >> 2);
  return 1;
}

BOOL CMemDIBSprite::GetTransparentMargins(CMemDIBSprite* canvas, int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  // FALSE means there is no bitmap; a canvas with nothing visible still returns TRUE.
  if (canvas == nullptr || canvas->bitmap_ == nullptr) return FALSE;
  const BITMAP& b = canvas->bitmapDesc_;
  if (!canvas->HasPixels()) return TRUE;
  // The bounding box of the visible pixels, in one pass over the rows.
  int minX = b.bmWidth, maxX = -1, minY = b.bmHeight, maxY = -1;
  for (int y = 0; y < b.bmHeight; ++y) {
    const uint8_t* row = RowOf(b, y);
    int first = 0;
    while (first < b.bmWidth && row[first * 4 + 3] == 0) ++first;
    if (first == b.bmWidth) continue;
    // The scan from the right stops at maxX, since a pixel there or further left cannot widen the
    // box.
    int last = b.bmWidth - 1;
    while (last > maxX && row[last * 4 + 3] == 0) --last;
    minX = std::min(minX, first);
    maxX = std::max(maxX, last);
    if (minY > y) minY = y;
    maxY = y;
  }
  // Nothing is visible: a 100 x 50 canvas reports left 99, top 49, right 0 and bottom 0. Otherwise
  // visible columns 10 to 79 of 100 would give left 10 and right 20.
  if (maxX < 0) {
    *left = b.bmWidth - 1;
    *top = b.bmHeight - 1;
    return TRUE;
  }
  *left = minX;
  *right = b.bmWidth - 1 - maxX;
  *top = minY;
  *bottom = b.bmHeight - 1 - maxY;
  return TRUE;
}

namespace {

// The clipped rectangle's rows copied to out in storage order, bottom row first.
void CopyRegionRows(const BITMAP& b, const RECT& clipped, unsigned char* out) {
  const size_t width = static_cast<size_t>(clipped.right - clipped.left);
  // Rows are packed without gaps, so out needs exactly RegionBytes bytes.
  for (int y = clipped.bottom - 1; y >= clipped.top; --y, out += width * 4u) {
    std::memcpy(out, RowOf(b, y) + static_cast<size_t>(clipped.left) * 4u, width * 4u);
  }
}

size_t RegionBytes(const RECT& clipped) {
  // The rectangle must not be reversed, or a negative extent would turn into a huge size; both
  // callers test IsEmptyRect first.
  return static_cast<size_t>(clipped.right - clipped.left) * static_cast<size_t>(clipped.bottom - clipped.top) * 4u;
}

}  // namespace

// Returns 1 in every case; a caller learns of failure from a null buffer and a count of 0. The
// clipped rectangle is filled in even then.
int CMemDIBSprite::SaveRegion(CMemDIBSprite* canvas, const RECT& rect, RECT* clipped,
                              std::unique_ptr<unsigned char[]>* buffer, int* count) {
  buffer->reset();
  *count = 0;
  if (canvas == nullptr) {
    *clipped = RECT{0, 0, 0, 0};
    return 1;
  }
  const BITMAP& b = canvas->bitmapDesc_;
  *clipped = LimitToCanvas(rect, b.bmWidth, b.bmHeight);
  if (IsEmptyRect(*clipped) || canvas->bitmap_ == nullptr || !canvas->HasPixels()) return 1;
  // Sized in bytes, while count is in pixels: a 10 x 5 region takes 200 bytes and reports 50.
  const size_t bytes = RegionBytes(*clipped);
  buffer->reset(new (std::nothrow) unsigned char[bytes]);
  if (!*buffer) return 1;
  CopyRegionRows(b, *clipped, buffer->get());
  *count = static_cast<int>(bytes / 4u);
  return 1;
}

// Like SaveRegion, but into a buffer the canvas keeps and reuses. The caller must not free the
// result, and the next call overwrites or replaces it.
const unsigned char* CMemDIBSprite::SaveRegionToScratch(const RECT& rect, int* count) {
  *count = 0;
  const RECT clipped = LimitToCanvas(rect, bitmapDesc_.bmWidth, bitmapDesc_.bmHeight);
  if (IsEmptyRect(clipped) || bitmap_ == nullptr || !HasPixels()) return nullptr;
  const size_t bytes = RegionBytes(clipped);
  // The buffer only grows here: a smaller region reuses the larger block without allocating.
  if (bytes > scratchSize_) {
    scratch_.reset(new (std::nothrow) unsigned char[bytes]);
    // On failure the former buffer is gone as well, so size 0 makes the next call allocate again.
    scratchSize_ = scratch_ ? bytes : 0;
    if (!scratch_) return nullptr;
  }
  CopyRegionRows(bitmapDesc_, clipped, scratch_.get());
  *count = static_cast<int>(bytes / 4u);
  return scratch_.get();
}
