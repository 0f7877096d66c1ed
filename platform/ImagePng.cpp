// PNG through libpng. Palette and grey pictures of up to 8 bits without transparency keep their
// indices (2-bit ones as 8-bit); everything else becomes 24-bit B, G, R with an alpha plane when
// the file carries alpha or a transparency chunk. 16-bit samples are scaled to 8 bits.
//
// libpng reports errors by longjmp: the function that calls setjmp holds only plain values, and
// everything that needs releasing lives in PngJob, owned by the caller.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ImageDecoders.h"
#include "platform/xImage.h"

namespace {

struct PngJob {
  const BYTE* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  CxImage* image = nullptr;
  std::vector<png_bytep> rows;
  std::vector<BYTE> rgba;  // 4 bytes a pixel, top-down: one row, or every row when interlaced

  ~PngJob() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->pos) png_error(png, "truncated");
  std::memcpy(out, job->data + job->pos, length);
  job->pos += length;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Palette and grey pictures of 1, 2, 4 or 8 bits without transparency: indices into the image.
bool ReadIndexed(PngJob& job, png_uint_32 width, png_uint_32 height, int bitDepth, int colourType) {
  png_structp png = job.png;
  const DWORD bpp = bitDepth == 2 ? 8 : static_cast<DWORD>(bitDepth);
  if (bitDepth == 2) png_set_packing(png);
  if (job.image->Create(width, height, bpp, kImageFormatPng) == nullptr) return false;
  ImageColor* palette = job.image->MutablePalette();
  const DWORD entries = job.image->GetPaletteSize();
  int used = 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp plte = nullptr;
    if (png_get_PLTE(png, job.info, &plte, &used) == 0 || used <= 0 || static_cast<DWORD>(used) > entries) return false;
    for (DWORD i = 0; i < entries; ++i) {
      palette[i] = i < static_cast<DWORD>(used) ? ImageColor{plte[i].blue, plte[i].green, plte[i].red, 0}
                                                 : ImageColor{0, 0, 0, 0};
    }
  } else {
    const DWORD levels = 1u << bitDepth;
    for (DWORD i = 0; i < entries; ++i) {
      const BYTE v = static_cast<BYTE>(i < levels ? i * 255 / (levels - 1) : 0);
      palette[i] = ImageColor{v, v, v, 0};
    }
    used = static_cast<int>(levels);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, job.info);
  job.rows.resize(height);
  for (png_uint_32 r = 0; r < height; ++r) job.rows[r] = job.image->GetRow(height - 1 - r);
  png_read_image(png, job.rows.data());
  return AllIndicesBelow(*job.image, static_cast<DWORD>(used));
}

// Everything else: 8-bit B, G, R, A from libpng, split into the rows and the alpha plane.
bool ReadTrueColour(PngJob& job, png_uint_32 width, png_uint_32 height, int colourType, bool interlaced) {
  png_structp png = job.png;
  const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, job.info, PNG_INFO_tRNS) != 0;
  // The picture is made (or refused) from the header alone, before libpng sizes its rows.
  const uint64_t rgbaRows = interlaced ? height : 1;
  if (static_cast<uint64_t>(width) * 4 * rgbaRows > CxImage::kMaxPixelBytes) return false;
  if (job.image->Create(width, height, 24, kImageFormatPng) == nullptr) return false;
  if (hasAlpha && !job.image->CreateAlpha()) return false;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, job.info);
  if (png_get_rowbytes(png, job.info) != static_cast<size_t>(width) * 4) return false;
  job.rgba.assign(static_cast<size_t>(width) * 4 * rgbaRows, 0);
  BYTE* plane = job.image->GetAlpha();
  auto store = [&](const BYTE* in, png_uint_32 r) {
    const DWORD row = height - 1 - r;
    BYTE* out = job.image->GetRow(row);
    BYTE* a = hasAlpha ? plane + static_cast<size_t>(width) * row : nullptr;
    for (png_uint_32 x = 0; x < width; ++x) {
      out[3 * x] = in[4 * x];
      out[3 * x + 1] = in[4 * x + 1];
      out[3 * x + 2] = in[4 * x + 2];
      if (a) a[x] = in[4 * x + 3];
    }
  };
  if (interlaced) {
    job.rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r) job.rows[r] = job.rgba.data() + static_cast<size_t>(width) * 4 * r;
    png_read_image(png, job.rows.data());
    for (png_uint_32 r = 0; r < height; ++r) store(job.rows[r], r);
    return true;
  }
  (void)passes;  // 1: not interlaced
  for (png_uint_32 r = 0; r < height; ++r) {
    png_read_row(png, job.rgba.data(), nullptr);
    store(job.rgba.data(), r);
  }
  return true;
}

bool RunPng(PngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_read_fn(job.png, &job, ReadBytes);
  png_set_chunk_malloc_max(job.png, 8u << 20);
  png_read_info(job.png, job.info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  if (png_get_IHDR(job.png, job.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr) == 0) {
    return false;
  }
  const bool transparent = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
  const bool indexed = bitDepth <= 8 && !transparent &&
                       (colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY);
  if (indexed) return ReadIndexed(job, width, height, bitDepth, colourType);
  return ReadTrueColour(job, width, height, colourType, interlace != PNG_INTERLACE_NONE);
}

}  // namespace

bool DecodePngImage(CxImage& image, const BYTE* data, size_t size) {
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  PngJob job;
  job.data = data;
  job.size = size;
  job.image = &image;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (job.png == nullptr) return false;
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) return false;
  return RunPng(job);
}
