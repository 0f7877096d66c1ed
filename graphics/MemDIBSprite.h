// The 32-bit canvas every picture of the engine is drawn on: a DIB section selected into its own
// memory device context, so that the engine's pixel loops and the graphics layer (text, pens,
// rectangles) work on the same pixels.
//
// Pixels: 4 bytes B, G, R, A; a row is exactly 4 x width bytes; rows are stored bottom-up (the
// pixel at column x of row y counted from the top starts at byte (height - 1 - y) x 4 x width
// + 4 x x); alpha is straight; a new canvas is all zero (transparent black).
// Colours handed to canvas operations are 0xAABBGGRR (a COLORREF with alpha in the top byte),
// except AlphaBlendWithColor, whose colour is in pixel byte order 0xAARRGGBB.
// Rectangles are (left, top, right, bottom), right and bottom exclusive, y from the top.
//
// The drawing operations are static members taking the canvas (destination first); each does
// nothing on a null or empty canvas.
#pragma once

#include <cstdint>
#include <memory>

#include "include/skneng.h"
#include "platform/Gdi.h"
#include "platform/WinTypes.h"

class CxImageEx;
class CxImageSprite;
struct StretchSettings;

// How AlphaBlendStretch combines a source pixel with a destination pixel.
enum AlphaBlendMode { kAlphaBlendBlend = 0, kAlphaBlendOver = 1, kAlphaBlendCopy = 2 };

// Clips a source rectangle s and a destination rectangle d to their pictures while keeping the
// scale between them; an empty s or d comes back unchanged.
void ClipScaledRects(const RECT& s, const RECT& d, SIZE destinationSize, SIZE sourceSize,
                     RECT* clippedDestination, RECT* clippedSource);

class CMemDIBSprite : public CSprite {
 public:
  CMemDIBSprite();
  ~CMemDIBSprite() override;
  CMemDIBSprite(const CMemDIBSprite&) = delete;
  CMemDIBSprite& operator=(const CMemDIBSprite&) = delete;

  int GetWidth() override;
  int GetHeight() override;
  int IsEmpty() override;
  // The pixel bits (null without a canvas). This must stay the first virtual added here: hosts
  // call it through the vtable.
  virtual const unsigned char* GetBits();

  // ---- Life cycle ----
  // Destroys any canvas, then makes a zero-filled width x height one; 0 (and no canvas) when a
  // size is not positive or the section cannot be made.
  BOOL CreateCanvas(int width, int height);
  // As CreateCanvas, for a caller that then writes every pixel: the pixels are not zeroed first
  // and hold anything (a block kept at the same size keeps what it held).
  BOOL CreateCanvasToOverwrite(int width, int height);
  void DestroyCanvas();

  // ---- What the drawing code reads ----
  HDC GetCanvasDC() const { return dc_; }
  HBITMAP GetCanvasBitmap() const { return bitmap_; }
  unsigned char* GetPixelBits() const { return static_cast<unsigned char*>(bitmapDesc_.bmBits); }
  // The section's description: width, height, bytes per row and bits.
  const BITMAP& GetBitmapDesc() const { return bitmapDesc_; }
  bool HasPixels() const { return bitmapDesc_.bmBits != nullptr && bitmapDesc_.bmWidth > 0 && bitmapDesc_.bmHeight > 0; }

  // ---- Filling and blits ----
  static void ClearCanvas(CMemDIBSprite* canvas, DWORD colour);
  // Every pixel outside the kept rectangles (limited to the canvas) to transparent black, for a
  // caller about to write every pixel of them; at most kMaxKeptRects rectangles (more: all
  // pixels are cleared).
  static constexpr int kMaxKeptRects = 4;
  static void ClearCanvasOutside(CMemDIBSprite* canvas, const RECT* kept, int count);
  // ClearCanvas, then source laid over the whole canvas 1:1 (alpha over), a row at a time so that
  // each row is cleared and covered while it is in the cache. A source of another size is laid
  // over as AlphaBlendStretch lays it. A twin, when given, gets the same pixels (CopyCanvas):
  // a twin of the canvas's size gets each row as it is finished.
  static void ClearCanvasUnder(CMemDIBSprite* canvas, CMemDIBSprite* source, DWORD colour,
                               CMemDIBSprite* twin = nullptr);
  static int AlphaBlendStretch(CMemDIBSprite* destination, CMemDIBSprite* source, int mode,
                               const RECT& destinationRect, const RECT& sourceRect);
  static int AlphaBlendAt(CMemDIBSprite* destination, CMemDIBSprite* source, int x, int y);
  static int AlphaBlendWithColor(CMemDIBSprite* canvas, DWORD colourArgb);
  static int CopyRect(CMemDIBSprite* destination, CMemDIBSprite* source, int x, const RECT& sourceRect);
  static int CopyCanvas(CMemDIBSprite* source, CMemDIBSprite* destination);

