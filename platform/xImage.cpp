/*
 * Keeps a picture as rows of palette indices or 24-bit colours, with an optional separate alpha
 * plane, and loads, converts and samples it. File and resource bytes pass through Decode to
 * DecodeAs, which empties the object, lets one decoder fill it and empties it again on failure.
 * Size, depth, row length and palette are changed together with the pixel buffer, because the
 * pixel accessors compute addresses from them. The sampling methods limit positions and clamp
 * indices, so places outside the picture count as its edge pixels.
 */
#include "platform/xImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/ImageDecoders.h"
#include "platform/ImagePixelBudget.h"

namespace {

// Files larger than this are not read: no picture the kit accepts needs more.
constexpr uint64_t kMaxFileBytes = CxImage::kMaxPixelBytes * 2;

// Only depths 1, 4, 8 and 24 are stored. A request for 32 also becomes 24, so alpha has to go into
// the separate plane.
DWORD NormalisedBpp(DWORD bpp) {
  if (bpp <= 1) return 1;
  if (bpp <= 4) return 4;
  if (bpp <= 8) return 8;
  return 24;
}

inline BYTE ClampByte(float v) {
  // The negated test also sends NaN to 0, which a plain v <= 0 would let through to the cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<BYTE>(v + 0.5f);
}

// Keys' cubic convolution kernel with a = -0.5.
inline float CubicWeight(float d) {
  // The weight is 1 at distance 0 and 0 at 1 and 2, so a whole position returns the pixel itself.
  // Halfway between pixels the four weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up
  // to 1.
  d = std::fabs(d);
  if (d <= 1.0f) return (1.5f * d - 2.5f) * d * d + 1.0f;
  if (d < 2.0f) return ((-0.5f * d + 2.5f) * d - 4.0f) * d + 2.0f;
  return 0.0f;
}

// A position limited to a range that keeps the integer arithmetic below safe.
inline float LimitPosition(float v, DWORD extent) {
  // Must come before the clamp: comparisons with NaN are false, so the clamp would return it and
  // the later conversion to an integer would be undefined.
  if (!(v == v)) return 0.0f;  // NaN
  const float hi = static_cast<float>(extent) + 2.0f;
  // At either limit the widest kernel already lies wholly on one edge pixel, so moving a farther
  // position here does not change the result.
  return std::clamp(v, -3.0f, hi);
}

// The extent must be at least 1; for 0 the upper branch would give -1.
inline LONG ClampIndex(LONG v, DWORD extent) {
  if (v < 0) return 0;
  if (v >= static_cast<LONG>(extent)) return static_cast<LONG>(extent) - 1;
  return v;
}

// The whole of a regular file named by an engine path (found as plain files are: '\' or '/'
// separators, letter case resolved where the exact name does not exist).
bool ReadWholeFile(const WCHAR* fileName, std::vector<BYTE>* out) {
  if (fileName == nullptr || fileName[0] == 0) return false;
  PlatformFile file;
  uint64_t size = 0;
  if (!file.Open(fileName, FileAccess::Read) || !file.GetSize(&size)) return false;
  // Checked before the buffer is sized, so an oversized file causes no allocation. An empty file
  // counts as a failure.
  if (size == 0 || size > kMaxFileBytes) return false;
  out->resize(static_cast<size_t>(size));
  size_t done = 0;
  // A short read is a failure too, even if the call itself succeeded.
  return file.Read(out->data(), out->size(), &done) && done == out->size();
}

}  // namespace

// Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which round up to
// 4 words, or 16 bytes. The 64-bit parameters keep the product from wrapping for 32-bit widths.
uint64_t ImageRowBytes(uint64_t width, uint64_t bpp) { return ((width * bpp + 31) / 32) * 4; }

// The buffers come from malloc and calloc, so they must be released with free and not with delete.
void CxImage::FreeDeleter::operator()(BYTE* p) const { std::free(p); }

CxImage::CxImage(DWORD imageType) : type_(imageType) {}

CxImage::~CxImage() = default;

// Returns the picture to its empty state but leaves type_ and budget_ alone, so a later Create
// still charges the same budget.
void CxImage::Destroy() {
  pixels_.reset();
  alpha_.reset();
  palette_.clear();
  frames_.clear();
  width_ = height_ = bpp_ = rowBytes_ = 0;
  transIndex_ = -1;
  transColor_ = ImageColor{0, 0, 0, 0};
  alphaMax_ = 255;
  alphaPalette_ = false;
  enabled_ = true;
}

