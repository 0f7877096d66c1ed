// A sprite holding one decoded image, normalised after decoding to 24 bits per pixel with an
// alpha plane. Sprites are created and owned by the sprite caches only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Module.h"
#include "platform/WinTypes.h"

class CxImage;
class CxImageEx;
class ImagePixelBudget;

// Hue, saturation and lightness shifts, each meant for -1 .. 1; all zero means no change.
struct ColorAdjust {
  double hue = 0.0;
  double saturation = 0.0;
  double lightness = 0.0;

  void Clear();
  // 1 when any shift has a magnitude of at least 1e-5.
  BOOL IsNonZero() const;
};

// Shifts the colours of an image (its selection box when it has one, else every pixel; the
// palette entries of a palette image). 0 without pixel data, else 1.
BOOL AdjustHSL(CxImage* image, double hue, double saturation, double lightness);

class CxImageSprite : public CSprite {
 public:
  // The largest picture a sprite takes, refused from its header before it is decoded: what a
  // window could show. No window is wider or taller than kMaxSide, nor larger than a 3840 x 2160
  // screen, which kMaxPixels (4096 x 2048) just exceeds.
  static constexpr DWORD kMaxSide = 8192;
  static constexpr uint64_t kMaxPixels = 8388608;

  CxImageSprite();
  ~CxImageSprite() override;
  CxImageSprite(const CxImageSprite&) = delete;
  CxImageSprite& operator=(const CxImageSprite&) = delete;

  // -1 without an image.
  int GetWidth() override;
  int GetHeight() override;
  // 1 without an image or with a zero width or height.
  int IsEmpty() override;

  // Decodes a file (the given format first, then detection). fileName is kept as the name.
  // budget: what the decoded pictures are charged to (its limits of one picture should be the
  // ones above); null: the picture is only held to the limits above.
  BOOL Load(LPCWSTR fileName, DWORD format, const ColorAdjust& adjust, ImagePixelBudget* budget = nullptr);
  // Decodes from memory with the given format; name is kept as the sprite's name.
  BOOL Load(LPCWSTR name, const void* data, DWORD size, DWORD format, const ColorAdjust& adjust,
            ImagePixelBudget* budget = nullptr);
  // Decodes a module resource (format detection); a resource sprite has no name.
  BOOL LoadResource(HRSRC resource, HMODULE module, const ColorAdjust& adjust);
  BOOL LoadDefault(LPCWSTR fileName, DWORD format);
  BOOL LoadResourceDefault(HRSRC resource, HMODULE module);

  // 1 when the pixel at pt (y counted from the top) has alpha 0; 0 without an image.
  BOOL IsTransparentAt(POINT pt);
  // The box of the pixels that are not pure white (y from the top); 0 and an empty
  // rectangle without an image. Found once per picture: every picture frame sharing a mask asks.
  BOOL GetContentRect(RECT* rect);

  // The decoded image, or null.
  CxImageEx* GetImage() const { return image_.get(); }
  // The name the sprite was loaded under; null when it has none.
  LPCWSTR GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
  const ColorAdjust& GetColorAdjust() const { return adjust_; }

 private:
  void Reset(LPCWSTR name, const ColorAdjust& adjust);
  // False when the image is lost (no pixels, or its normalisation could not be allocated).
  bool AfterLoad();

  std::unique_ptr<CxImageEx> image_;
  std::u16string name_;  // empty: no name
  ColorAdjust adjust_;
  // GetContentRect's box of the loaded picture, once found.
  RECT contentRect_{};
  bool contentKnown_ = false;
};
