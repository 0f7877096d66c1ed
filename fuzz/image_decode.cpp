// Arbitrary bytes through the image kit's format detection (PNG, BMP, JPEG, ICO, GIF), then the
// operations every decoded picture meets: raising to 24 bits, the alpha plane, and a cut part.
// Pictures of more than 4M pixels are legal but only decoded, so that the fuzzer stays fast.
//
// Seeds (fuzz/seeds/image_decode/) are tiny pictures written with the encoders of
// tests/support/ImageFixtures: an 8-bit and an RLE8 BMP, a 32-bit BMP with an alpha mask, an
// interlaced RGBA PNG, a 2-bit palette PNG with tRNS, baseline and progressive JPEGs, a
// two-frame interlaced GIF with transparency, and icons holding a 4-bit bitmap and a PNG.
#include <cstddef>
#include <cstdint>

#include "graphics/xImageEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxImageEx image;
  if (!image.Decode(data, size, kImageFormatUnknown)) return 0;
  if (image.GetWidth() == 0 || image.GetHeight() == 0 || !image.HasPixels()) __builtin_trap();
  if (static_cast<uint64_t>(image.GetWidth()) * image.GetHeight() > (uint64_t{1} << 22)) return 0;
  image.RaiseBpp(24);
  image.CreateAlpha();
  CxImageEx part;
  const RECT rect{0, 0, static_cast<LONG>(image.GetWidth() / 2 + 1), static_cast<LONG>(image.GetHeight())};
  CxImageEx::CopyPartEx32(rect, &part, &image);
  return 0;
}