BYTE* CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imageType) {
  // The old content goes first, so a failed Create leaves an empty picture and not the previous
  // one.
  Destroy();
  if (width == 0 || height == 0) return nullptr;
  bpp = NormalisedBpp(bpp);
  const uint64_t rowBytes = ImageRowBytes(width, bpp);
  const uint64_t total = rowBytes * height;
  if (rowBytes == 0 || total > kMaxPixelBytes) return nullptr;
  // Charged after the size limit, so a picture refused for its size uses up no budget.
  if (budget_ != nullptr && !budget_->Charge(width, height)) return nullptr;
  // Zeroed memory makes a new picture start at index 0 or black, with clean row padding.
  BYTE* p = static_cast<BYTE*>(std::calloc(static_cast<size_t>(total), 1));
  if (p == nullptr) return nullptr;
  pixels_.reset(p);
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  rowBytes_ = static_cast<DWORD>(rowBytes);
  type_ = imageType;
  // Indexed pictures start with a grey ramp over the full range: with 16 entries the step is 17,
  // so index 5 is grey 85. The palette gets exactly one entry for each possible index, which lets
  // later lookups go unchecked.
  if (bpp <= 8) {
    const DWORD n = 1u << bpp;
    palette_.resize(n);
    for (DWORD i = 0; i < n; ++i) {
      const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
      palette_[i] = ImageColor{v, v, v, 0};
    }
  }
  return p;
}

bool CxImage::Copy(const CxImage& source) {
  if (&source == this) return true;
  // Destroy() frees our frames; copying one of them into us takes it out of the list first.
  for (auto& frame : frames_) {
    if (frame.get() != &source) continue;
    // Moving the frame out leaves a null slot, so the nested call finds no match and its Destroy
    // cannot free the source. keep holds the source until that copy is done.
    std::unique_ptr<CxImage> keep = std::move(frame);
    return Copy(*keep);
  }
  Destroy();
  type_ = source.type_;
  if (source.pixels_) {
    // Same size and depth give the same row length, so the pixels can be copied as one block. This
    // picture's own budget is charged, and the source's frames are not copied.
    if (Create(source.width_, source.height_, source.bpp_, source.type_) == nullptr) return false;
    std::memcpy(pixels_.get(), source.pixels_.get(), static_cast<size_t>(source.GetPixelBytes()));
    palette_ = source.palette_;
    if (source.alpha_) {
      // A picture whose alpha could not be allocated is dropped whole, so the caller does not
      // receive it as opaque.
      if (!CreateAlpha()) {
        Destroy();
        return false;
      }
      std::memcpy(alpha_.get(), source.alpha_.get(), static_cast<size_t>(width_) * height_);
    }
  }
  // These follow Create because Create resets them through Destroy.
  transIndex_ = source.transIndex_;
  transColor_ = source.transColor_;
  alphaMax_ = source.alphaMax_;
  alphaPalette_ = source.alphaPalette_;
  enabled_ = source.enabled_;
  return true;
}

