/*
 * Turns picture descriptions into encoded files held in memory, and reads PNG and PPM back into
 * top-down B, G, R, A pixels that MaxDifference can compare. BMP and icon files are laid out byte
 * by byte with little-endian helpers, all-zero PNGs with big-endian ones, and the other pictures
 * go through libpng, libjpeg or giflib into a Bytes vector. An icon takes two steps: MakeIconDib
 * builds a body, or PNG bytes serve as one, and MakeIco puts the directory in front. The functions
 * keep no mutable state between calls. The end of the file finds test images and measures memory
 * growth in a forked child.
 */
#include "tests/support/ImageFixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <jpeglib.h>

namespace testsupport {

namespace {

// Low byte first, as BMP and icon files store numbers; bits above 16 are dropped, so a negative
// size cast to uint32_t keeps its two's complement form.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, so 12 bytes for 9 bytes of colour.
size_t RowBytes(size_t width, size_t bpp) { return ((width * bpp + 31) / 32) * 4; }

}  // namespace

// The info header, masks and palette are collected in info first, because the file size and the
// pixel offset in the file header depend on their total length. Fields are written as the spec
// gives them, without checking that they agree, so a test can also describe an inconsistent file.
Bytes MakeBmp(const BmpSpec& s) {
  Bytes info;
  // The 12-byte header has 16-bit sizes and no compression, colour count or mask fields, so those
  // members of the spec are ignored here.
  if (s.headerSize == 12) {
    Put32(info, 12);
    Put16(info, static_cast<uint32_t>(s.width));
    Put16(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bpp);
  } else {
    Put32(info, s.headerSize);
    Put32(info, static_cast<uint32_t>(s.width));
    Put32(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bpp);
    Put32(info, s.compression);
    Put32(info, static_cast<uint32_t>(s.pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.colorsUsed);
    Put32(info, 0);
    while (info.size() < s.headerSize) info.push_back(0);
    // Headers of 52 bytes or more hold the masks inside themselves from offset 40, so they
    // overwrite the zero padding. The bound drops a mask that would not fit: with 52 bytes, masks
    // 0 to 2 end at 44, 48 and 52, and a fourth would need 56. For shorter headers the masks
    // follow the header and push the palette back.
    if (s.headerSize >= 52) {
      for (size_t i = 0; i < s.masks.size() && 40 + 4 * i + 4 <= s.headerSize; ++i) {
        for (int k = 0; k < 4; ++k) info[40 + 4 * i + k] = static_cast<uint8_t>(s.masks[i] >> (8 * k));
      }
    } else {
      for (uint32_t m : s.masks) Put32(info, m);
    }
  }
  for (uint32_t c : s.palette) {
    info.push_back(static_cast<uint8_t>(c));
    info.push_back(static_cast<uint8_t>(c >> 8));
    info.push_back(static_cast<uint8_t>(c >> 16));
    // Palette entries are B, G, R plus a zero byte, except after the 12-byte header, where they
    // are three bytes long.
    if (s.headerSize != 12) info.push_back(0);
  }
  Bytes file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, static_cast<uint32_t>(14 + info.size() + s.pixels.size()));
  Put32(file, 0);
  // Pixels start after the 14-byte file header and everything in info: a 40-byte header with 2
  // palette entries gives 14 + 40 + 8 = 62.
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), s.pixels.begin(), s.pixels.end());
  return file;
}

// The width comes from the first row, so the other rows must be at least as long. A bpp other than
// 8 or 4 is packed as 1 bit. No rows give an empty result.
Bytes PackIndexRows(const std::vector<std::vector<uint8_t>>& rows, int bpp) {
  if (rows.empty()) return {};
  const size_t width = rows[0].size();
  const size_t stride = RowBytes(width, static_cast<size_t>(bpp));
  Bytes out(stride * rows.size(), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    // Row 0 of the input is the top one and goes to the end of the buffer, since BMP rows run
    // bottom-up.
    uint8_t* row = &out[stride * (rows.size() - 1 - r)];
    for (size_t x = 0; x < width; ++x) {
      const uint8_t v = rows[r][x];
      if (bpp == 8) {
        row[x] = v;
      } else if (bpp == 4) {
        // The leftmost pixel takes the high bits: at 4 bits, x = 2 goes to the high half of byte 1
        // and x = 3 to its low half. The |= relies on the buffer starting as zeros.
        row[x / 2] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
      } else {
        row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
      }
    }
  }
  return out;
}

