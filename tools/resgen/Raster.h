// A small vector painter for the built-in pictures: shapes are sampled 8 x 8 times per pixel
// and laid over a premultiplied float picture; glyphs come from the project's text layer as
// coverage masks (GlyphMask.h). The finished picture goes to a CMemDIBSprite canvas.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CMemDIBSprite;

namespace resgen {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  float a = 1.0f;  // opacity 0..1
};

constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) { return Color{r, g, b, a}; }

// An inside test in picture coordinates (pixel (x, y) covers [x, x + 1) x [y, y + 1)).
using Shape = std::function<bool(double x, double y)>;

Shape RoundRect(double left, double top, double right, double bottom, double radius);
Shape Circle(double cx, double cy, double radius);
Shape Ring(double cx, double cy, double outer, double inner);
// A stroke of the given width along the polyline (round joins and caps).
Shape Polyline(std::vector<std::pair<double, double>> points, double width);
Shape Polygon(std::vector<std::pair<double, double>> points);
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
Shape Clip(Shape a, double left, double top, double right, double bottom);
// The outline band of a rounded rectangle, width wide, inside its edge.
Shape RoundRectBorder(double left, double top, double right, double bottom, double radius, double width);

class Picture {
 public:
  Picture(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Lays the colour over every pixel in proportion to the shape's coverage.
  void Fill(const Shape& shape, Color color);
  // Lays the colour over pixel (x, y) with the given coverage 0..1.
  void Blend(int x, int y, Color color, float coverage);
  // Lays a coverage mask (width x height, 0..255, top row first) over the picture at (x, y).
  void BlendMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x, int y, Color color);
  // Copies the picture into part of another at (x, y).
  void PasteInto(Picture* target, int x, int y) const;
  // Straight-alpha 8-bit R, G, B, A of a pixel.
  void Get(int x, int y, uint8_t rgba[4]) const;
  // Writes the picture into a canvas of its size (rows bottom-up, B, G, R, A straight).
  bool ToCanvas(CMemDIBSprite* canvas) const;

 private:
  struct Px {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
  };
  int width_;
  int height_;
  std::vector<Px> px_;
};

}  // namespace resgen
