// Image drawing on canvases: whole images, parts of images and nine-grids (corners unscaled,
// edges and centre stretched or tiled).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"

namespace {

int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

bool HasCanvas(const CMemDIBSprite* canvas) {
  return canvas != nullptr && canvas->GetCanvasDC() != nullptr && canvas->GetCanvasBitmap() != nullptr;
}

// The first tile origin at or after start whose tile reaches past 0 (earlier tiles lie
// wholly before the canvas and draw nothing).
int64_t FirstVisibleTile(int64_t start, int64_t step) {
  if (start + step > 0) return start;
  return start + ((-start) / step) * step;
}

// The fixed margins of one axis of a nine-grid limited to the source's extent: neither is
// negative and together they leave at least one source pixel for the middle, so that a wider
// destination always has something to stretch or tile there. The near margin is kept first.
void LimitMargins(int nearMargin, int farMargin, int64_t extent, int64_t* nearOut, int64_t* farOut) {
  const int64_t room = std::max<int64_t>(extent - 1, 0);
  *nearOut = std::clamp<int64_t>(nearMargin, 0, room);
  *farOut = std::clamp<int64_t>(farMargin, 0, room - *nearOut);
}

// Each tile is drawn on its own, at about a microsecond apiece whatever its size: a source part
// narrower or shorter than this is first repeated into a tile at least this wide and tall, so
// that a one-pixel middle tiled over a screen costs by the pixel, not by the tile. Tiles are drawn
// one to one, so the larger tile gives the very pixels of the small ones.
constexpr int64_t kMinTileSide = 64;
// Fewer visible tiles than this are laid as they are.
constexpr int64_t kRepeatAboveTiles = 64;

int64_t RepeatsFor(int64_t side) { return side < kMinTileSide ? (kMinTileSide + side - 1) / side : 1; }

// The source part repeated into a tile of whole repeats at least kMinTileSide a side; null when
// the part needs no repeating or the picture is not a plain 24-bit one.
std::unique_ptr<CxImageEx> RepeatTile(const CxImageEx& image, const RECT& part) {
  const int64_t sw = static_cast<int64_t>(part.right) - part.left;
  const int64_t sh = static_cast<int64_t>(part.bottom) - part.top;
  if (RepeatsFor(sw) == 1 && RepeatsFor(sh) == 1) return nullptr;
  if (image.GetBpp() != 24 || image.GetTransparentIndex() >= 0 || image.IsAlphaPalette()) return nullptr;
  const int64_t width = image.GetWidth(), height = image.GetHeight();
  if (part.left < 0 || part.top < 0 || part.right > width || part.bottom > height) return nullptr;
  const int64_t tw = sw * RepeatsFor(sw), th = sh * RepeatsFor(sh);
  auto tile = std::make_unique<CxImageEx>(image.GetType());
  if (tile->Create(static_cast<DWORD>(tw), static_cast<DWORD>(th), 24, image.GetType()) == nullptr) return nullptr;
  if (image.HasAlpha() && !tile->CreateAlpha()) return nullptr;
  for (int64_t y = 0; y < th; ++y) {
    // Rows are stored bottom-up in both.
    const DWORD from = static_cast<DWORD>(height - 1 - (part.top + y % sh));
    const DWORD to = static_cast<DWORD>(th - 1 - y);
    for (int64_t x = 0; x < tw; x += sw) {
      std::memcpy(tile->GetRow(to) + 3 * x, image.GetRow(from) + 3 * part.left, static_cast<size_t>(3 * sw));
      if (image.HasAlpha()) {
        std::memcpy(tile->GetAlpha() + tw * to + x, image.GetAlpha() + width * from + part.left,
                    static_cast<size_t>(sw));
      }
    }
  }
  return tile;
}

}  // namespace