bool CxImage::RaiseBpp(DWORD bpp) {
  // 24 is the only target accepted. The alpha plane needs no conversion, as it holds one byte per
  // pixel at every depth.
  if (bpp != 24 || !pixels_) return false;
  if (bpp_ >= 24) return true;
  const uint64_t rowBytes = ImageRowBytes(width_, 24);
  const uint64_t total = rowBytes * height_;
  if (total > kMaxPixelBytes) return false;
  // The rows are built in a separate buffer, so a failure up to here leaves the picture unchanged.
  // It need not be zeroed, since each row's pixels and padding are both written below.
  Buffer raised(static_cast<BYTE*>(std::malloc(static_cast<size_t>(total))));
  if (!raised) return false;
  const ImageColor* palette = palette_.data();  // 2^bpp entries: every index is inside
  for (DWORD y = 0; y < height_; ++y) {
    BYTE* out = raised.get() + rowBytes * y;
    const BYTE* in = pixels_.get() + static_cast<size_t>(rowBytes_) * y;
    BYTE* o = out;
    auto put = [&o, palette](unsigned index) {
      const ImageColor c = palette[index];
      o[0] = c.blue, o[1] = c.green, o[2] = c.red;
      o += 3;
    };
    if (bpp_ == 8) {
      for (DWORD x = 0; x < width_; ++x) put(in[x]);
    } else if (bpp_ == 4) {
      // The high half of a byte is the left pixel. Pixels go in pairs, and an odd width takes its
      // last one from a high half: width 5 ends with the upper bits of in[2].
      for (DWORD x = 0; x + 1 < width_; x += 2) put(in[x >> 1] >> 4), put(in[x >> 1] & 0x0F);
      if (width_ & 1) put(in[width_ >> 1] >> 4);
    } else {
      // The leftmost pixel is the top bit: x = 10 reads byte 1, bit 5.
      for (DWORD x = 0; x < width_; ++x) put((in[x >> 3] >> (7 - (x & 7))) & 1);
    }
    std::memset(out + 3 * static_cast<size_t>(width_), 0, static_cast<size_t>(rowBytes - 3 * static_cast<uint64_t>(width_)));
  }
  // Has to run before the palette is cleared, since the transparent index gets its colour from
  // there.
  if (transIndex_ >= 0) {
    const ImageColor t = GetPaletteColor(static_cast<DWORD>(transIndex_));
    transColor_ = ImageColor{t.blue, t.green, t.red, 0};
  }
  pixels_ = std::move(raised);
  bpp_ = 24;
  rowBytes_ = static_cast<DWORD>(rowBytes);
  palette_.clear();
  alphaPalette_ = false;
  return true;
}

BYTE* CxImage::GetRow(DWORD row) const {
  if (!pixels_ || row >= height_) return nullptr;
  // Points into the live buffer, so it is invalid once Destroy, Create, Copy or RaiseBpp replaces
  // the pixels.
  return pixels_.get() + static_cast<size_t>(rowBytes_) * row;
}

// ---- Palette ----

void CxImage::SetPalette(const ImageColor* entries, DWORD count) {
  if (entries == nullptr || palette_.empty()) return;
  // Surplus entries are ignored and missing ones keep their colour. The palette's size stays as it
  // is, because pixel lookups depend on it.
  const DWORD n = std::min<DWORD>(count, GetPaletteSize());
  std::copy(entries, entries + n, palette_.begin());
}

ImageColor CxImage::GetPaletteColor(DWORD index) const {
  if (index >= palette_.size()) return ImageColor{0, 0, 0, 0};
  return palette_[index];
}

bool CxImage::SetPaletteColor(DWORD index, ImageColor colour) {
  if (index >= palette_.size()) return false;
  palette_[index] = colour;
  return true;
}

BYTE CxImage::GetNearestIndex(ImageColor colour) const {
  long best = -1;
  BYTE bestIndex = 0;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const long db = static_cast<long>(palette_[i].blue) - colour.blue;
    const long dg = static_cast<long>(palette_[i].green) - colour.green;
    const long dr = static_cast<long>(palette_[i].red) - colour.red;
    // The squared distance orders colours as the distance itself would, without a root. On a tie
    // the lower index wins, and an empty palette gives 0.
    const long d = db * db + dg * dg + dr * dr;
    if (best < 0 || d < best) {
      best = d;
      bestIndex = static_cast<BYTE>(i);
      if (d == 0) break;
    }
  }
  return bestIndex;
}

BYTE CxImage::GetPixelIndex(LONG x, LONG y) const {
  if (!pixels_ || bpp_ > 8 || x < 0 || y < 0 || x >= static_cast<LONG>(width_) ||
      y >= static_cast<LONG>(height_)) {
    // Also the answer for a 24-bit picture, so callers cannot tell it from a real index 0.
    return 0;
  }
  return IndexInRow(pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(y), bpp_, x);
}

void CxImage::SetPixelIndex(LONG x, LONG y, BYTE index) {
  if (!pixels_ || bpp_ > 8 || x < 0 || y < 0 || x >= static_cast<LONG>(width_) ||
      y >= static_cast<LONG>(height_)) {
    return;
  }
  BYTE* row = pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(y);
  switch (bpp_) {
    case 8:
      row[x] = index;
      break;
    case 4: {
      // Even columns use the high half: x = 3 changes the low half of byte 1. The mask keeps the
      // neighbouring pixel that shares the byte.
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
      break;
    }
    default: {
      const int shift = 7 - (x & 7);
      row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
      break;
    }
  }
}

