// A small PNG writer for canvases: 32-bit pixels in memory order B, G, R, A with straight
// (not premultiplied) alpha, rows bottom-up as a bottom-up DIB keeps them, written as an 8-bit
// truecolour PNG with alpha (colour type 6, never a palette image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pngwriter {

struct BgraImage {
  const uint8_t* pixels = nullptr;  // first byte of the first row in memory
  int width = 0;
  int height = 0;
  size_t stride = 0;       // bytes from one row in memory to the next; 0 means width * 4
  bool bottomUp = true;    // true: the first row in memory is the picture's bottom row
};

// Encodes the image as PNG bytes into out (replacing its content). False (out emptied) when the
// image is empty, its size overflows or the encoder fails.
bool EncodePng(const BgraImage& image, std::vector<uint8_t>* out);

// Encodes the image and writes it to path (a UTF-8 file name). False when encoding or writing
// fails; a failed write leaves no partial file behind.
bool WritePng(const std::string& path, const BgraImage& image);

}  // namespace pngwriter
