/*
 * Holds two drawn backgrounds, each under five keys, and answers requests of the same height and
 * the same or a smaller width by copying from the cached canvas. The composition and candidate
 * calls share one static store and one static look-up. ChangeStyle moves both entries into parked_
 * and brings back those parked for the new style, while Park keeps to the limits by dropping from
 * the front. Canvases are moved between entries rather than copied, and the entry moved from is
 * reset.
 */
#include "graphics/GroundCanvasCache.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "graphics/MemDIBSprite.h"

namespace {

// Look-ups succeed in this mode only. A store in a mode other than these two leaves the entry as
// it was.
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
  // Released from their owners first, or the member destructors would delete the same canvases
  // again. Parked canvases go with parked_.
  CMemDIBSprite* comp = comp_.canvas.release();
  CMemDIBSprite* cand = cand_.canvas.release();
  SafeDeleteSprite(&comp);
  SafeDeleteSprite(&cand);
}

void CGroundCanvasCache::Reset() {
  ResetEntry(comp_);
  ResetEntry(cand_);
  for (ParkedStyle& parked : parked_) DropParked(parked);
}

void CGroundCanvasCache::ChangeStyle(int fromFlag, int fromPlacement, int toFlag, int toPlacement) {
  if (fromFlag == toFlag && fromPlacement == toPlacement) return;
  // Taken out first, so that putting the old style aside cannot drop them.
  CanvasCacheEntry comp;
  CanvasCacheEntry cand;
  if (ParkedStyle* back = FindParked(toFlag, toPlacement)) {
    MoveEntry(comp, back->comp);
    MoveEntry(cand, back->cand);
    // The slot is empty now and must no longer match or count; Park closes the gap it leaves.
    back->used = false;
  }
  Park(fromFlag, fromPlacement);
  MoveEntry(comp_, comp);
  MoveEntry(cand_, cand);
}

void CGroundCanvasCache::Park(int flag, int placement) {
  // A style is parked at most once, so FindParked has a single answer.
  if (ParkedStyle* old = FindParked(flag, placement)) DropParked(*old);
  CloseParkedGaps();
  const size_t bytes = EntryBytes(comp_) + EntryBytes(cand_);
  // With nothing drawn, or more than the whole budget, the entries are just emptied and the other
  // parked styles stay.
  if (bytes == 0 || bytes > kParkedBytes) {
    ResetEntry(comp_);
    ResetEntry(cand_);
    return;
  }
  // Needs both a free slot and enough bytes. With 5 MiB and 8 MiB parked and 4 MiB coming, the
  // full count drops the 5 MiB style; 8 + 4 = 12 MiB then fits under 16.
  while (ParkedCount() > 0 && (ParkedCount() == kParkedStyles || ParkedBytes() + bytes > kParkedBytes)) {
    DropParked(parked_[0]);
    CloseParkedGaps();
  }
  // With the gaps closed, the count is also the index of the first free slot, and the newest style
  // ends up last.
  ParkedStyle& slot = parked_[ParkedCount()];
  slot.used = true;
  slot.flag = flag;
  slot.placement = placement;
  MoveEntry(slot.comp, comp_);
  MoveEntry(slot.cand, cand_);
}

// Moves used slots down without changing their order, so index 0 stays the oldest. If only slot 1
// is used, it moves to slot 0 and slot 1 is marked free.
void CGroundCanvasCache::CloseParkedGaps() {
  int next = 0;
  for (int i = 0; i < kParkedStyles; ++i) {
    if (!parked_[i].used) continue;
    if (i != next) {
      ParkedStyle& to = parked_[next];
      to.used = true;
      to.flag = parked_[i].flag;
      to.placement = parked_[i].placement;
      MoveEntry(to.comp, parked_[i].comp);
      MoveEntry(to.cand, parked_[i].cand);
      parked_[i].used = false;
    }
    ++next;
  }
}

int CGroundCanvasCache::ParkedCount() const {
  return static_cast<int>(
      std::count_if(std::begin(parked_), std::end(parked_), [](const ParkedStyle& p) { return p.used; }));
}

size_t CGroundCanvasCache::ParkedBytes() const {
  size_t bytes = 0;
  for (const ParkedStyle& parked : parked_) {
    if (parked.used) bytes += EntryBytes(parked.comp) + EntryBytes(parked.cand);
  }
  return bytes;
}

CGroundCanvasCache::ParkedStyle* CGroundCanvasCache::FindParked(int flag, int placement) {
  for (ParkedStyle& parked : parked_) {
    if (parked.used && parked.flag == flag && parked.placement == placement) return &parked;
  }
  return nullptr;
}

void CGroundCanvasCache::DropParked(ParkedStyle& parked) {
  ResetEntry(parked.comp);
  ResetEntry(parked.cand);
  parked.used = false;
}

size_t CGroundCanvasCache::EntryBytes(const CanvasCacheEntry& entry) {
  if (!entry.canvas) return 0;
  return static_cast<size_t>(entry.canvas->GetWidth()) * static_cast<size_t>(entry.canvas->GetHeight()) * 4u;
}

void CGroundCanvasCache::MoveEntry(CanvasCacheEntry& to, CanvasCacheEntry& from) {
  SetEntry(to, std::move(from.canvas), from.k1, from.k2, from.k3, from.k4, from.k5);
  ResetEntry(from);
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
  // Tested before canvas, so this mode empties the entry even when canvas is null.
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
  // The old canvas is freed before the new copy is made, so the two are not held in memory
  // together.
  ResetEntry(entry);
  auto copy = std::make_unique<CMemDIBSprite>();
  // If the copy cannot be made, its size stays 0 and a look-up for a positive width misses.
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
  if (cachedWidth == width) {
    // Whatever the split column, both parts then come from where they go: one copy of it all.
    const RECT all{0, 0, width, height};
    CMemDIBSprite::AlphaBlendStretch(out, cached, kAlphaBlendCopy, all, all);
    return 1;
  }
  // Cached width 300, wanted 200, k5 50: columns 0 to 49 come from the left, and tailLeft is 300 -
  // (200 - 50) = 150, so 150 to 299 land on 50 to 199. With k5 250, the first copy fills all 200
  // columns and tailLeft, 350 limited to 300, leaves the second nothing. The sums are in 64 bits
  // because k5 can be any int.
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
  // Without a canvas no look-up can match; the keys return to the values a new entry starts with.
  entry.canvas.reset();
  entry.k1 = 0;
  entry.k2 = 2;
  entry.k3 = 2;
  entry.k4 = 4;
  entry.k5 = 0;
}