// ---- Pixel colours ----

ImageColor CxImage::GetPixelColor(LONG x, LONG y, bool withAlpha) const {
  if (!pixels_ || x < 0 || y < 0 || x >= static_cast<LONG>(width_) || y >= static_cast<LONG>(height_)) {
    return ImageColor{0, 0, 0, 0};
  }
  ImageColor c = StoredColor(x, y);
  // Without an alpha plane a pixel inside the picture counts as opaque.
  if (withAlpha) c.extra = alpha_ ? GetAlphaAt(x, y) : 255;
  return c;
}

void CxImage::SetPixelColor(LONG x, LONG y, ImageColor colour, bool setAlpha) {
  if (!pixels_ || x < 0 || y < 0 || x >= static_cast<LONG>(width_) || y >= static_cast<LONG>(height_)) return;
  if (bpp_ <= 8) {
    // The palette is not extended, so reading the pixel back can give another colour than the one
    // set. Each call searches the palette.
    SetPixelIndex(x, y, GetNearestIndex(colour));
  } else {
    BYTE* p = pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(y) + 3 * static_cast<size_t>(x);
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
  }
  // Alpha is dropped silently when there is no plane; CreateAlpha has to come first.
  if (setAlpha && alpha_) alpha_.get()[static_cast<size_t>(width_) * static_cast<DWORD>(y) + static_cast<DWORD>(x)] = colour.extra;
}

ImageColor CxImage::GetInterpolatedColor(float x, float y, int method) const {
  if (!pixels_) return ImageColor{0, 0, 0, 0};
  x = LimitPosition(x, width_);
  y = LimitPosition(y, height_);
  // Floor and not truncation: -0.25 becomes column -1 with a fraction of 0.75, whereas truncation
  // would give column 0 and a negative fraction.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const LONG ix = static_cast<LONG>(fx);
  const LONG iy = static_cast<LONG>(fy);
  const float tx = x - fx;
  const float ty = y - fy;
  // The clamped columns and rows of the kernel, fetched once.
  const int taps = method == kInterpolationBicubic ? 4 : 2;
  // The cubic kernel reads one pixel before the position and two after it; every other method is
  // treated as bilinear and reads the pixel and the next one.
  const LONG first = method == kInterpolationBicubic ? -1 : 0;
  LONG cols[4];
  const BYTE* rows[4];
  for (int k = 0; k < taps; ++k) {
    cols[k] = ClampIndex(ix + first + k, width_);
    rows[k] = pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(ClampIndex(iy + first + k, height_));
  }
  const bool palette = bpp_ <= 8;
  float sum[4] = {0, 0, 0, 0};
  auto add = [&](int i, int j, float w) {
    ImageColor c;
    if (palette) {
      // Colours are blended, not indices, because neighbouring indices need not have similar
      // colours. The fourth channel is the palette's extra byte; the alpha plane is not read here.
      c = palette_[IndexInRow(rows[j], bpp_, cols[i])];
    } else {
      const BYTE* p = rows[j] + 3 * static_cast<size_t>(cols[i]);
      c = ImageColor{p[0], p[1], p[2], 0};
    }
    sum[0] += w * c.blue;
    sum[1] += w * c.green;
    sum[2] += w * c.red;
    sum[3] += w * c.extra;
  };
  if (method == kInterpolationBicubic) {
    float wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
      // Tap k lies k - 1 columns from the whole position, so a fraction of 0.25 gives distances of
      // 1.25, 0.25, -0.75 and -1.75.
      wx[k] = CubicWeight(tx - static_cast<float>(k - 1));
      wy[k] = CubicWeight(ty - static_cast<float>(k - 1));
    }
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) add(i, j, wx[i] * wy[j]);
    }
  } else {
    // The four weights add up to 1: fractions of 0.25 and 0.5 give 0.375, 0.125, 0.375 and 0.125.
    add(0, 0, (1 - tx) * (1 - ty));
    add(1, 0, tx * (1 - ty));
    add(0, 1, (1 - tx) * ty);
    add(1, 1, tx * ty);
  }
  // The negative cubic weights can push a sum below 0 or above 255 at sharp edges, so each channel
  // is clamped.
  return ImageColor{ClampByte(sum[0]), ClampByte(sum[1]), ClampByte(sum[2]), ClampByte(sum[3])};
}

