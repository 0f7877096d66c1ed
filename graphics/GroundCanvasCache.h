// Keeps the last drawn backgrounds of the composition and the candidate window and rebuilds
// a background of another width from a wider cached one: the cached left part unchanged, the
// rest from the cached right end.
#pragma once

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

  // Both entries empty.
  void Reset();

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
  CanvasCacheEntry comp_;
  CanvasCacheEntry cand_;
};
