// Base of the five skin windows (status bar, composition window, candidate window, united window,
// divided window). A skin window draws into its own 32-bit canvas: it has a screen position and
// size, the composition, candidate and small font records, the caret pens, the composition
// offset from the caret, the divider-line margins, the page- and help-button options, the
// canvas with its transparent margins, a saved size and a link to the engine's data cache.
// It defines the interface through which the engine and the control XML talk to every window,
// and the operations several windows share (saved size, transparent margins, picture frames,
// background checks, text and item drawing, candidate layouts).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/ZvDialog.h"
#include "engine/Placement.h"
#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CMemDIBSprite;
class CxImageSprite;
class CEngDataCache2;
class CSkinEngGlobal;
class CSkinEngine2;

// Which part of a composition/candidate window an operation is about.
enum CompCandPart : int {
  CompCandPartComp = 0,
  CompCandPartCand = 1,
  CompCandPartBoth = 2,
  CompCandPartNone = 3,
};

// One picture frame found under a window.
struct PicFrameEntry {
  OwnedText name;
  int kind = 4;
  RECT rect{};
  CZvCtrlBase* control = nullptr;  // not owned
};

class CZvDialogEx : public CZvDialog {
 public:
  // Display style value without an engine global: neither one window nor two.
  static constexpr int kNoDisplayStyle = 2;
  // Largest width or height of a skin window: no screen is wider or taller.
  static constexpr int kMaxWindowSide = 8192;
  // Largest area of one skin window: what a 3840 x 2160 screen shows (a canvas of about 33 MB).
  static constexpr int64_t kMaxWindowArea = int64_t{3840} * 2160;
  // Largest sum of the areas of the windows of one skin: one such screen for all of them (so
  // that with the copies and cached backgrounds the windows keep, and the previews made from
  // them, a skin's canvases stay well below 256 MB).
  static constexpr int64_t kMaxSkinWindowsArea = kMaxWindowArea;
  // The pixels the controls of a window may draw into one canvas of it, together: kMaxDrawCoverage
  // times the canvas's area, and at least kMinDrawPixels. Drawing costs time by the pixel (a
  // stretched, smoothed picture about 10 ns each), so a skin of many controls each over a whole
  // window would take minutes; a real skin's controls cover its windows a few times at most.
  // Controls past it are not drawn.
  static constexpr int64_t kMaxDrawCoverage = 4;
  static constexpr int64_t kMinDrawPixels = int64_t{1} << 20;
  // The largest background kept in the global's background cache: a copy of a window's canvas
  // that only saves redrawing it. A window larger than any real one (a few thousand pixels wide
  // and some tens tall) redraws its background instead of holding a second canvas of its size.
  static constexpr int64_t kMaxCachedBackgroundPixels = int64_t{1} << 20;

  CZvDialogEx();
  ~CZvDialogEx() override;

  // ---- Overrides of the control base ----
  int SetSkinEngine(CSkinEngine2* engine) override;
  // A window's control size is its window size: both become w x h as far as LimitWindowSize
  // allows.
  void SetSize(int w, int h) override;
  CxImageSprite* GetImageSize(SIZE* out) override;
  int CheckStretchArea() override;
  int CheckChildImages() override;