  // ---- Pixel operations ----
  static BOOL GetPixel(CMemDIBSprite* canvas, int x, int y, unsigned char bgra[4]);
  static int SetPixelRGBA(CMemDIBSprite* canvas, int x, int y, const COLORREF* colour, BYTE alpha);
  static int SetOpaque(CMemDIBSprite* canvas);
  static int SetOpaqueRect(CMemDIBSprite* canvas, const RECT& rect);
  static int SetAlphaWhereZero(CMemDIBSprite* canvas, const RECT& rect, BYTE alpha);
  static int MaskEqualPixels(CMemDIBSprite* canvas, const RECT& rect, CMemDIBSprite* reference);
  static void SaveAlphaPlane(CMemDIBSprite* canvas);
  static int RestoreAlphaQuarter(CMemDIBSprite* canvas);
  static BOOL GetTransparentMargins(CMemDIBSprite* canvas, int* left, int* top, int* right, int* bottom);
  // Copies the pixels of rect (limited to the canvas, reported in *clipped) in storage order,
  // bottom row first; *buffer is null and *count 0 when nothing is copied.
  static int SaveRegion(CMemDIBSprite* canvas, const RECT& rect, RECT* clipped,
                        std::unique_ptr<unsigned char[]>* buffer, int* count);

  // ---- Text (MemDIBSpriteText.cpp) ----
  // Measures text as GdiDrawText(DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP) does with font selected;
  // a null dc, or a dc that measures a zero width or height, measures on the screen context.
  // Returns the text height; (0, 0) and 0 without text or font.
  static int GetStrSize(HDC dc, SIZE* size, const WCHAR* text, HFONT font);
  // Draws text with its top-left at (x, y) and repairs the alpha around it.
  static int DrawTextW(CMemDIBSprite* canvas, int x, int y, const WCHAR* text, HFONT font, COLORREF colour);
  // Draws text into (x, y, x + width, y + height) over a known solid background and lifts the
  // anti-aliased pixels' colours; alpha is not touched.
  static int DrawText2(CMemDIBSprite* canvas, int x, int y, int width, int height, const WCHAR* text,
                       HFONT font, COLORREF colour, COLORREF background);
  // Alpha repair after DrawTextW over area, from the pixels saved before drawing.
  static void SetTextBkCanvasAlpha(const unsigned char* saved, CMemDIBSprite* canvas, int count,
                                   COLORREF colour, BOOL clearType, const RECT& area);
  // Colour lift after DrawText2 over area.
  static void SetTextBkCanvasAlpha(CMemDIBSprite* canvas, COLORREF colour, COLORREF background,
                                   BOOL clearType, const RECT& area);
  // The text colour as drawn: black, white and magenta one step off.
  static COLORREF NudgeTextColor(COLORREF colour);

  // ---- Lines and rectangles (MemDIBSpriteText.cpp) ----
  // One line per colour item, side by side, on a vertical or horizontal line; (x1, y1) names
  // the band's near edge. items is an ordered list of pointers (plain or owning) to records
  // with color, alpha and pen (ColorItem); an item's solid 1-pixel pen is created on first use
  // and left in the item, which owns it.
  template <class ColorItemList>
  static void DrawAlphaLines(const ColorItemList& items, CMemDIBSprite* canvas, int x1, int y1, int x2,
                             int y2, BOOL reverse, BOOL shrinkStart, BOOL shrinkEnd, BOOL fixAlpha) {
    const int count = static_cast<int>(items.size());
    AlphaLineWalk walk;
    if (!walk.Start(count, x1, y1, x2, y2, reverse)) return;
    for (const auto& item : items) {
      if (item != nullptr) {
        if (item->pen == nullptr) item->pen = CreatePen(PS_SOLID, 1, item->color);
        if (item->pen != nullptr) {
          DrawPenLine(canvas, walk.x1, walk.y1, walk.x2, walk.y2, item->pen, item->alpha, fixAlpha);
        }
      }
      walk.Next(reverse, shrinkStart, shrinkEnd);
    }
  }
  static int DrawPenLine(CMemDIBSprite* canvas, int x1, int y1, int x2, int y2, HPEN pen, BYTE alpha,
                         BOOL fixAlpha);
  // Writes the colour (0xAABBGGRR) into the pixels from (x, y) over length + 1 pixels, down when
  // vertical, else right; the part outside the canvas is not drawn.
  static int DrawSolidLine(CMemDIBSprite* canvas, int length, int x, int y, BOOL vertical, DWORD colour);
  // Rectangle (0, top, min(right + 1, width), min(bottom + 1, height)) with the pen and brush.
  static int DrawRectangle(CMemDIBSprite* canvas, int top, int right, int bottom, HPEN pen, HBRUSH brush);

