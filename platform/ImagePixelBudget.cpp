/*
 * Refuses a picture by its sides, then by its pixel count; accepted charges never exceed what is
 * left, so the subtraction in GetRemaining cannot wrap.
 */
#include "platform/ImagePixelBudget.h"

ImagePixelBudget::ImagePixelBudget(uint64_t total, uint64_t maxPicture, DWORD maxSide)
    : total_(total), maxPicture_(maxPicture), maxSide_(maxSide) {}

bool ImagePixelBudget::Allows(DWORD width, DWORD height) const {
  if (width > maxSide_ || height > maxSide_) return false;
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  return pixels <= maxPicture_ && pixels <= GetRemaining();
}

bool ImagePixelBudget::Charge(DWORD width, DWORD height) {
  if (!Allows(width, height)) return false;
  used_ += static_cast<uint64_t>(width) * height;
  return true;
}
