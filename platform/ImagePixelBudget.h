// How many pixels pictures may still be decoded into. The pictures of one owner (the pictures of
// a skin) share one budget: each picture a decoder makes while the budget is set is charged its
// width x height, whether the decode then succeeds or not (a failed decode has cost the same
// time and memory), and a picture wider, taller or larger than one picture may be, or larger
// than what is left, is refused before its pixels are allocated.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

class ImagePixelBudget {
 public:
  // total: the pixels of every picture together until Reset; maxPicture and maxSide: the largest
  // single picture, in pixels and in pixels a side.
  ImagePixelBudget(uint64_t total, uint64_t maxPicture, DWORD maxSide);

  // Whether a picture of width x height is within the limits and what is left.
  bool Allows(DWORD width, DWORD height) const;
  // Charges the picture when Allows; false, and nothing charged, otherwise.
  bool Charge(DWORD width, DWORD height);
  // The whole total is available again.
  void Reset() { used_ = 0; }

  uint64_t GetRemaining() const { return total_ - used_; }
  uint64_t GetTotal() const { return total_; }
  uint64_t GetMaxPicture() const { return maxPicture_; }
  DWORD GetMaxSide() const { return maxSide_; }

 private:
  uint64_t total_;
  uint64_t maxPicture_;
  DWORD maxSide_;
  uint64_t used_ = 0;
};