// Adds up the colours under a rectangle, each weighted by the area it covers, and leaves the
// division by the total to the caller. The colour function receives a row and a column already
// inside the picture.
template <typename Colour>
CxImage::AreaSum CxImage::SumArea(double x0, double x1, double y0, double y1, Colour colour) const {
  AreaSum area;
  auto add = [&area](ImageColor c, double wgt) {
    area.sum[0] += wgt * c.blue;
    area.sum[1] += wgt * c.green;
    area.sum[2] += wgt * c.red;
    area.sum[3] += wgt * c.extra;
    area.total += wgt;
  };
  // The length of [i, i + 1) inside [lo, hi). From 1.25 to 3.5, columns 1, 2 and 3 get 0.75, 1 and
  // 0.5, together the width of 2.25.
  auto coverage = [](LONG i, double lo, double hi) { return std::min<double>(i + 1, hi) - std::max<double>(i, lo); };
  // Only the first and the last column can be covered in part: every column between lies
  // inside, with a coverage of exactly 1, so its weight is the row's own.
  const LONG first = static_cast<LONG>(std::floor(x0));
  // Taking one off the ceiling leaves out a column that starts exactly at x1: an end of 3 makes
  // column 2 the last.
  const LONG last = static_cast<LONG>(std::ceil(x1)) - 1;
  const double firstCover = coverage(first, x0, x1);
  const double lastCover = coverage(last, x0, x1);
  const LONG lastColumn = static_cast<LONG>(width_) - 1;
  // The columns between, in the parts left of, inside and right of the picture.
  const LONG middleEnd = std::max(last, first + 1);
  // For a picture 4 wide with first = -3 and last = 6, columns -2 and -1 are left, 0 to 3 inside,
  // and 4 and 5 right. The lower bound on middleEnd keeps the clamp ranges valid when only one
  // column is covered.
  const LONG leftEnd = std::clamp<LONG>(0, first + 1, middleEnd);
  const LONG insideEnd = std::clamp<LONG>(lastColumn + 1, leftEnd, middleEnd);
  for (LONG py = static_cast<LONG>(std::floor(y0)); py < y1; ++py) {
    const double wy = coverage(py, y0, y1);
    if (wy <= 0) continue;
    const BYTE* row = pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(ClampIndex(py, height_));
    if (firstCover > 0) add(colour(row, ClampIndex(first, width_)), firstCover * wy);
    // A lone column was added in full above; going on would count it a second time as the last
    // one.
    if (last == first) continue;
    if (first + 1 < leftEnd) {
      const ImageColor edge = colour(row, 0);
      for (LONG px = first + 1; px < leftEnd; ++px) add(edge, wy);
    }
    for (LONG px = leftEnd; px < insideEnd; ++px) add(colour(row, px), wy);
    if (insideEnd < last) {
      const ImageColor edge = colour(row, lastColumn);
      for (LONG px = insideEnd; px < last; ++px) add(edge, wy);
    }
    if (lastCover > 0) add(colour(row, ClampIndex(last, width_)), lastCover * wy);
  }
  return area;
}

