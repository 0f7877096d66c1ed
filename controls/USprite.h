// The stroke keypad: seven keys in one row labelled with the five basic strokes and two
// wildcards ("一", "丨", "丿", "丶", "乛", "?", "*"), which the composition line shows after the
// typed text in stroke mode. The keypad measures itself, draws its picture over a copy of the
// window area it covers, and answers which key lies under a point.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"

class CMemDIBSprite;

// The keypad's font record.
struct UKeypadFont {
  std::u16string face = u"宋体";
  int size = 9;          // points; 0 is created as -12
  int weight = 400;      // compared, but the font is always created with weight 400
  COLORREF normalColor = 0;  // labels and borders
  COLORREF hotColor = 255;   // the hot key's label
  int hotKey = 7;            // 7: no hot key

  bool operator==(const UKeypadFont& other) const;
};

class CUSprite {
 public:
  static constexpr int kKeyCount = 7;
  static constexpr int kNoKey = 7;

  CUSprite();
  virtual ~CUSprite();
  CUSprite(const CUSprite&) = delete;
  CUSprite& operator=(const CUSprite&) = delete;

  // Drops the picture and the font; both records return to their defaults, the layout to zero.
  void Reset();
  // The wanted record's face becomes "宋体", its size the given size, its weight 400; the layout
  // is rebuilt when needed on the next draw or measure (so that making a keypad measures no
  // text).
  void SetFontSize(int size);
  // Rebuilds font, label sizes, key rectangles and size when the wanted record differs from
  // the current one or no picture exists.
  void UpdateLayout();
  // Draws the keypad over the area (x, y, x + width, y + height) of background and returns the
  // picture (owned by the keypad, valid until the next Render, UpdateLayout, Reset or the
  // destructor); null when the keypad is empty.
  CMemDIBSprite* Render(int y, CMemDIBSprite* background, int x);
  // The key (0 to 6) under a point relative to the keypad's top-left, or kNoKey.
  int HitTestKey(int x, int y) const;
  // The key's rectangle for keys 0 to 6; out untouched for any other key. Always 1.
  int GetKeyRect(int key, RECT* out) const;
  // Draws the outer border, the separators and the rounded corners into the picture.
  void DrawBorders();

  // The measures below first apply a font size set since the last measure.
  int GetWidth() const { return Measured().width_; }
  int GetHeight() const { return Measured().height_; }
  // The candidate-font setters write the wanted record's colours directly.
  UKeypadFont& GetWantedFont() { return wanted_; }
  const UKeypadFont& GetCurrentFont() const { return Measured().current_; }
  HFONT GetFont() const { return Measured().font_; }
  // The last rendered picture (null before the first Render and after a rebuild).
  CMemDIBSprite* GetCanvas() const { return Measured().canvas_.get(); }
  const SIZE& GetLabelSize(int key) const { return Measured().labelSizes_[key]; }

 private:
  // The keypad with a pending font size applied.
  const CUSprite& Measured() const;
  void ClearLayout();
  void DeleteFont();
  void MeasureLabels(HDC dc);

  UKeypadFont current_;
  UKeypadFont wanted_;
  HFONT font_ = nullptr;
  std::u16string labels_[kKeyCount];
  RECT keyRects_[kKeyCount] = {};
  SIZE labelSizes_[kKeyCount] = {};
  std::unique_ptr<CMemDIBSprite> canvas_;
  int width_ = 0;
  int height_ = 0;
  bool layoutPending_ = false;  // SetFontSize ran since the last UpdateLayout
};
