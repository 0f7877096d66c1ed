#include "graphics/GroundCanvasCache.h"

#include <algorithm>
#include <cstdint>

#include "graphics/MemDIBSprite.h"

namespace {

constexpr int kModeStretch = 0;
constexpr int kModeTile = 1;

bool KeysEqual(const CanvasCacheEntry& entry, int k1, int k2, int k3, int k4, int k5) {
  return entry.k1 == k1 && entry.k2 == k2 && entry.k3 == k3 && entry.k4 == k4 && entry.k5 == k5;
}

// A coordinate computed in 64 bits, limited to 0 .. limit (the copy limits it so anyway).
int Limit(int64_t v, int limit) { return static_cast<int>(std::clamp<int64_t>(v, 0, limit)); }

}  // namespace

CanvasCacheEntry::CanvasCacheEntry() = default;
CanvasCacheEntry::~CanvasCacheEntry() = default;

CGroundCanvasCache::CGroundCanvasCache() = default;

CGroundCanvasCache::~CGroundCanvasCache() {
  CMemDIBSprite* comp = comp_.canvas.release();
  CMemDIBSprite* cand = cand_.canvas.release();
  SafeDeleteSprite(&comp);
  SafeDeleteSprite(&cand);
}

void CGroundCanvasCache::Reset() {
  ResetEntry(comp_);
  ResetEntry(cand_);
}

void CGroundCanvasCache::SetCacheCompCanvas(CMemDIBSprite* canvas, int k1, int k2, int k3, int k4, int k5,
                                            int mode) {
  SetCacheCanvas(comp_, canvas, k1, k2, k3, k4, k5, mode);
}

void CGroundCanvasCache::SetCacheCandCanvas(CMemDIBSprite* canvas, int k1, int k2, int k3, int k4, int k5,
                                            int mode) {
  SetCacheCanvas(cand_, canvas, k1, k2, k3, k4, k5, mode);
}

BOOL CGroundCanvasCache::GetCopyCompCanvas(int mode, CMemDIBSprite* out, int k1, int k2, int k3, int k4, int width,
                                           int height, int k5) {
  return GetCopyCanvas(comp_, mode, out, k1, k2, k3, k4, width, height, k5);
}

BOOL CGroundCanvasCache::GetCopyCandCanvas(int mode, CMemDIBSprite* out, int k1, int k2, int k3, int k4, int width,
                                           int height, int k5) {
  return GetCopyCanvas(cand_, mode, out, k1, k2, k3, k4, width, height, k5);
}

void CGroundCanvasCache::SetCacheCanvas(CanvasCacheEntry& entry, CMemDIBSprite* canvas, int k1, int k2, int k3,
                                        int k4, int k5, int mode) {
  if (mode == kModeTile) {
    ResetEntry(entry);
    return;
  }
  if (mode != kModeStretch || !canvas) return;
  // A cached canvas is kept for a narrower one of the same height only: a look-up needs the
  // height it was drawn for, so a canvas of another height replaces it.
  if (entry.canvas && entry.canvas->GetWidth() >= canvas->GetWidth() &&
      entry.canvas->GetHeight() == canvas->GetHeight() && KeysEqual(entry, k1, k2, k3, k4, k5)) {
    return;
  }
  ResetEntry(entry);
  auto copy = std::make_unique<CMemDIBSprite>();
  CMemDIBSprite::CopyCanvas(canvas, copy.get());
  SetEntry(entry, std::move(copy), k1, k2, k3, k4, k5);
}

BOOL CGroundCanvasCache::GetCopyCanvas(CanvasCacheEntry& entry, int mode, CMemDIBSprite* out, int k1, int k2,
                                       int k3, int k4, int width, int height, int k5) {
  if (mode != kModeStretch || !out || !entry.canvas) return 0;
  CMemDIBSprite* cached = entry.canvas.get();
  const int cachedWidth = cached->GetWidth();
  if (cachedWidth < width || cached->GetHeight() != height || !KeysEqual(entry, k1, k2, k3, k4, k5)) return 0;
  // The two copies below cover every column for any split column, the cached canvas being at
  // least as wide and as high: nothing of the canvas need be zeroed first.
  out->CreateCanvasToOverwrite(width, height);
  const int64_t split = k5 != 0 ? k5 : width / 2;
  CMemDIBSprite::CopyRect(out, cached, 0, RECT{0, 0, Limit(split, cachedWidth), height});
  const int64_t tailLeft = static_cast<int64_t>(cachedWidth) - (static_cast<int64_t>(width) - split);
  CMemDIBSprite::CopyRect(out, cached, Limit(split, width), RECT{Limit(tailLeft, cachedWidth), 0, cachedWidth, height});
  return 1;
}

void CGroundCanvasCache::SetEntry(CanvasCacheEntry& entry, std::unique_ptr<CMemDIBSprite> canvas, int k1, int k2,
                                  int k3, int k4, int k5) {
  entry.canvas = std::move(canvas);
  entry.k1 = k1;
  entry.k2 = k2;
  entry.k3 = k3;
  entry.k4 = k4;
  entry.k5 = k5;
}

void CGroundCanvasCache::ResetEntry(CanvasCacheEntry& entry) {
  entry.canvas.reset();
  entry.k1 = 0;
  entry.k2 = 2;
  entry.k3 = 2;
  entry.k4 = 4;
  entry.k5 = 0;
}