ImageColor CxImage::GetAreaColor(float x, float y, float w, float h, int method) const {
  if (!pixels_) return ImageColor{0, 0, 0, 0};
  // An area of at most one pixel each way has nothing to average. The negated tests send NaN sizes
  // here as well.
  if (!(w > 1.0f) && !(h > 1.0f)) return GetInterpolatedColor(x, y, method);
  // The centre is kept near the picture and the area within twice the picture's size, so that
  // the loops stay bounded; pixels past the edges count as the edge pixels.
  const double cx = LimitPosition(x, width_);
  const double cy = LimitPosition(y, height_);
  const double halfW = std::min<double>(std::max(w, 0.0f), 2.0 * width_ + 2) / 2.0;
  const double halfH = std::min<double>(std::max(h, 0.0f), 2.0 * height_ + 2) / 2.0;
  // Pixel i covers [i, i + 1) in these shifted coordinates.
  const double x0 = cx + 0.5 - halfW, x1 = cx + 0.5 + halfW;
  // The half added puts a pixel's centre at its whole coordinate: position 2 with size 3 covers 1
  // to 4, which is pixels 1, 2 and 3.
  const double y0 = cy + 0.5 - halfH, y1 = cy + 0.5 + halfH;
  // One size can be above 1 while the other is 0 or negative, which leaves an empty area and
  // nothing to divide by.
  if (!(x1 > x0) || !(y1 > y0)) return GetInterpolatedColor(x, y, method);
  AreaSum area;
  // The pixel format is chosen once here, so the 24-bit loop carries no test for it.
  if (bpp_ == 24) {
    area = SumArea(x0, x1, y0, y1, [](const BYTE* row, LONG px) {
      const BYTE* p = row + 3 * static_cast<size_t>(px);
      return ImageColor{p[0], p[1], p[2], 0};
    });
  } else {
    area = SumArea(x0, x1, y0, y1, [this](const BYTE* row, LONG px) { return palette_[IndexInRow(row, bpp_, px)]; });
  }
  if (area.total <= 0) return GetInterpolatedColor(x, y, method);
  const double* sum = area.sum;
  const double total = area.total;
  return ImageColor{ClampByte(static_cast<float>(sum[0] / total)), ClampByte(static_cast<float>(sum[1] / total)),
                    ClampByte(static_cast<float>(sum[2] / total)), ClampByte(static_cast<float>(sum[3] / total))};
}

// ---- Alpha ----

bool CxImage::CreateAlpha() {
  if (!pixels_) return false;
  // An existing plane keeps its values; only a new one starts fully opaque. Its rows have no
  // padding, unlike the pixel rows.
  if (alpha_) return true;
  const size_t n = static_cast<size_t>(width_) * height_;
  BYTE* p = static_cast<BYTE*>(std::malloc(n));
  if (p == nullptr) return false;
  std::memset(p, 255, n);
  alpha_.reset(p);
  return true;
}

void CxImage::DeleteAlpha() { alpha_.reset(); }

BYTE CxImage::GetAlphaAt(LONG x, LONG y) const {
  if (!alpha_) return 255;
  // Outside the picture is transparent, but only when a plane exists; without one even outside
  // positions give 255.
  if (x < 0 || y < 0 || x >= static_cast<LONG>(width_) || y >= static_cast<LONG>(height_)) return 0;
  return alpha_.get()[static_cast<size_t>(width_) * static_cast<DWORD>(y) + static_cast<DWORD>(x)];
}

// ---- Frames ----

CxImage* CxImage::GetFrame(int index) const {
  if (index < 0 || index >= static_cast<int>(frames_.size())) return nullptr;
  // The frame stays owned by this picture, so the pointer must not be freed and does not outlive
  // the frame list.
  return frames_[static_cast<size_t>(index)].get();
}

void CxImage::AddFrame(std::unique_ptr<CxImage> frame) {
  if (frame) frames_.push_back(std::move(frame));
}

// ---- Colour space ----

ImageColor CxImage::RgbToHsl(ImageColor rgb) {
  constexpr int kMax = 255;
  const int r = rgb.red, g = rgb.green, b = rgb.blue;
  const int cMax = std::max({r, g, b});
  const int cMin = std::min({r, g, b});
  const int l = ((cMax + cMin) * kMax + kMax) / (2 * kMax);
  int h, s;
  if (cMax == cMin) {
    s = 0;
    // Grey has no hue, so a fixed 170 is stored; HslToRgb ignores it because the saturation is 0.
    h = kMax * 2 / 3;
  } else {
    const int span = cMax - cMin;
    if (l <= kMax / 2) {
      // Half the divisor is added so that the division rounds. Neither divisor can be 0, since the
      // largest and smallest channels differ in this branch.
      s = (span * kMax + (cMax + cMin) / 2) / (cMax + cMin);
    } else {
      s = (span * kMax + (2 * kMax - cMax - cMin) / 2) / (2 * kMax - cMax - cMin);
    }
    const int rd = ((cMax - r) * (kMax / 6) + span / 2) / span;
    const int gd = ((cMax - g) * (kMax / 6) + span / 2) / span;
    const int bd = ((cMax - b) * (kMax / 6) + span / 2) / span;
    if (r == cMax) {
      h = bd - gd;
    } else if (g == cMax) {
      h = kMax / 3 + rd - bd;
    } else {
      h = 2 * kMax / 3 + gd - rd;
    }
    // Hues between magenta and red come out negative and wrap round: (255, 0, 128) gives 21 - 42 =
    // -21, stored as 234.
    if (h < 0) h += kMax;
    if (h > kMax) h -= kMax;
  }
  // Lightness travels in the blue field, saturation in green and hue in red; HslToRgb expects the
  // same placement.
  return ImageColor{static_cast<BYTE>(l), static_cast<BYTE>(s), static_cast<BYTE>(h), rgb.extra};
}