int CMemDIBSprite::DrawAlpah(CMemDIBSprite* canvas, CxImageEx* image, int x, int y, int cx, int cy,
                             const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey) {
  if (image == nullptr || canvas == nullptr) return 0;
  if (source == nullptr) {
    image->DrawEx32(canvas->GetCanvasDC(), canvas->GetCanvasBitmap(), x, y, cx, cy, smooth);
    return 0;
  }
  return DrawAlpahCore(canvas, image, x, y, cx, cy, *source, stretch, smooth, noKey);
}

int CMemDIBSprite::DrawAlpahRect(CMemDIBSprite* canvas, CxImageSprite* sprite, const RECT& destination,
                                 const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey) {
  if (sprite == nullptr || sprite->GetImage() == nullptr) return 0;
  return DrawAlpah(canvas, sprite->GetImage(), destination.left, destination.top,
                   Saturate(static_cast<int64_t>(destination.right) - destination.left),
                   Saturate(static_cast<int64_t>(destination.bottom) - destination.top), source, stretch, smooth,
                   noKey);
}

int CMemDIBSprite::DrawAlpahSize(CMemDIBSprite* canvas, CxImageSprite* sprite, int x, int y, int cx, int cy,
                                 const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey) {
  if (sprite == nullptr || sprite->GetImage() == nullptr) return 0;
  return DrawAlpah(canvas, sprite->GetImage(), x, y, cx, cy, source, stretch, smooth, noKey);
}

int CMemDIBSprite::DrawAlpahCore(CMemDIBSprite* canvas, CxImageEx* image, int x, int y, int cx, int cy,
                                 const RECT& source, const StretchSettings* stretch, BOOL smooth, BOOL noKey) {
  if (image == nullptr || canvas == nullptr) return 0;
  const int64_t sw = static_cast<int64_t>(source.right) - source.left;
  const int64_t sh = static_cast<int64_t>(source.bottom) - source.top;
  if (stretch != nullptr && (cx > sw || cy > sh)) {
    return DrawNineGrid(canvas, image, &source, stretch, x, y, cx, cy, smooth, noKey);
  }
  if ((cx == sw && cy == sh) || (cx == -1 && cy == -1)) smooth = FALSE;
  const RECT destination{x, y, Saturate(static_cast<int64_t>(x) + cx), Saturate(static_cast<int64_t>(y) + cy)};
  image->DrawPartEx32(source, canvas->GetCanvasDC(), canvas->GetCanvasBitmap(), destination, smooth, noKey);
  return 0;
}

int CMemDIBSprite::DrawNineGrid(CMemDIBSprite* canvas, CxImageEx* image, const RECT* source,
                                const StretchSettings* stretch, int x, int y, int cx, int cy, BOOL smooth,
                                BOOL noKey) {
  if (canvas == nullptr || image == nullptr || source == nullptr || stretch == nullptr || cx <= 0 || cy <= 0) return 0;
  const RECT& s = *source;
  int64_t l = 0, r = 0, t = 0, b = 0;
  LimitMargins(stretch->left, stretch->right, static_cast<int64_t>(s.right) - s.left, &l, &r);
  LimitMargins(stretch->top, stretch->bottom, static_cast<int64_t>(s.bottom) - s.top, &t, &b);
  const int64_t srcX[4] = {s.left, s.left + l, s.right - r, s.right};
  const int64_t srcY[4] = {s.top, s.top + t, s.bottom - b, s.bottom};
  const int64_t dstX[4] = {x, x + l, static_cast<int64_t>(x) + cx - r, static_cast<int64_t>(x) + cx};
  const int64_t dstY[4] = {y, y + t, static_cast<int64_t>(y) + cy - b, static_cast<int64_t>(y) + cy};
  for (int col = 0; col < 3; ++col) {
    RECT sourceParts[3], destinationParts[3];
    for (int row = 0; row < 3; ++row) {
      sourceParts[row] = RECT{Saturate(srcX[col]), Saturate(srcY[row]), Saturate(srcX[col + 1]), Saturate(srcY[row + 1])};
      destinationParts[row] =
          RECT{Saturate(dstX[col]), Saturate(dstY[row]), Saturate(dstX[col + 1]), Saturate(dstY[row + 1])};
    }
    if (stretch->mode != STRETCH_MODE_TILE && HasCanvas(canvas)) {
      // The parts of a column, stretched, share their columns.
      image->DrawPartsEx32(sourceParts, destinationParts, 3, canvas->GetCanvasDC(), canvas->GetCanvasBitmap(), smooth,
                           noKey);
      continue;
    }
    for (int row = 0; row < 3; ++row) {
      DrawGridPart(canvas, image, *stretch, sourceParts[row], destinationParts[row], smooth, noKey);
    }
  }
  return 0;
}

