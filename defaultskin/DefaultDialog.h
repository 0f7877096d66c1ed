// Base of the built-in default skin's windows (status bar, composition window, candidate window
// and the window pair). They hold no control tree: they draw from the engine's one default skin
// description, the library's own PNG resources and the input-method data cache, and their font
// and colour setters write into that shared description.
#pragma once

#include <memory>

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CSkinEngine2;
class CSkinEngGlobal;
class CDefaultXmlData;
class CEngDataCache2;
class CMemDIBSprite;
class CxImageSprite;
class CUSprite;

class CDefaultDialog {
 public:
  CDefaultDialog();
  virtual ~CDefaultDialog();
  CDefaultDialog(const CDefaultDialog&) = delete;
  CDefaultDialog& operator=(const CDefaultDialog&) = delete;

  // Keeps the engine, its default description and its data cache. -> 1
  virtual int Attach(CSkinEngine2* engine);
  // Sets the description's composition font and derives the small font from it; clears the
  // saved size.
  virtual void SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                           int chineseBold, int latinBold, COLORREF color1, COLORREF color2);
  // The composition font's values (faces as new copies); 0 and outputs untouched without a
  // description. Any out pointer may be null.
  virtual int GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                          int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2);
  // Sets the description's candidate font (one face, size and bold for both scripts) and the
  // stroke keypad's size and colours; clears the saved size.
  virtual void SetCandFont(const WCHAR* face, int size, int bold, COLORREF color1, COLORREF color2);
  // The candidate font's Chinese face, size and bold and both colours; 0 without a description.
  virtual int GetCandFont(OwnedText* face, int* size, int* bold, COLORREF* color1, COLORREF* color2);
  // Both border lists become copies of list; both ground colours take ground's colour and alpha.
  virtual void SetBorderColors(const ColorList& list, const ColorItem& ground);
  // The caret colours become copies of list.
  virtual void SetCursorColors(const ColorList& list);
  virtual void SetCanvasUpdated(int updated);
  virtual int IsCanvasUpdated();
  // Forgets the saved width and height (the saved display style stays). -> 0
  virtual int ResetSavedSize(int part);
  // The item under point (-1 none); the base has no items.
  virtual int HitTestItem(const POINT* point, int* part);
  // The rectangle of item index; the base has none. -> 0
  virtual int GetItemRect(RECT* out, int index, int* part);
  // The item and character under point for plain text candidates; 1 with both outputs written,
  // else 0 and the outputs untouched.
  virtual int HitTestCharPos(int* item, int* character, const POINT* point, int* part);
  // Remembers width, height and the display style for the candidate window's no-shrink rule.
  virtual void SaveSize();

  // ---- What the owner reads ----
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // (x, y, x + width, y + height).
  RECT GetWindowRect() const { return RECT{x_, y_, x_ + width_, y_ + height_}; }
  CMemDIBSprite* GetCanvas() const { return canvas_.get(); }
  int GetPrevPlacement() const { return prevPlacement_; }
  int GetCurPlacement() const { return curPlacement_; }
  int GetSavedWidth() const { return savedWidth_; }
  int GetSavedHeight() const { return savedHeight_; }
  int GetSavedDisplayStyle() const { return savedDisplayStyle_; }
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }
  int GetVerticalShift() const { return verticalShift_; }
  const RECT& GetTransparentMargins() const { return transparentMargins_; }
  CSkinEngine2* GetEngine() const { return engine_; }
  CDefaultXmlData* GetDescription() const { return description_; }
  CEngDataCache2* GetDataCache() const { return dataCache_; }

  // ---- Shared drawing operations ----
  // Draws text with its first n characters at a quarter of their ink; force splits even at n 0.
  static void DrawTextSplit(const WCHAR* text, int n, CMemDIBSprite* canvas, int x, int y, int width, int height,
                            int force, HFONT font, COLORREF colour, COLORREF background);
  // Draws text in the record's Chinese font, or in an underlined copy of it.
  static void DrawTextWithFont(const WCHAR* text, ZV_DLG_FONT_T* record, int underline, CMemDIBSprite* canvas,
                               int x, int y, int width, int height, COLORREF colour, COLORREF background);
  // Draws text with characters start to end (inclusive) underlined, one pixel higher, in colour 2.
  static void DrawCompositionText(const WCHAR* text, int end, CMemDIBSprite* canvas, POINT point, int start,
                                  int kind, ZV_DLG_FONT_T* record, COLORREF color1, COLORREF color2,
                                  COLORREF background, HDC dc);
  // The host-named picture (a regular file by full path), non-empty, or null.
  static CxImageSprite* GetSkinImage(const CDefaultDialog* window, const WCHAR* name);
  // The same with its size, scaled down to heightLimit (when positive) keeping the aspect ratio.
  static CxImageSprite* GetSkinImageScaled(const WCHAR* name, SIZE* out, const CDefaultDialog* window,
                                           int heightLimit);
  // Draws the picture of an image item into rect grown by 8 right, 4 up and 4 down; out is where
  // it went (rect itself when nothing was drawn).
  static void DrawImageItem(const RECT& rect, RECT* out, const CDefaultDialog* window, CMemDIBSprite* canvas,
                            const WCHAR* name);

 protected:
  // The global of the attached engine, or null.
  CSkinEngGlobal* GetGlobal() const;
  // The display style under the library's lock: 0, 1, or 2 without engine or global.
  int QueryStyle() const;
  // The screen context all measuring uses (null without an engine).
  HDC GetMeasureDC() const;
  CUSprite* GetUSprite() const;
  // The canvas for a redraw, whose pixels the caller makes again (CreateCanvas).
  CMemDIBSprite* NewCanvas();
  void DeleteCanvas();

  int prevPlacement_ = 4;
  int curPlacement_ = 4;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int savedWidth_ = 0;
  int savedHeight_ = 0;
  int savedDisplayStyle_ = 2;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
  std::unique_ptr<CMemDIBSprite> canvas_;
  // The canvas taken away by DeleteCanvas, whose pixel block the next NewCanvas reuses.
  std::unique_ptr<CMemDIBSprite> spareCanvas_;
  RECT transparentMargins_{};
  CDefaultXmlData* description_ = nullptr;
  CEngDataCache2* dataCache_ = nullptr;
  CSkinEngine2* engine_ = nullptr;
  int opaque_ = 0;
  int canvasUpdated_ = 0;
  int verticalShift_ = 0;

  friend class CDefaultCompCand;
};

// 1 when the item is shown in the display style: every item in style 1, kinds 0, 3, 4 and 5 in
// style 0, none in any other style.
BOOL IsItemShownInStyle(int style, const CandItem* item);
// 1 when text is null or empty.
BOOL IsEmptyText(const WCHAR* text);
// 1 when the keypad has no width or no height (or there is none).
BOOL IsUSpriteEmpty(const CUSprite* keypad);
// The small font's size for a composition size: half of it, truncated, at least 9.
int SmallFontSize(int size);
