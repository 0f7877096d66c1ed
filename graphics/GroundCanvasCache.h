// Keeps the last drawn backgrounds of the composition and the candidate window and rebuilds
// a background of another width from a wider cached one: the cached left part unchanged, the
// rest from the cached right end. The backgrounds of a display style are put aside when the
// style changes and come back with it: a style change and back draws no background again.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/WinTypes.h"

class CMemDIBSprite;

struct CanvasCacheEntry {
  CanvasCacheEntry();
  ~CanvasCacheEntry();

  std::unique_ptr<CMemDIBSprite> canvas;
  int k2 = 2;
  int k3 = 2;
  int k4 = 4;
  int k1 = 0;
  int k5 = 0;  // split column: the first k5 columns are kept (0: half the wanted width)
};

class CGroundCanvasCache {
 public:
  CGroundCanvasCache();
  virtual ~CGroundCanvasCache();
  CGroundCanvasCache(const CGroundCanvasCache&) = delete;
  CGroundCanvasCache& operator=(const CGroundCanvasCache&) = delete;

  // At most this many styles' backgrounds are put aside, of at most kParkedBytes pixel bytes
  // together; beyond that the oldest are dropped.
  static constexpr int kParkedStyles = 2;
  static constexpr size_t kParkedBytes = size_t{16} << 20;

  // Both entries empty, and nothing put aside.
  void Reset();
  // The display style (flag and placement) changes: both entries are put aside under the old
  // style and those put aside under the new one, if any, take their place; else both are empty.
  void ChangeStyle(int fromFlag, int fromPlacement, int toFlag, int toPlacement);

  // Stores a copy of canvas under the keys (mode 0); mode 1 empties the entry.
  void SetCacheCompCanvas(CMemDIBSprite* canvas, int k1, int k2, int k3, int k4, int k5, int mode);
  void SetCacheCandCanvas(CMemDIBSprite* canvas, int k1, int k2, int k3, int k4, int k5, int mode);
  // Rebuilds a width x height background into out from the cached one; 0 on a miss.
  BOOL GetCopyCompCanvas(int mode, CMemDIBSprite* out, int k1, int k2, int k3, int k4, int width, int height,
                         int k5);
  BOOL GetCopyCandCanvas(int mode, CMemDIBSprite* out, int k1, int k2, int k3, int k4, int width, int height,
                         int k5);

  static void SetCacheCanvas(CanvasCacheEntry& entry, CMemDIBSprite* canvas, int k1, int k2, int k3, int k4,
                             int k5, int mode);
  static BOOL GetCopyCanvas(CanvasCacheEntry& entry, int mode, CMemDIBSprite* out, int k1, int k2, int k3,
                            int k4, int width, int height, int k5);
  // Takes ownership of canvas.
  static void SetEntry(CanvasCacheEntry& entry, std::unique_ptr<CMemDIBSprite> canvas, int k1, int k2, int k3,
                       int k4, int k5);
  static void ResetEntry(CanvasCacheEntry& entry);

  const CanvasCacheEntry& GetCompEntry() const { return comp_; }
  const CanvasCacheEntry& GetCandEntry() const { return cand_; }

 private:
  struct ParkedStyle {
    bool used = false;
    int flag = 0;
    int placement = 0;
    CanvasCacheEntry comp;
    CanvasCacheEntry cand;
  };

  // The entry's canvas and keys moved to to (its old canvas deleted); from is reset.
  static void MoveEntry(CanvasCacheEntry& to, CanvasCacheEntry& from);
  static size_t EntryBytes(const CanvasCacheEntry& entry);
  ParkedStyle* FindParked(int flag, int placement);
  void DropParked(ParkedStyle& parked);
  // Puts both entries aside under the style (the oldest put aside are dropped when the limits
  // need it); both entries are then empty.
  void Park(int flag, int placement);
  // The styles put aside moved to the front, oldest first.
  void CloseParkedGaps();
  int ParkedCount() const;
  size_t ParkedBytes() const;

  CanvasCacheEntry comp_;
  CanvasCacheEntry cand_;
  ParkedStyle parked_[kParkedStyles];  // oldest first
};
