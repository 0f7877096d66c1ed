/*
 * Rasterises shapes given as inside tests. A Shape answers whether a point lies in it, so Union,
 * Minus and Clip combine shapes by combining answers; Picture::Fill samples the result in each
 * pixel and passes the share of hits to Blend. Pixels are kept as floats with colour multiplied by
 * alpha, and Get turns them back into straight 8-bit values. ToCanvas uses Get to fill a library
 * canvas.
 */
#include "tools/resgen/Raster.h"

#include <algorithm>
#include <cmath>

#include "graphics/MemDIBSprite.h"

namespace resgen {
namespace {

// Samples per pixel side: 64 per pixel, so coverage moves in steps of 1/64.
constexpr int kSamples = 8;

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // Position of the nearest point along the segment, clamped to its ends below. A segment of zero
  // length uses t = 0, which avoids dividing by zero and measures to the point itself.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px;
  const double qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Shape RoundRect(double left, double top, double right, double bottom, double radius) {
  return [=](double x, double y) {
    // Right and bottom edges are excluded, so two rectangles that share an edge do not both claim
    // it.
    if (x < left || x >= right || y < top || y >= bottom) return false;
    // Finds the nearest point of the rectangle without its corner zones; away from the corners the
    // distance stays within the radius. The radius must not exceed half the width or height, or
    // the clamp bounds would cross.
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
  };
}

Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape Ring(double cx, double cy, double outer, double inner) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d > inner * inner;
  };
}

Shape Polyline(std::vector<std::pair<double, double>> points, double width) {
  return [points = std::move(points), width](double x, double y) {
    // Measuring to segments rounds the ends and joints. Fewer than two points draw nothing.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      if (SegmentDistance(x, y, points[i].first, points[i].second, points[i + 1].first, points[i + 1].second) <=
          width / 2) {
        return true;
      }
    }
    return false;
  };
}

Shape Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool inside = false;
    // Even-odd rule: each edge crossed to the right of the point flips the answer. Starting j at
    // the last point closes the outline.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto& a = points[i];
      const auto& b = points[j];
      // An edge counts when its ends lie on different sides of y, which also keeps the divisor
      // below from being zero.
      if ((a.second > y) != (b.second > y) &&
          x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first) {
        inside = !inside;
      }
    }
    return inside;
  };
}

Shape Union(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); };
}

Shape Clip(Shape a, double left, double top, double right, double bottom) {
  return [=, a = std::move(a)](double x, double y) {
    return x >= left && x < right && y >= top && y < bottom && a(x, y);
  };
}

Shape RoundRectBorder(double left, double top, double right, double bottom, double radius, double width) {
  // The inner radius stops at 0 when the border is wider than the corner radius.
  return Minus(RoundRect(left, top, right, bottom, radius),
               RoundRect(left + width, top + width, right - width, bottom - width, std::max(0.0, radius - width)));
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void Picture::Blend(int x, int y, Color color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  // Source-over with premultiplied colour. White at half coverage on an empty pixel stores 0.5 in
  // all four channels; Get divides by alpha and returns 255, 255, 255, 128.
  const float a = std::min(1.0f, coverage) * color.a;
  Px& p = px_[static_cast<size_t>(y) * width_ + x];
  p.r = color.r / 255.0f * a + p.r * (1 - a);
  p.g = color.g / 255.0f * a + p.g * (1 - a);
  p.b = color.b / 255.0f * a + p.b * (1 - a);
  p.a = a + p.a * (1 - a);
}

void Picture::Fill(const Shape& shape, Color color) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of the 8 x 8 cells, the first at 1/16 of a pixel.
          if (shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
        }
      }
      Blend(x, y, color, static_cast<float>(hits) / (kSamples * kSamples));
    }
  }
}

void Picture::BlendMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x, int y,
                        Color color) {
  for (int my = 0; my < maskHeight; ++my) {
    for (int mx = 0; mx < maskWidth; ++mx) {
      const uint8_t m = mask[static_cast<size_t>(my) * maskWidth + mx];
      if (m) Blend(x + mx, y + my, color, m / 255.0f);
    }
  }
}

void Picture::PasteInto(Picture* target, int x, int y) const {
  for (int sy = 0; sy < height_; ++sy) {
    for (int sx = 0; sx < width_; ++sx) {
      const int tx = x + sx;
      const int ty = y + sy;
      if (tx < 0 || ty < 0 || tx >= target->width_ || ty >= target->height_) continue;
      // Replaces the target pixel instead of blending, transparent pixels included.
      target->px_[static_cast<size_t>(ty) * target->width_ + tx] = px_[static_cast<size_t>(sy) * width_ + sx];
    }
  }
}

// The coordinates are not checked and must lie inside the picture.
void Picture::Get(int x, int y, uint8_t rgba[4]) const {
  const Px& p = px_[static_cast<size_t>(y) * width_ + x];
  if (p.a <= 0.0f) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return;
  }
  rgba[0] = ToByte(p.r / p.a);
  rgba[1] = ToByte(p.g / p.a);
  rgba[2] = ToByte(p.b / p.a);
  rgba[3] = ToByte(p.a);
  // A faint alpha can round to 0; clearing the colour gives fully transparent pixels one form, all
  // zeros.
  if (rgba[3] == 0) rgba[0] = rgba[1] = rgba[2] = 0;
}

bool Picture::ToCanvas(CMemDIBSprite* canvas) const {
  if (!canvas->CreateCanvas(width_, height_)) return false;
  unsigned char* bits = canvas->GetPixelBits();
  for (int y = 0; y < height_; ++y) {
    // The canvas stores the bottom row first, in blue, green, red, alpha order.
    unsigned char* row = bits + static_cast<size_t>(height_ - 1 - y) * width_ * 4;
    for (int x = 0; x < width_; ++x) {
      uint8_t rgba[4];
      Get(x, y, rgba);
      row[x * 4 + 0] = rgba[2];
      row[x * 4 + 1] = rgba[1];
      row[x * 4 + 2] = rgba[0];
      row[x * 4 + 3] = rgba[3];
    }
  }
  return true;
}

}  // namespace resgen