// Both pixels and mask must hold width x height values. The colour rows and the mask rows are each
// stored bottom-up with their own padding, the mask as a 1-bit picture.
Bytes MakeIconDib(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                  const std::vector<uint32_t>& pixels, const std::vector<uint8_t>& mask) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  // An icon's DIB states the height of the colour and mask rows together, so a 16-pixel icon says
  // 32.
  Put32(b, static_cast<uint32_t>(2 * height));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bpp));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, bpp <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
  Put32(b, 0);
  // Little-endian order turns 0x00RRGGBB into B, G, R, 0; the AND clears the fourth byte, which is
  // reserved.
  for (uint32_t c : palette) Put32(b, c & 0xFFFFFF);
  const size_t stride = RowBytes(static_cast<size_t>(width), static_cast<size_t>(bpp));
  Bytes colour(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &colour[stride * static_cast<size_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixels[static_cast<size_t>(y * width + x)];
      switch (bpp) {
        case 1:
          row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        default: {
          // Copies the low bytes of 0xAARRGGBB as B, G, R and, at 4 bytes per pixel, A. At 24 bits
          // n is 3 and the alpha byte is left out.
          const size_t n = static_cast<size_t>(bpp / 8);
          for (size_t k = 0; k < n; ++k) row[n * static_cast<size_t>(x) + k] = static_cast<uint8_t>(v >> (8 * k));
        }
      }
    }
  }
  b.insert(b.end(), colour.begin(), colour.end());
  const size_t maskStride = RowBytes(static_cast<size_t>(width), 1);
  Bytes m(maskStride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &m[maskStride * static_cast<size_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      if (mask[static_cast<size_t>(y * width + x)]) row[x / 8] |= static_cast<uint8_t>(1 << (7 - (x & 7)));
    }
  }
  b.insert(b.end(), m.begin(), m.end());
  return b;
}

Bytes MakeIco(const Bytes& body, int width, int height, int bpp) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 1);
  // The directory has one byte for each size, and 0 stands for 256 there; the AND makes 256 come
  // out as 0.
  b.push_back(static_cast<uint8_t>(width & 0xFF));
  b.push_back(static_cast<uint8_t>(height & 0xFF));
  b.push_back(0);
  b.push_back(0);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bpp));
  Put32(b, static_cast<uint32_t>(body.size()));
  // The body begins right after the 6-byte directory header and its single 16-byte entry: 6 + 16 =
  // 22.
  Put32(b, 22);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// ---- PNG ----

