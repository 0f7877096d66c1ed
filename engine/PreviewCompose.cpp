#include "engine/PreviewCompose.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "controls/ZvDialogEx.h"
#include "engine/Placement.h"
#include "graphics/MemDIBSprite.h"

namespace {

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A copy of source's rectangle (at (0, 0)) writes a pixel for each of its pixels: the rectangle
// lies inside source.
bool CopiesWhole(CMemDIBSprite* source, const RECT& rect) {
  return source->HasPixels() && rect.left == 0 && rect.top == 0 && rect.right <= source->GetWidth() &&
         rect.bottom <= source->GetHeight();
}

// A size for CreateCanvas: 0 when it is not positive or does not fit.
int CanvasSize(int64_t value) {
  if (value <= 0 || value > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int>(value);
}

// A new canvas of the region of canvas, copied unscaled.
std::unique_ptr<CMemDIBSprite> CopyRegion(CMemDIBSprite* canvas, const RECT& region) {
  auto copy = std::make_unique<CMemDIBSprite>();
  const int w = region.right - region.left;
  const int h = region.bottom - region.top;
  if (!copy->CreateCanvas(w, h)) return copy;
  CMemDIBSprite::AlphaBlendStretch(copy.get(), canvas, kAlphaBlendCopy, RECT{0, 0, w, h}, region);
  return copy;
}

// Lays source into destination's rect: alpha over inside under (where another picture already
// lies), a plain copy elsewhere.
void LayOver(CMemDIBSprite* destination, CMemDIBSprite* source, const RECT& rect, const RECT& sourceRect,
             const RECT& under) {
  const RECT overlap = Intersection(rect, under);
  if (IsEmptyRect(overlap)) {
    CMemDIBSprite::AlphaBlendStretch(destination, source, kAlphaBlendCopy, rect, sourceRect);
    return;
  }
  // Copy everything, then put the overlap back together: what lay below, with the new pixels
  // laid over it.
  auto below = CopyRegion(destination, overlap);
  CMemDIBSprite::AlphaBlendStretch(destination, source, kAlphaBlendCopy, rect, sourceRect);
  auto above = CopyRegion(destination, overlap);
  const int w = overlap.right - overlap.left;
  const int h = overlap.bottom - overlap.top;
  CMemDIBSprite::AlphaBlendStretch(destination, below.get(), kAlphaBlendCopy, overlap, RECT{0, 0, w, h});
  CMemDIBSprite::AlphaBlendStretch(destination, above.get(), kAlphaBlendOver, overlap, RECT{0, 0, w, h});
}

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

Margins TransparentMargins(CMemDIBSprite* canvas) {
  Margins m;
  CMemDIBSprite::GetTransparentMargins(canvas, &m.left, &m.top, &m.right, &m.bottom);
  return m;
}

}  // namespace

DWORD BackgroundToPixelOrder(DWORD background) {
  return (background & 0xFF00FF00u) | ((background & 0xFFu) << 16) | ((background >> 16) & 0xFFu);
}

std::unique_ptr<CMemDIBSprite> CopyOverBackground(CMemDIBSprite* source, DWORD background,
                                                  std::unique_ptr<CMemDIBSprite>* twin) {
  if (twin) twin->reset();
  if (!source || source->IsEmpty()) return nullptr;
  auto copy = std::make_unique<CMemDIBSprite>();
  const int w = source->GetWidth();
  const int h = source->GetHeight();
  // The clear writes every pixel: the new canvases need not be zeroed first.
  if (!copy->CreateCanvasToOverwrite(w, h)) return nullptr;
  std::unique_ptr<CMemDIBSprite> second;
  if (twin) {
    second = std::make_unique<CMemDIBSprite>();
    if (!second->CreateCanvasToOverwrite(w, h)) second.reset();
  }
  CMemDIBSprite::ClearCanvasUnder(copy.get(), source, background, second.get());
  if (twin) *twin = std::move(second);
  return copy;
}

std::unique_ptr<CMemDIBSprite> ComposeCompCand(CMemDIBSprite* comp, const RECT& compRect, CMemDIBSprite* cand,
                                               const RECT& candRect, bool united) {
  auto composed = std::make_unique<CMemDIBSprite>();
  if (!ComposeCompCandInto(composed.get(), comp, compRect, cand, candRect, united)) return nullptr;
  return composed;
}

bool ComposeCompCandInto(CMemDIBSprite* composed, CMemDIBSprite* comp, const RECT& compRect, CMemDIBSprite* cand,
                         const RECT& candRect, bool united) {
  if (!comp && !cand) return false;
  RECT a{0, 0, 0, 0};
  if (comp) {
    a = compRect;
    if (united) {
      a.right = a.left + comp->GetWidth();
      a.bottom = a.top + comp->GetHeight();
    }
  }
  RECT b = cand ? candRect : RECT{a.left, a.top, a.left, a.top};
  // The union then starts at (0, 0).
  const int dx = -std::min(a.left, b.left);
  const int dy = -std::min(a.top, b.top);
  OffsetRect(&a, dx, dy);
  OffsetRect(&b, dx, dy);
  const int width = CanvasSize(std::max<int64_t>(a.right, b.right));
  const int height = CanvasSize(std::max<int64_t>(a.bottom, b.bottom));
  // Two windows within a screen each, but a long and a tall one side by side, would make a picture
  // far larger than both: none then.
  if (int64_t{width} * height > 2 * CZvDialogEx::kMaxWindowArea) return false;

  const RECT whole{0, 0, width, height};
  RECT under{0, 0, 0, 0};
  RECT source{0, 0, 0, 0};
  if (comp) {
    under = united ? whole : a;
    source = united ? whole : RECT{0, 0, a.right - a.left, a.bottom - a.top};
  }
  // Transparent black but where a copy below writes every pixel: a copy 1:1 from inside its
  // source, into a rectangle inside the union. Where the candidates overlap the composition they
  // are laid over what lies there, which is then the composition's copy or transparent black.
  RECT copied[2];
  int copies = 0;
  const bool compCopied = comp && CopiesWhole(comp, source);
  if (compCopied) copied[copies++] = under;
  if (cand && CopiesWhole(cand, RECT{0, 0, b.right - b.left, b.bottom - b.top}) &&
      (compCopied || IsEmptyRect(Intersection(b, under)))) {
    copied[copies++] = b;
  }
  if (composed->IsEmpty() || composed->GetWidth() != width || composed->GetHeight() != height) {
    composed->CreateCanvasToOverwrite(width, height);
  }
  CMemDIBSprite::ClearCanvasOutside(composed, copied, copies);
  if (comp) CMemDIBSprite::AlphaBlendStretch(composed, comp, kAlphaBlendCopy, under, source);
  if (cand) LayOver(composed, cand, b, RECT{0, 0, b.right - b.left, b.bottom - b.top}, under);
  return true;
}

std::unique_ptr<CMemDIBSprite> BuildSkinPreview(CMemDIBSprite* status, SIZE statusSize, CMemDIBSprite* composed,
                                                BOOL withStatusBar, DWORD background) {
  Margins m;
  int64_t sw = 0;
  int64_t sh = 0;
  if (withStatusBar && status) {
    m = TransparentMargins(status);
    sw = int64_t{statusSize.cx} - m.left - m.right;
    sh = int64_t{statusSize.cy} - m.top - m.bottom;
  }
  Margins n;
  int64_t cw = 0;
  int64_t ch = 0;
  if (composed) {
    n = TransparentMargins(composed);
    cw = composed->GetWidth();
    ch = composed->GetHeight();
  }
  const int64_t kw = cw - n.left - n.right;
  const int64_t kh = ch - n.top - n.bottom;

  auto preview = std::make_unique<CMemDIBSprite>();
  const int width = CanvasSize(std::max(sw, kw));
  const int height = CanvasSize(kh + (withStatusBar ? sh + 1 : 0));
  if (!preview->CreateCanvasToOverwrite(width, height)) {
    return nullptr;  // nothing to show: no picture rather than one without pixels
  }
  const int64_t y = sh != 0 ? sh + 1 : 0;
  const bool copyComposed = composed && kw > 0 && kh > 0 && y + kh <= std::numeric_limits<int32_t>::max();
  // Transparent black first, but where the composed picture is copied 1:1 inside the canvas.
  const RECT composedRect{0, static_cast<int>(y), static_cast<int>(kw), static_cast<int>(y + kh)};
  const bool copyInside = copyComposed && y >= 0 && y + kh <= height && kw <= width;
  CMemDIBSprite::ClearCanvasOutside(preview.get(), &composedRect, copyInside ? 1 : 0);
  if (withStatusBar && status && sw > 0 && sh > 0) {
    CMemDIBSprite::AlphaBlendStretch(
        preview.get(), status, kAlphaBlendOver, RECT{0, 0, static_cast<int>(sw), static_cast<int>(sh)},
        RECT{m.left, m.top, statusSize.cx - m.right, statusSize.cy - m.bottom});
  }
  if (copyComposed) {
    const RECT trimmed{n.left, n.top, static_cast<int>(cw) - n.right, static_cast<int>(ch) - n.bottom};
    CMemDIBSprite::AlphaBlendStretch(preview.get(), composed, kAlphaBlendCopy, composedRect, trimmed);
  }
  CMemDIBSprite::AlphaBlendWithColor(preview.get(), BackgroundToPixelOrder(background));
  return preview;
}
