/*
 * Encodes a BGRA image to PNG in memory through libpng and optionally stores the result as a file.
 * EncodePng validates the image and settles the stride, Encode drives libpng row by row, and
 * WriteBytes appends the output to the caller's vector. WritePng touches the disk only after the
 * whole picture has been encoded.
 */
#include "tools/common/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace pngwriter {
namespace {

constexpr int kMaxSide = 1 << 16;

struct WriteTarget {
  std::vector<uint8_t>* out;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  target->out->insert(target->out->end(), data, data + length);
}

// The bytes go straight to a vector, so there is nothing to flush. With a null pointer here libpng
// would use its default flush, which treats the io pointer as a FILE.
void FlushNothing(png_structp) {}

// Converts one memory row of B, G, R, A into R, G, B, A.
void ToRgba(const uint8_t* src, int width, std::vector<uint8_t>* row) {
  uint8_t* dst = row->data();
  for (int x = 0; x < width; ++x, src += 4, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = src[3];
  }
}

bool Encode(const BgraImage& image, size_t stride, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  WriteTarget target{out};
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
  // libpng reports errors by jumping back to this point. The row buffer and target are created
  // before it, so the jump skips no destructor and both are released by the normal return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &target, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // One filter and a fast level: previews of large windows are written in a fraction of the time
  // that the adaptive filters at level 9 take, at a slightly larger file.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // PNG rows run from top to bottom. For a bottom-up image of height 3, y = 0 reads memory row 2
    // and y = 2 reads row 0.
    const int memoryRow = image.bottomUp ? image.height - 1 - y : y;
    ToRgba(image.pixels + static_cast<size_t>(memoryRow) * stride, image.width, &row);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const BgraImage& image, std::vector<uint8_t>* out) {
  if (!out) return false;
  // Cleared before the checks, so a refused image also leaves the output empty.
  out->clear();
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > kMaxSide ||
      image.height > kMaxSide) {
    return false;
  }
  const size_t minStride = static_cast<size_t>(image.width) * 4;
  const size_t stride = image.stride ? image.stride : minStride;
  // A shorter stride would make rows overlap, and reading the last one could run past the buffer.
  if (stride < minStride) return false;
  if (!Encode(image, stride, out)) {
    out->clear();
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const BgraImage& image) {
  std::vector<uint8_t> bytes;
  if (!EncodePng(image, &bytes)) return false;
  // The data goes to a neighbouring file that is renamed when complete, so path does not receive a
  // half-written picture.
  const std::string temp = path + ".part";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing can fail too, since buffered data may be written only then. It happens even after a
  // short write, so the handle is released.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace pngwriter