int CMemDIBSprite::DrawGridPart(CMemDIBSprite* canvas, CxImageEx* image, const StretchSettings& stretch,
                                const RECT& sourcePart, const RECT& destinationPart, BOOL smooth, BOOL noKey) {
  if (image == nullptr || !HasCanvas(canvas)) return 0;
  HDC dc = canvas->GetCanvasDC();
  HBITMAP dib = canvas->GetCanvasBitmap();
  if (stretch.mode != STRETCH_MODE_TILE) {
    image->DrawPartEx32(sourcePart, dc, dib, destinationPart, smooth, noKey);
    return 0;
  }
  const int64_t sw = static_cast<int64_t>(sourcePart.right) - sourcePart.left;
  const int64_t sh = static_cast<int64_t>(sourcePart.bottom) - sourcePart.top;
  if (sw <= 0 || sh <= 0) return 0;
  if (destinationPart.right <= destinationPart.left || destinationPart.bottom <= destinationPart.top) return 0;
  // Tiles that lie wholly off the canvas draw nothing and are skipped.
  const int64_t canvasWidth = canvas->GetBitmapDesc().bmWidth;
  const int64_t canvasHeight = canvas->GetBitmapDesc().bmHeight;
  const int64_t right = std::min<int64_t>(destinationPart.right, canvasWidth);
  const int64_t bottom = std::min<int64_t>(destinationPart.bottom, canvasHeight);
  const int64_t firstX = FirstVisibleTile(destinationPart.left, sw), firstY = FirstVisibleTile(destinationPart.top, sh);
  const int64_t visibleTiles = std::max<int64_t>((right - firstX + sw - 1) / sw, 0) *
                               std::max<int64_t>((bottom - firstY + sh - 1) / sh, 0);
  const std::unique_ptr<CxImageEx> repeated =
      visibleTiles > kRepeatAboveTiles ? RepeatTile(*image, sourcePart) : nullptr;
  if (repeated != nullptr) {
    const RECT whole{0, 0, static_cast<LONG>(repeated->GetWidth()), static_cast<LONG>(repeated->GetHeight())};
    const StretchSettings tiled{STRETCH_MODE_TILE, 0, 0, 0, 0};
    return DrawGridPart(canvas, repeated.get(), tiled, whole, destinationPart, smooth, noKey);
  }
  for (int64_t tx = firstX; tx < right; tx += sw) {
    const int64_t tileRight = std::min<int64_t>(tx + sw, destinationPart.right);
    for (int64_t ty = firstY; ty < bottom; ty += sh) {
      const int64_t tileBottom = std::min<int64_t>(ty + sh, destinationPart.bottom);
      const RECT tile{static_cast<LONG>(tx), static_cast<LONG>(ty), static_cast<LONG>(tileRight),
                      static_cast<LONG>(tileBottom)};
      const RECT from{sourcePart.left, sourcePart.top, Saturate(sourcePart.left + (tileRight - tx)),
                      Saturate(sourcePart.top + (tileBottom - ty))};
      image->DrawPartEx32(from, dc, dib, tile, smooth, noKey);
    }
  }
  return 0;
}
