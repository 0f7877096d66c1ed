// Arbitrary bytes through the image kit's format detection (PNG, BMP, JPEG, ICO, GIF), then the
// operations every decoded picture meets: raising to 24 bits, the alpha plane, and a cut part.
// Pictures of more than 4M pixels are legal but only decoded, so that the fuzzer stays fast.
//
// Seeds (fuzz/seeds/image_decode/) are tiny pictures written with the encoders of
// tests/support/ImageFixtures: an 8-bit and an RLE8 BMP, a 32-bit BMP with an alpha mask, an
// interlaced RGBA PNG, a 2-bit palette PNG with tRNS, baseline and progressive JPEGs, a
// two-frame interlaced GIF with transparency, and icons holding a 4-bit bitmap and a PNG.
// The same bytes are also loaded as a sprite, the road of every skin picture: animated pictures
// are cut to their first frame there, and colours shifted when the last byte asks for it.
#include <cstddef>
#include <cstdint>

#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"

namespace {

void LoadAsSprite(const uint8_t* data, size_t size) {
  ColorAdjust adjust;
  if (size > 0 && (data[size - 1] & 0x80)) adjust.hue = (data[size - 1] & 0x7F) / 64.0 - 1.0;
  CxImageSprite sprite;
  sprite.Load(u"fuzz.png", data, static_cast<DWORD>(size), kImageFormatUnknown, adjust);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAsSprite(data, size);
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
