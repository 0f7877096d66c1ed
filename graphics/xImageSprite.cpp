#include "graphics/xImageSprite.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/xImageEx.h"
#include "platform/ImagePixelBudget.h"
#include "platform/WinString.h"

namespace {

// Runs decode with the image charging budget, or, without one, a budget of a single picture of
// the largest size a sprite takes. The image keeps no budget afterwards.
template <typename Decode>
bool DecodeWithin(CxImage& image, ImagePixelBudget* budget, Decode decode) {
  ImagePixelBudget single(CxImageSprite::kMaxPixels, CxImageSprite::kMaxPixels, CxImageSprite::kMaxSide);
  image.SetPixelBudget(budget != nullptr ? budget : &single);
  const bool ok = decode();
  image.SetPixelBudget(nullptr);
  return ok;
}

// trunc(v) as an int, saturating at the int range (NaN gives 0).
int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

BYTE WrapByte(long long v) { return static_cast<BYTE>(static_cast<unsigned long long>(v) & 0xFFu); }

struct HslShift {
  BYTE hueStep;
  double saturation;
  double lightness;
  bool forPalette;  // palette entries round negative products away from zero
};

bool IsMinusOne(double v) { return v > -1.001 && v < -0.999; }

long long RoundNegative(double product, bool forPalette) {
  return TruncToInt(forPalette ? product - 0.5 : product + 0.5);
}

ImageColor ShiftColor(ImageColor rgb, const HslShift& shift) {
  // The kit's record holds H in the red byte, S in the green byte and L in the blue byte.
  ImageColor hsl = CxImage::RgbToHsl(rgb);
  const long long s = hsl.green;
  const long long l = hsl.blue;
  hsl.red = WrapByte(static_cast<long long>(hsl.red) + shift.hueStep);

  long long sNew;
  if (shift.saturation >= 0) {
    sNew = s + TruncToInt((255 - s) * shift.saturation + 0.5);
  } else if (IsMinusOne(shift.saturation)) {
    sNew = 1;
  } else {
    sNew = s + RoundNegative(s * shift.saturation, shift.forPalette);
  }
  hsl.green = WrapByte(sNew);
  if (hsl.green == 0) hsl.green = 1;

  long long lNew;
  if (shift.lightness >= 0) {
    lNew = l + TruncToInt((255 - l) * shift.lightness + 0.5);
  } else if (IsMinusOne(shift.lightness)) {
    lNew = 0;
  } else {
    lNew = l + RoundNegative(l * shift.lightness, shift.forPalette);
  }
  hsl.blue = WrapByte(lNew);
  return CxImage::HslToRgb(hsl);
}

// Shifts every pixel of a 24-bit picture. The shift of a colour depends on nothing else, and
// pictures hold few colours (a raised palette picture at most 256): the last results are kept
// in a table indexed by a hash of the colour, so that most pixels are shifted once per colour.
void ShiftRows(CxImage* image, const HslShift& shift) {
  struct Shifted {
    uint32_t colour = 0xFFFFFFFFu;  // no 24-bit colour
    ImageColor result{};
  };
  constexpr int kTableBits = 10;
  std::array<Shifted, size_t{1} << kTableBits> table;
  const DWORD width = image->GetWidth();
  for (DWORD y = 0; y < image->GetHeight(); ++y) {
    BYTE* p = image->GetRow(y);
    for (DWORD x = 0; x < width; ++x, p += 3) {
      const uint32_t colour = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
      Shifted& slot = table[(colour * 2654435761u) >> (32 - kTableBits)];
      if (slot.colour != colour) {
        slot.colour = colour;
        slot.result = ShiftColor(ImageColor{p[0], p[1], p[2], 0}, shift);
      }
      p[0] = slot.result.blue;
      p[1] = slot.result.green;
      p[2] = slot.result.red;
    }
  }
}

}  // namespace

void ColorAdjust::Clear() {
  hue = 0.0;
  saturation = 0.0;
  lightness = 0.0;
}

BOOL ColorAdjust::IsNonZero() const {
  const double limit = static_cast<double>(1e-5f);
  return (std::fabs(hue) >= limit || std::fabs(saturation) >= limit || std::fabs(lightness) >= limit) ? 1 : 0;
}

BOOL AdjustHSL(CxImage* image, double hue, double saturation, double lightness) {
  if (!image || !image->HasPixels()) return 0;
  if (std::fabs(hue) < 1e-6 && std::fabs(saturation) < 1e-6 && std::fabs(lightness) < 1e-6) return 1;
  HslShift shift{WrapByte(TruncToInt(hue * 255 * 0.5 + 0.5)), saturation, lightness, false};

  if (image->GetPaletteSize() > 0) {
    shift.forPalette = true;
    for (DWORD i = 0; i < image->GetPaletteSize(); ++i) {
      ImageColor c = ShiftColor(image->GetPaletteColor(i), shift);
      c.extra = 0;
      image->SetPaletteColor(i, c);
    }
    return 1;
  }
  if (image->GetBpp() != 24) return 1;
  ShiftRows(image, shift);
  return 1;
}