  // Image drawing (MemDIBSpriteImage.cpp)
  // ---- begin image drawing block: DrawAlpah, DrawAlpahRect, DrawAlpahSize, DrawAlpahCore,
  // DrawNineGrid, DrawGridPart ----
  // Draws image into (x, y, x + cx, y + cy): without a source rectangle the whole image scaled
  // (CxImageEx::DrawEx32; stretch and noKey unused), else DrawAlpahCore. Always 0.
  static int DrawAlpah(CMemDIBSprite* canvas, CxImageEx* image, int x, int y, int cx, int cy,
                       const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey);
  // The same with the image of an image sprite (nothing when it holds none).
  static int DrawAlpahRect(CMemDIBSprite* canvas, CxImageSprite* sprite, const RECT& destination,
                           const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey);
  static int DrawAlpahSize(CMemDIBSprite* canvas, CxImageSprite* sprite, int x, int y, int cx, int cy,
                           const RECT* source, const StretchSettings* stretch, BOOL smooth, BOOL noKey);
  // A source rectangle into (x, y, x + cx, y + cy): as a nine-grid when stretch is given and the
  // destination is wider or taller than the source, else one scaled part (unscaled parts and
  // cx = cy = -1 switch smoothing off).
  static int DrawAlpahCore(CMemDIBSprite* canvas, CxImageEx* image, int x, int y, int cx, int cy,
                           const RECT& source, const StretchSettings* stretch, BOOL smooth, BOOL noKey);
  // Corners unscaled, edges and centre stretched or tiled (stretch->mode 1) from the source
  // rectangle's fixed margins.
  static int DrawNineGrid(CMemDIBSprite* canvas, CxImageEx* image, const RECT* source,
                          const StretchSettings* stretch, int x, int y, int cx, int cy, BOOL smooth,
                          BOOL noKey);
  // One part of the grid: tiled in mode 1 (tiles from the top-left, the last ones cut), else
  // scaled.
  static int DrawGridPart(CMemDIBSprite* canvas, CxImageEx* image, const StretchSettings& stretch,
                          const RECT& sourcePart, const RECT& destinationPart, BOOL smooth, BOOL noKey);
  // ---- end image drawing block ----

 private:
  // The geometry of DrawAlphaLines: where each successive line of the band lies.
  struct AlphaLineWalk {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, v = 0, h = 0;
    bool Start(int count, int ax1, int ay1, int ax2, int ay2, BOOL reverse);
    void Next(BOOL reverse, BOOL shrinkStart, BOOL shrinkEnd);
  };

  // Selects object into the canvas's context, remembering the previous object of its kind in
  // the matching slot; RestoreSelected puts the remembered one back.
  HGDIOBJ SelectRemembering(HGDIOBJ object);
  void RestoreSelected(UINT kind);
  HGDIOBJ* RememberedSlot(UINT kind);
  // The start of both text operations: the font selected (remembered), the colour and the
  // transparent background mode set; false when there is nothing to draw.
  bool BeginText(const WCHAR* text, HFONT font, COLORREF colour, int* length);
  void RestoreAllSelected();
  BOOL MakeCanvas(int width, int height, bool zeroed);
  void FreeAlphaPlane() { alphaPlane_.reset(); }
  // SaveRegion into the canvas's own scratch block, kept from one text to the next while its
  // size suffices; null and *count 0 when nothing is copied.
  const unsigned char* SaveRegionToScratch(const RECT& rect, int* count);

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  BITMAPINFOHEADER header_{};
  BITMAP bitmapDesc_{};
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  std::unique_ptr<unsigned char[]> alphaPlane_;
  std::unique_ptr<unsigned char[]> scratch_;
  size_t scratchSize_ = 0;
};

// Deletes the sprite through its virtual destructor and clears the pointer.
template <class T>
void SafeDeleteSprite(T** sprite) {
  if (sprite == nullptr) return;
  delete *sprite;
  *sprite = nullptr;
}