namespace {

// The io pointer is the Bytes vector that MakePng registers with png_set_write_fn, so libpng's
// output is appended to it piece by piece.
void WriteToVector(png_structp png, png_bytep data, size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Given explicitly because libpng's default flush would treat the io pointer as a FILE.
void FlushNothing(png_structp) {}

// Samples per pixel for a PNG colour type; a palette picture has one, the index. Both the writers
// and the reference reader size their rows with it.
int Channels(int colorType) {
  switch (colorType) {
    case 0:
    case 3:
      return 1;
    case 4:
      return 2;
    case 2:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

// Needs width x height x channels samples, each within bitDepth. Ancillary data and the palette
// are set on info before png_write_info, which writes them ahead of the pixels.
Bytes MakePng(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a spec it rejects gives an empty result
  // instead of a partial file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  for (uint32_t c : s.palette) {
    plte.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  png_color_16 trans{};
  // Only one kind of tRNS is written: palette alpha comes first, then the grey key, then the RGB
  // key. A key is unset while its value, or its red value for RGB, is negative.
  if (!s.paletteAlpha.empty()) {
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  } else if (s.transparentGrey >= 0) {
    trans.gray = static_cast<png_uint_16>(s.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &trans);
  } else if (s.transparentRgb[0] >= 0) {
    trans.red = static_cast<png_uint_16>(s.transparentRgb[0]);
    trans.green = static_cast<png_uint_16>(s.transparentRgb[1]);
    trans.blue = static_cast<png_uint_16>(s.transparentRgb[2]);
    png_set_tRNS(png, info, nullptr, 0, &trans);
  }
  png_write_info(png, info);
  const int channels = Channels(s.colorType);
  const size_t rowBytes = (static_cast<size_t>(s.width) * channels * s.bitDepth + 7) / 8;
  // All rows are kept until png_write_image, which goes over the picture several times when it is
  // interlaced. rows is never resized after this, so the pointers into it stay valid.
  std::vector<Bytes> rows(s.height, Bytes(rowBytes, 0));
  std::vector<png_bytep> pointers;
  for (uint32_t y = 0; y < s.height; ++y) {
    for (uint32_t i = 0; i < s.width * static_cast<uint32_t>(channels); ++i) {
      const uint32_t v = s.samples[static_cast<size_t>(y) * s.width * channels + i];
      if (s.bitDepth == 16) {
        rows[y][2 * i] = static_cast<uint8_t>(v >> 8);
        rows[y][2 * i + 1] = static_cast<uint8_t>(v);
      } else if (s.bitDepth == 8) {
        rows[y][i] = static_cast<uint8_t>(v);
      } else {
        const uint32_t bit = i * static_cast<uint32_t>(s.bitDepth);
        // Packs from the high bits down: at depth 2, sample 5 starts at bit 10, so it goes into
        // byte 1 shifted left by 8 - 2 - 2 = 4. The value is not masked, so one too large for the
        // depth would spill into its neighbours.
        rows[y][bit / 8] |= static_cast<uint8_t>(v << (8 - s.bitDepth - bit % 8));
      }
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

void PutBe32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers the four type letters and the data; that
// is why these two are joined in body first.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBe32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Bytes of the filtered rows of a picture: a filter byte and the packed samples of each row, pass
// by pass when interlaced.
uint64_t RawPngBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced) {
  // A pass without columns or rows counts nothing, not even filter bytes, as PNG leaves such a
  // pass out of the stream.
  auto rows = [&](uint64_t w, uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8); };
  if (!interlaced) return rows(width, height);
  // First column, first row, column step and row step of each Adam7 pass. For width 5 the second
  // pass starts at column 4 and has (5 - 4 + 7) / 8 = 1 column; for width 4 it has none.
  static const uint64_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto& p : kPass) {
    const uint64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const uint64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(w, h);
  }
  return total;
}

// A zlib stream of n zero bytes without compressing all of them: the compressor is reset after
// every block of zeros, so each block after the header is the same bytes and is repeated.
Bytes ZeroZlibStream(uint64_t n) {
  constexpr size_t kBlock = 1 << 20;
  const Bytes zeros(kBlock, 0);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
  auto run = [&](size_t length, int flush) {
    // Each run is a single deflate call, so the buffer must take all its output; the 64 extra
    // bytes leave room for the flush marker on top of deflateBound.
    Bytes out(deflateBound(&z, length) + 64);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  // An empty first run puts the zlib header into stream by itself, so that the repeated block does
  // not contain it. The full flush ends on a byte boundary and forgets earlier data, which lets
  // blocks be joined as plain bytes.
  Bytes stream = run(0, Z_FULL_FLUSH);
  const Bytes block = run(kBlock, Z_FULL_FLUSH);
  // For n of 2.5 MiB the block is inserted twice and the tail compresses the remaining 524288
  // zeros. The tail also carries the final-block mark, so it is needed even when n is a multiple
  // of kBlock.
  for (uint64_t i = 0; i < n / kBlock; ++i) stream.insert(stream.end(), block.begin(), block.end());
  const Bytes tail = run(static_cast<size_t>(n % kBlock), Z_FINISH);
  deflateEnd(&z);
  // The last four bytes are deflate's own checksum. It covers one block and the tail, not the n
  // bytes the finished stream expands to, so it is cut off and computed anew.
  stream.insert(stream.end(), tail.begin(), tail.end() - 4);
  // Adler-32 of n zeros: the first sum stays 1, the second counts the bytes.
  PutBe32(stream, static_cast<uint32_t>((n % 65521) << 16 | 1));
  return stream;
}

}  // namespace

// The inflated data is zeros throughout, which also makes each row's filter byte 0, meaning no
// filter. File size therefore grows with the number of 1 MiB blocks, not with the pixels held in
// memory.
Bytes MakeZeroPng(uint32_t width, uint32_t height, int colorType, int bitDepth, bool interlaced) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  PutBe32(header, width);
  PutBe32(header, height);
  for (int v : {bitDepth, colorType, 0, 0, interlaced ? 1 : 0}) header.push_back(static_cast<uint8_t>(v));
  PutChunk(png, "IHDR", header);
  // Index 0 needs an entry to refer to, so palette pictures get a single black one.
  if (colorType == 3) PutChunk(png, "PLTE", Bytes{0, 0, 0});
  const uint64_t bitsPerPixel = static_cast<uint64_t>(Channels(colorType)) * static_cast<uint64_t>(bitDepth);
  PutChunk(png, "IDAT", ZeroZlibStream(RawPngBytes(width, height, bitsPerPixel, interlaced)));
  PutChunk(png, "IEND", Bytes{});
  return png;
}

// ---- JPEG ----

namespace {

// A JPEG of top-down 0x00RRGGBB pixels (or grey values); progressive with the given scans, or
// with libjpeg's own script when scans is null and progressive is set.
Bytes EncodeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey, bool progressive,
                 const std::vector<JpegScan>* scans) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The standard error manager prints a message and exits the process on a fatal error, so a scan
  // script that libjpeg rejects does not come back as an empty result.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (!grey) {
    // Sampling factors of 1 keep chroma at full resolution, so neighbouring pixels do not share
    // colour. This has to follow jpeg_set_defaults, which fills in comp_info.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&c);
  std::vector<jpeg_scan_info> script;
  if (scans != nullptr) {
    for (const JpegScan& s : *scans) {
      jpeg_scan_info info{};
      info.comps_in_scan = static_cast<int>(s.components.size());
      for (size_t i = 0; i < s.components.size(); ++i) info.component_index[i] = s.components[i];
      info.Ss = s.ss, info.Se = s.se, info.Ah = s.ah, info.Al = s.al;
      script.push_back(info);
    }
    // Replaces the script set by jpeg_simple_progression. libjpeg keeps only the pointer, so
    // script must live until compression has finished.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c, TRUE);
  // Sized for RGB; a grey row uses just the first width bytes.
  Bytes row(static_cast<size_t>(width) * 3);
  while (c.next_scanline < height) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = pixels[static_cast<size_t>(c.next_scanline) * width + x];
      if (grey) {
        row[x] = static_cast<uint8_t>(v);
      } else {
        row[3 * x] = static_cast<uint8_t>(v >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v);
      }
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // buffer and size are final only after jpeg_finish_compress. The memory comes from malloc inside
  // libjpeg and belongs to the caller, hence the copy and the free.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

Bytes MakeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey, bool progressive) {
  return EncodeJpeg(width, height, pixels, grey, progressive, nullptr);
}

Bytes MakeJpegWithScans(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey,
                        const std::vector<JpegScan>& scans) {
  return EncodeJpeg(width, height, pixels, grey, true, &scans);
}

// Works on its own copy of the file and returns it unchanged when no frame header is found.
Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const uint8_t m = jpeg[i + 1];
    // Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning). After the two marker bytes come two of length and one of precision, which
    // puts the height at i + 5 and the width at i + 7, high byte first.
    if (jpeg[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
    jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
    jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
    break;
  }
  return jpeg;
}

// ---- GIF ----

namespace {

// giflib compares the returned count with the one it asked for, so the full length reports
// success.
int WriteGif(GifFileType* gif, const GifByteType* data, int length) {
  Bytes* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

// Each frame needs width x height indices. giflib writes as it is called, so the calls follow the
// order of the file: version and screen first, then each frame's extension, descriptor and rows.
Bytes MakeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& palette,
              const std::vector<GifFrame>& frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGif, &error);
  if (gif == nullptr) return {};
  std::vector<GifColorType> colours;
  for (uint32_t c : palette) {
    colours.push_back(GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                   static_cast<GifByteType>(c)});
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // The graphics control extension used for transparency belongs to GIF89. The version must be
  // chosen before EGifPutScreenDesc, which writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
  for (const GifFrame& f : frames) {
    // The extension applies to the image that follows it, so it goes before the descriptor; a
    // negative index means no transparency and no extension.
    if (f.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.TransparentColor = f.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(f.width));
    auto put = [&](int y) {
      std::copy(f.indices.begin() + static_cast<ptrdiff_t>(y) * f.width,
                f.indices.begin() + static_cast<ptrdiff_t>(y + 1) * f.width, line.begin());
      EGifPutLine(gif, line.data(), f.width);
    };
    if (f.interlaced) {
      // giflib marks the frame as interlaced but writes rows in the order it gets them, so they
      // are reordered here. A height of 10 gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < f.height; y += step[pass]) put(y);
      }
    } else {
      for (int y = 0; y < f.height; ++y) put(y);
    }
  }
  EGifCloseFile(gif, &error);
  // giflib works with its own copy of the colour map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// ---- Reference PNG reader ----

namespace {

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 50, b = 60, c =
// 40 the estimate is 70, the distances are 20, 10 and 30, and b is chosen.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

// Gathers the chunks, inflates the image data in one go, then undoes the filter and converts row
// by row. Neither the signature nor the chunk CRCs are compared. out is filled as rows are
// decoded, so after a false result its contents must not be used.
bool ReferenceDecodePng(const Bytes& png, Bgra* out) {
  if (png.size() < 8) return false;
  uint32_t width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  Bytes idat, plte, trns;
  // A chunk takes 12 bytes besides its data: length, type and CRC. Chunks with other names are
  // stepped over.
  for (size_t p = 8; p + 12 <= png.size();) {
    const uint32_t length = Be32(&png[p]);
    if (p + 12 + length > png.size()) return false;
    const std::string name(reinterpret_cast<const char*>(&png[p + 4]), 4);
    const uint8_t* d = &png[p + 8];
    if (name == "IHDR") {
      width = Be32(d);
      height = Be32(d + 4);
      depth = d[8];
      type = d[9];
      interlace = d[12];
    } else if (name == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so it is joined before inflating.
      idat.insert(idat.end(), d, d + length);
    } else if (name == "PLTE") {
      plte.assign(d, d + length);
    } else if (name == "tRNS") {
      trns.assign(d, d + length);
    }
    p += 12 + length;
  }
  if (interlace != 0 || width == 0 || height == 0) return false;
  const int channels = Channels(type);
  const size_t bitsPerPixel = static_cast<size_t>(channels) * depth;
  const size_t rowBytes = (width * bitsPerPixel + 7) / 8;
  // Filters look back one whole pixel, or one byte when pixels are smaller than that: 3 for 8-bit
  // RGB, 1 for 1-bit grey.
  const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
  uLongf rawSize = static_cast<uLongf>((rowBytes + 1) * height);
  Bytes raw(rawSize);
  if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK) return false;
  Bytes prev(rowBytes, 0), cur(rowBytes);
  out->width = width;
  out->height = height;
  out->pixels.assign(4 * static_cast<size_t>(width) * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = &raw[y * (rowBytes + 1)];
    const int filter = line[0];
    for (size_t i = 0; i < rowBytes; ++i) {
      // Left, above and above-left bytes, already unfiltered; those outside the picture count as
      // 0, which is why prev starts as zeros.
      const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      int v = line[1 + i];
      switch (filter) {
        case 1: v += a; break;
        case 2: v += b; break;
        // Added as int, so the sum may pass 255 before it is halved: 200 and 100 give 150. The
        // final result wraps to 8 bits below, as PNG filters require.
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: break;
      }
      cur[i] = static_cast<uint8_t>(v);
    }
    auto sample = [&](uint32_t index) -> uint32_t {  // sample `index` of this row at full depth
      if (depth == 16) return (static_cast<uint32_t>(cur[2 * index]) << 8) | cur[2 * index + 1];
      if (depth == 8) return cur[index];
      const size_t bit = static_cast<size_t>(index) * depth;
      return (cur[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    };
    auto to8 = [&](uint32_t v) -> uint8_t {
      if (depth == 16) return static_cast<uint8_t>(v >> 8);
      // Stretches the range so that the largest value becomes 255: at depth 4, 7 gives 7 * 255 /
      // 15 = 119. At depth 8 the value stays as it is.
      return static_cast<uint8_t>(v * 255 / ((1u << depth) - 1));
    };
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* px = &out->pixels[4 * (static_cast<size_t>(y) * width + x)];
      uint32_t r, g, b, a = 255;
      if (type == 3) {
        const uint32_t i = sample(x);
        // An index past the palette makes the file unreadable: index 1 needs at least 6 bytes of
        // PLTE. A tRNS shorter than the palette is fine, and the remaining entries stay opaque.
        if (3 * i + 2 >= plte.size()) return false;
        r = plte[3 * i], g = plte[3 * i + 1], b = plte[3 * i + 2];
        if (i < trns.size()) a = trns[i];
      } else if (type == 0 || type == 4) {
        const uint32_t v = sample(x * channels);
        r = g = b = to8(v);
        if (type == 4) a = to8(sample(x * channels + 1));
        // The key is compared with the sample at full depth, before to8: 0x1234 and 0x1235 both
        // become 0x12, yet only one of them may match.
        if (type == 0 && trns.size() >= 2 && v == ((static_cast<uint32_t>(trns[0]) << 8) | trns[1])) a = 0;
      } else {
        const uint32_t rv = sample(x * channels), gv = sample(x * channels + 1), bv = sample(x * channels + 2);
        r = to8(rv), g = to8(gv), b = to8(bv);
        if (type == 6) a = to8(sample(x * channels + 3));
        if (type == 2 && trns.size() >= 6 && rv == ((static_cast<uint32_t>(trns[0]) << 8) | trns[1]) &&
            gv == ((static_cast<uint32_t>(trns[2]) << 8) | trns[3]) && bv == ((static_cast<uint32_t>(trns[4]) << 8) | trns[5])) {
          a = 0;
        }
      }
      px[0] = static_cast<uint8_t>(b), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(r);
      px[3] = static_cast<uint8_t>(a);
    }
    // This row becomes the row above for the next one; the old buffer is then overwritten
    // completely.
    std::swap(prev, cur);
  }
  return true;
}

bool ReadPpm(const Bytes& ppm, Bgra* out) {
  size_t p = 0;
  // Skips white space and # comments, then reads up to the next white space and leaves p on it.
  auto token = [&]() {
    while (p < ppm.size() && (std::isspace(ppm[p]) || ppm[p] == '#')) {
      if (ppm[p] == '#') {
        while (p < ppm.size() && ppm[p] != '\n') ++p;
      } else {
        ++p;
      }
    }
    std::string t;
    while (p < ppm.size() && !std::isspace(ppm[p])) t.push_back(static_cast<char>(ppm[p++]));
    return t;
  };
  if (token() != "P6") return false;
  const uint32_t w = static_cast<uint32_t>(std::stoul(token()));
  const uint32_t h = static_cast<uint32_t>(std::stoul(token()));
  if (token() != "255") return false;
  // Exactly one white space byte separates the maxval from the pixels. Skipping more could swallow
  // pixel bytes that happen to have a white space value.
  ++p;
  if (ppm.size() < p + 3 * static_cast<size_t>(w) * h) return false;
  out->width = w;
  out->height = h;
  out->pixels.resize(4 * static_cast<size_t>(w) * h);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    // PPM stores R, G, B, so the outer two are swapped; the format has no alpha, so pixels are
    // opaque.
    out->pixels[4 * i] = ppm[p + 3 * i + 2];
    out->pixels[4 * i + 1] = ppm[p + 3 * i + 1];
    out->pixels[4 * i + 2] = ppm[p + 3 * i];
    out->pixels[4 * i + 3] = 255;
  }
  return true;
}

// Returns 0 only for equal pictures, as far as the compared channels go; -1 keeps a size mismatch
// apart from any real difference.
int MaxDifference(const Bgra& a, const Bgra& b, bool withAlpha) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (!withAlpha && i % 4 == 3) continue;
    worst = std::max(worst, std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i])));
  }
  return worst;
}