  // ---- Window interface, in slot order ----
  virtual void SetCompOffset(int x, int y);
  virtual int GetCompOffset(int* x, int* y);
  virtual int SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                          int chineseBold, int latinBold, COLORREF color1, COLORREF color2);
  virtual ZV_DLG_FONT_T* GetCompFontRecord();
  virtual int CopyCompFont(ZV_DLG_FONT_T* out);
  virtual int GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                          int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2);
  virtual int SetCandFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                          int chineseBold, int latinBold, COLORREF color1, COLORREF color2);
  virtual ZV_DLG_FONT_T* GetCandFontRecord();
  virtual int GetCandFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                          int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2);
  virtual void SetPageBtnRefer(int refer);
  virtual int GetPageBtnRefer(int* out);
  virtual void SetCursorColors(const ColorList& colors);
  virtual void SetCursor(COLORREF colour, int weight);
  virtual int GetCursor(COLORREF* colour, int* weight);
  virtual int GetCanvasTransArea(int* left, int* top, int* right, int* bottom);
  virtual void SetCandPlacement(int placement);
  virtual int GetCandPlacement();
  virtual void SetDividerLine(int left, int top, int right, int bottom);
  virtual int GetDividerLine(int* left, int* top, int* right, int* bottom);
  virtual void SetVisibleButtons(const std::vector<int>* buttons);
  virtual int GetVisibleButtons(std::vector<int>* out);
  virtual void SetPosition(int x, int y);
  virtual void SetWindowSize(const SIZE* size);
  virtual SIZE* GetWindowSize(SIZE* out);
  virtual CMemDIBSprite* GetCanvas();
  virtual void GetWindowRect(RECT* out);
  virtual void ReleaseCanvas();
  virtual void SetCanvasChanged(BOOL changed);
  virtual BOOL IsPartCanvasChanged(int part);
  virtual BOOL IsCanvasChanged();
  virtual BOOL HasCompData();
  virtual BOOL HasCandData();
  virtual void SetUpdateFlags(int compChanged, int candChanged, int positionChanged);
  virtual void ClearUpdateFlags();
  virtual int ResetSavedSize(int part);
  virtual int GetPageUpBtnRect(RECT* out, int* ownerPart);
  virtual int GetPageDownBtnRect(RECT* out, int* ownerPart);
  virtual int HitTestItem(const POINT* point, int* part);
  virtual BOOL GetItemRect(RECT* out, int index, int* part);
  virtual BOOL HitTestCharPos(int* item, int* character, const POINT* point, int* part);
  virtual int HitTestPageBtn(int* button, int part, const POINT* point);
  virtual int GetHelpBtnRect(RECT* out);
  virtual void SetFixPageButtonPositon(BOOL fix);
  virtual BOOL GetFixPageButtonPositon();
  virtual void SetFixHelpButtonPositon(BOOL fix);
  virtual BOOL GetFixHelpButtonPositon();
  virtual BOOL HitTestTipText(const POINT* point, int unused);
  virtual BOOL HitTestHelpImage(const POINT* point, int unused);
  virtual int HitTestUModeKey(int x, int y);
  virtual BOOL GetUModeKeyRect(RECT* out, int key);
  virtual int GetPartRects(RECT* comp, RECT* cand);
  virtual CMemDIBSprite* GetCompSprite(BOOL whole);
  virtual CMemDIBSprite* GetCandSprite(BOOL whole);
  virtual int GetCompRect(RECT* out);
  virtual int GetCandRect(RECT* out);
  virtual void ClearPartCanvasChanged(int part);
  virtual BOOL LoadBuiltinHelpImage();

  // ---- Shared helpers ----
  // The size a window asking for w x h gets: each side within 0 .. kMaxWindowSide, the area
  // within kMaxWindowArea and within what kMaxSkinWindowsArea leaves beside the areas the other
  // windows of its desktop have recorded (the shorter side is cut).
  SIZE LimitWindowSize(int w, int h);
  // Charges the part of control's rectangle that lies on canvas to the drawing of the window
  // control lies in; false when that window's controls have drawn all they may into this canvas
  // (the control is then not drawn). A control outside any window is not charged.
  static bool ChargeDrawing(CZvCtrlBase* control, CMemDIBSprite* canvas);
  // Remembers width, height and the display style (for the no-shrink rule of the candidates).
  void SaveSize();
  // The canvas's transparent margins into the four fields (all 0 without a canvas).
  void UpdateCanvasTransArea();
  // Appends an entry for every picture frame in control's subtree (bottom to top). -> 1
  static int CollectPicFrames(CZvCtrlBase* control, std::vector<std::unique_ptr<PicFrameEntry>>* list);
  // Draws the photo-frame button once for every picture frame named like the cached photo.
  void DrawPicFrames();

  // Text and item drawing (ZvItemDraw.cpp).
  static void DrawTextSplit(const WCHAR* text, CMemDIBSprite* canvas, const POINT* at, int valueA, int valueB,
                            HFONT font, COLORREF colour);
  static void DrawTextWithFont(const WCHAR* text, ZV_DLG_FONT_T* record, BOOL underlined, const POINT* at,
                               CMemDIBSprite* canvas, COLORREF colour);
  static void DrawCompositionText(CMemDIBSprite* canvas, const POINT* at, const WCHAR* text, int selStart,
                                  int selEnd, ZV_DLG_FONT_T* record, int mode, COLORREF color1, COLORREF color2,
                                  HDC dc);
  static CxImageSprite* GetSkinImage(const CZvDialogEx* window, const WCHAR* name);
  static CxImageSprite* GetSkinImageScaled(const WCHAR* name, SIZE* out, const CZvDialogEx* window,
                                           int heightLimit);
  static void DrawImageItem(const RECT* item, RECT* drawn, const CZvDialogEx* window, CMemDIBSprite* canvas,
                            const WCHAR* name);
  // Draws one candidate by its kind (label, text, split text, inline text, picture, icon).
  void DrawCandItem(CandItem* item, int index, CMemDIBSprite* canvas);

  // Candidate layouts (ZvCandLayout.cpp).
  static void LayoutItemsInLine(CZvDialogEx* window, RECT* bounds, int* x, int* y, int* lineHeight,
                                int* itemWidth, int lineStartX, int rowY, HFONT candFont, HFONT smallFont);
  static void LayoutItemsInGrid(CZvDialogEx* window, RECT* bounds, int* x, int* y, int* lineHeight, int* width,
                                int rowStartX, HFONT candFont, HFONT smallFont);
  static void CentreLoneItem(CZvDialogEx* window, int left, int right);

  // ---- What the windows and tests read ----
  using CZvCtrlBase::GetGlobal;
  int GetScreenX() const { return screenX_; }
  int GetScreenY() const { return screenY_; }
  int GetWindowWidth() const { return width_; }
  int GetWindowHeight() const { return height_; }
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }
  int GetSavedWidth() const { return savedWidth_; }
  int GetSavedHeight() const { return savedHeight_; }
  int GetSavedDisplayStyle() const { return savedDisplayStyle_; }
  int GetPrevCandPlacement() const { return prevCandPlacement_; }
  BOOL GetNoFlatten() const { return noFlatten_; }
  ZV_DLG_FONT_T* GetSmallFontRecord() { return &smallFont_; }
  const ColorList& GetCaretPens() const { return caretPens_; }
  StateImageSet* GetHelpImage() { return &helpImage_; }
  CEngDataCache2* GetDataCache() const { return dataCache_; }
  // The display style read under the engine lock; kNoDisplayStyle without a global.
  int ReadDisplayStyle() const;
  // The screen context all measuring uses (null without an engine).
  HDC GetMeasureDC() const;
  // The background picture: image member 0, state 0, from the global's skin sprite manager.
  CxImageSprite* GetBackgroundSprite() const;
  // The text margins (left, top, right, bottom).
  RECT GetMargins();

 protected:
  // The window size, recorded with the desktop for the windows' shared budget.
  void StoreWindowSize(SIZE size);
  // The canvas for a redraw, whose pixels the caller makes again (CreateCanvas).
  CMemDIBSprite* NewCanvas();
  void DeleteCanvas();
  // Flattens over colour 0 unless the no-flatten flag is set, then the transparent margins.
  void FinishCanvas();
  // A new canvas of width x height: the cached background when the global's cache holds one
  // for these keys, else cleared and drawn from the background picture and stored in the cache.
  void BuildBackgroundCanvas(bool candidateCache, int fourthKey, BOOL smooth, BOOL noKey);
  void FreeCaretPens();

  int screenX_ = 0;
  int screenY_ = 0;
  int savedWidth_ = 0;
  int savedHeight_ = 0;
  int savedDisplayStyle_ = kNoDisplayStyle;
  int width_ = 0;
  int height_ = 0;
  int contentWidth_ = 0;
  int contentHeight_ = 0;  // the composition windows keep their line height here
  int pageBtnRefer_ = 0;
  ZV_DLG_FONT_T compFont_;
  ZV_DLG_FONT_T candFont_;
  ZV_DLG_FONT_T smallFont_;
  int compOffsetX_ = 0;
  int compOffsetY_ = 0;
  int dividerLeft_ = 0;
  int dividerTop_ = 0;
  int dividerRight_ = 0;
  int dividerBottom_ = 0;
  BOOL fixPageButtonPositon_ = 1;
  BOOL fixHelpButtonPositon_ = 1;
  ColorList caretPens_;
  std::unique_ptr<CMemDIBSprite> canvas_;
  // The canvas taken away by DeleteCanvas, whose pixel block the next NewCanvas reuses.
  std::unique_ptr<CMemDIBSprite> spareCanvas_;
  // What the controls have drawn into the canvas since NewCanvas made it.
  int64_t drawnPixels_ = 0;
  int transLeft_ = 0;
  int transTop_ = 0;
  int transRight_ = 0;
  int transBottom_ = 0;
  BOOL noFlatten_ = 0;
  BOOL canvasChanged_ = 0;
  CEngDataCache2* dataCache_ = nullptr;  // the engine's
  int prevCandPlacement_ = CandPlacementNone;
  int curCandPlacement_ = CandPlacementNone;
  CtrlLocation pageUpLocation_{};
  CtrlLocation pageDownLocation_{};
  StateImageSet helpImage_;
};