namespace {

float HueToChannel(float p, float q, float hueDegrees) {
  // Callers shift a hue by at most 120 degrees either way, so a single turn brings it back into
  // range.
  if (hueDegrees < 0) hueDegrees += 360.0f;
  if (hueDegrees >= 360.0f) hueDegrees -= 360.0f;
  if (hueDegrees < 60.0f) return p + (q - p) * hueDegrees / 60.0f;
  if (hueDegrees < 180.0f) return q;
  if (hueDegrees < 240.0f) return p + (q - p) * (240.0f - hueDegrees) / 60.0f;
  return p;
}

}  // namespace

ImageColor CxImage::HslToRgb(ImageColor hsl) {
  const float h = hsl.red * 360.0f / 255.0f;
  const float s = hsl.green / 255.0f;
  const float l = hsl.blue / 255.0f;
  if (hsl.green == 0) {
    const BYTE v = ClampByte(l * 255.0f);
    return ImageColor{v, v, v, hsl.extra};
  }
  // q is the highest channel level and p the lowest, with the lightness halfway between. Byte
  // rounding makes the round trip inexact: (0, 255, 0) is stored as lightness 128 and returns as
  // (1, 255, 1).
  const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float p = 2.0f * l - q;
  return ImageColor{ClampByte(HueToChannel(p, q, h - 120.0f) * 255.0f), ClampByte(HueToChannel(p, q, h) * 255.0f),
                    ClampByte(HueToChannel(p, q, h + 120.0f) * 255.0f), hsl.extra};
}

// ---- Decoding ----

bool CxImage::DecodeAs(const BYTE* data, size_t size, DWORD format) {
  // Each attempt starts empty, so nothing a previous decoder left behind can mix into this one.
  Destroy();
  bool ok = false;
  switch (format) {
    case kImageFormatBmp:
      ok = DecodeBmpImage(*this, data, size);
      break;
    case kImageFormatGif:
      ok = DecodeGifImage(*this, data, size);
      break;
    case kImageFormatJpeg:
      ok = DecodeJpegImage(*this, data, size);
      break;
    case kImageFormatPng:
      ok = DecodePngImage(*this, data, size);
      break;
    case kImageFormatIco:
      ok = DecodeIcoImage(*this, data, size);
      break;
    default:
      break;
  }
  // A decoder that reports success without producing pixels is treated as failed.
  if (!ok || !pixels_) {
    Destroy();
    return false;
  }
  // Set last, because Create stores whatever type the decoder passed to it.
  type_ = format;
  return true;
}

bool CxImage::Decode(const void* data, size_t size, DWORD format) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (bytes == nullptr || size == 0) {
    Destroy();
    return false;
  }
  if (format != kImageFormatUnknown) return DecodeAs(bytes, size, format);
  // The first decoder to accept the data wins, and its format becomes the type, so the order
  // matters for data that more than one would take.
  for (DWORD f : {kImageFormatPng, kImageFormatBmp, kImageFormatJpeg, kImageFormatIco, kImageFormatGif}) {
    if (DecodeAs(bytes, size, f)) return true;
  }
  return false;
}

bool CxImage::LoadFile(const WCHAR* fileName, DWORD format) {
  std::vector<BYTE> data;
  if (!ReadWholeFile(fileName, &data)) {
    Destroy();
    return false;
  }
  if (Decode(data.data(), data.size(), format)) return true;
  // A file whose content does not match the expected format gets a second chance with every
  // decoder. LoadFromResource has no such retry.
  return format != kImageFormatUnknown && Decode(data.data(), data.size(), kImageFormatUnknown);
}

bool CxImage::LoadFromResource(HMODULE module, HRSRC resource, DWORD format) {
  const void* data = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  if (data == nullptr || size == 0) {
    // A failed load also discards the picture held before, as in the other loaders.
    Destroy();
    return false;
  }
  return Decode(data, size, format);
}