CxImageSprite::CxImageSprite() = default;

CxImageSprite::~CxImageSprite() {
  image_.reset();
  name_.clear();
  adjust_.Clear();
}

int CxImageSprite::GetWidth() { return image_ ? static_cast<int>(image_->GetWidth()) : -1; }

int CxImageSprite::GetHeight() { return image_ ? static_cast<int>(image_->GetHeight()) : -1; }

int CxImageSprite::IsEmpty() { return (!image_ || image_->GetWidth() == 0 || image_->GetHeight() == 0) ? 1 : 0; }

void CxImageSprite::Reset(LPCWSTR name, const ColorAdjust& adjust) {
  image_ = std::make_unique<CxImageEx>();
  contentKnown_ = false;
  if (name) {
    name_ = name;
  } else {
    name_.clear();
  }
  adjust_ = adjust;
}

BOOL CxImageSprite::Load(LPCWSTR fileName, DWORD format, const ColorAdjust& adjust, ImagePixelBudget* budget) {
  Reset(fileName, adjust);
  if (WcsLen(fileName) == 0) return 0;
  CxImage& image = *image_;
  if (!DecodeWithin(image, budget, [&] { return image.LoadFile(fileName, format); })) return 0;
  return AfterLoad() ? 1 : 0;
}

BOOL CxImageSprite::Load(LPCWSTR name, const void* data, DWORD size, DWORD format, const ColorAdjust& adjust,
                         ImagePixelBudget* budget) {
  Reset(name, adjust);
  if (!data || size == 0) return 0;
  CxImage& image = *image_;
  if (!DecodeWithin(image, budget, [&] { return image.Decode(data, size, format); })) return 0;
  return AfterLoad() ? 1 : 0;
}

BOOL CxImageSprite::LoadResource(HRSRC resource, HMODULE module, const ColorAdjust& adjust) {
  Reset(nullptr, adjust);
  if (!resource || !module) return 0;
  CxImage& image = *image_;
  if (!DecodeWithin(image, nullptr, [&] { return image.LoadFromResource(module, resource, kImageFormatUnknown); })) {
    return 0;
  }
  return AfterLoad() ? 1 : 0;
}

BOOL CxImageSprite::LoadDefault(LPCWSTR fileName, DWORD format) { return Load(fileName, format, ColorAdjust{}); }

BOOL CxImageSprite::LoadResourceDefault(HRSRC resource, HMODULE module) {
  return LoadResource(resource, module, ColorAdjust{});
}

bool CxImageSprite::AfterLoad() {
  // Only frame 0 of an animated picture is kept: the image becomes a copy of it (the kit takes
  // the frame out of its list first) before anything is converted, so that the frames that are
  // dropped are never raised to 24 bits and given an alpha plane.
  if (image_ && image_->GetFrameCount() >= 2) {
    CxImage* first = image_->GetFrame(0);
    if (first == nullptr || !image_->Copy(*first)) image_->Destroy();
  }
  bool ok = image_ && image_->HasPixels();
  if (ok && image_->GetBpp() < 24) ok = image_->RaiseBpp(24);
  if (ok && !image_->HasAlpha()) ok = image_->CreateAlpha();
  if (!ok) {
    image_.reset();
    adjust_.Clear();
    return false;
  }
  if (adjust_.IsNonZero()) AdjustHSL(image_.get(), adjust_.hue, adjust_.saturation, adjust_.lightness);
  return true;
}

BOOL CxImageSprite::IsTransparentAt(POINT pt) {
  if (!image_ || !image_->HasPixels()) return 0;
  const LONG height = static_cast<LONG>(image_->GetHeight());
  LONG row = height - 1 - pt.y;
  if (row > height - 1) row = height - 1;
  if (row < 0) row = 0;
  return image_->GetPixelColor(pt.x, row, true).extra == 0 ? 1 : 0;
}

BOOL CxImageSprite::GetContentRect(RECT* rect) {
  if (!rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  if (!image_ || !image_->HasPixels()) return 0;
  if (contentKnown_) {
    *rect = contentRect_;
    return 1;
  }
  const LONG width = static_cast<LONG>(image_->GetWidth());
  const LONG height = static_cast<LONG>(image_->GetHeight());
  LONG left = width, top = height, right = -1, bottom = -1;
  const bool direct = image_->GetBpp() == 24;
  for (LONG y = 0; y < height; ++y) {
    const LONG stored = height - 1 - y;
    const BYTE* p = direct ? image_->GetRow(static_cast<DWORD>(stored)) : nullptr;
    for (LONG x = 0; x < width; ++x) {
      bool white;
      if (direct) {
        white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        p += 3;
      } else {
        const ImageColor c = image_->GetPixelColor(x, stored, false);
        white = c.blue == 255 && c.green == 255 && c.red == 255;
      }
      if (white) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      bottom = y;
    }
  }
  if (right < 0) {
    *rect = RECT{width - 1, height - 1, width, height};
  } else {
    *rect = RECT{left, top, right + 1, bottom + 1};
  }
  contentRect_ = *rect;
  contentKnown_ = true;
  return 1;
}