// name must include the colon, as in "VmRSS:", because the number is read from whatever follows it
// in the line. The kernel's kB are units of 1024 bytes.
int64_t StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) != 0) continue;
    std::istringstream fields(line.substr(std::strlen(name)));
    int64_t kb = -1;
    fields >> kb;
    return kb < 0 ? -1 : kb * 1024;
  }
  return -1;
}

// fn runs in a copy of the process, so changes it makes to memory are lost and just its int result
// comes back, through the pipe.
ChildRun RunInChild(const std::function<int()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    // Peak resident set := the resident set now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusBytes("VmRSS:");
    ChildRun run;
    run.result = fn();
    run.peakGrowthBytes = StatusBytes("VmHWM:") - before;
    run.ran = before >= 0;
    // The struct crosses the pipe as raw bytes, so ChildRun must stay free of pointers and owning
    // members.
    const ssize_t written = write(fds[1], &run, sizeof run);
    // _exit skips exit handlers and the flushing of stdio buffers inherited from the parent, which
    // would otherwise run or be printed twice.
    _exit(written == static_cast<ssize_t>(sizeof run) ? 0 : 1);
  }
  // With the parent's write end closed, read returns 0 if the child dies before writing, instead
  // of waiting forever.
  close(fds[1]);
  ChildRun run;
  const ssize_t got = read(fds[0], &run, sizeof run);
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      got != static_cast<ssize_t>(sizeof run)) {
    return {};
  }
  return run;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string TestDataDir() { return SKNENG_TESTDATA_DIR; }

// extension includes the dot, as path::extension returns it. A directory that cannot be opened
// sets ec and gives an empty list.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == extension) names.push_back(e.path().filename().string());
  }
  // Directory order is unspecified, so sorting keeps the order of test cases the same from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
