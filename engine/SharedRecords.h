// Small records passed between the engine, the data cache and the windows: the text-window font
// record, the control text font, colour entries and their lists, composition segments, candidate
// items, element state entries and the eight-state image set.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CxImageEx;

// An owned UTF-16 text: a separate heap copy, one unit longer than the text, zero-filled.
using OwnedText = std::unique_ptr<WCHAR[]>;

// A new owned copy of text; null for a null text (an empty text gives an empty copy).
OwnedText CopyOwnedText(const WCHAR* text);
// Frees the text when there is one and leaves the pointer null.
void FreeAndNull(OwnedText* text);

// Font record of the composition and candidate windows.
struct ZV_DLG_FONT_T {
  static constexpr COLORREF kDefaultColor1 = 0x741818;
  static constexpr COLORREF kDefaultColor2 = 0xFB007A;

  ZV_DLG_FONT_T();
  ~ZV_DLG_FONT_T();
  ZV_DLG_FONT_T(const ZV_DLG_FONT_T&) = delete;
  ZV_DLG_FONT_T& operator=(const ZV_DLG_FONT_T&) = delete;

  // Frees faces and fonts and restores every default.
  void Reset();
  // Replaces every field: sizes clamped to at most 64 (0 becomes 12), null or empty faces become
  // the default faces; both cached fonts are deleted.
  void Set(const WCHAR* chineseFaceIn, const WCHAR* latinFaceIn, int chineseSizeIn, int latinSizeIn,
           int chineseBoldIn, int latinBoldIn, COLORREF color1In, COLORREF color2In);
  // Copies every field out; each face comes out as a new owned copy (null when the face is null).
  // Any out pointer may be null.
  void Get(OwnedText* chineseFaceOut, OwnedText* latinFaceOut, int* chineseSizeOut, int* latinSizeOut,
           int* chineseBoldOut, int* latinBoldOut, COLORREF* color1Out, COLORREF* color2Out) const;
  // The cached font of that script, created on first use; the record keeps ownership.
  HFONT GetChineseFont();
  HFONT GetEnglishFont();

  OwnedText chineseFace;  // "宋体"
  OwnedText latinFace;    // "Arial"
  int chineseSize = 12;
  int latinSize = 12;
  int chineseBold = 0;
  int latinBold = 0;
  COLORREF color1 = kDefaultColor1;  // normal text
  COLORREF color2 = kDefaultColor2;  // highlight
  HFONT chineseFont = nullptr;
  HFONT latinFont = nullptr;

 private:
  void DeleteFonts();
};

// Text-font record every control carries. Nothing draws with it.
struct CtrlTextFont {
  CtrlTextFont();
  ~CtrlTextFont();
  CtrlTextFont(const CtrlTextFont&) = delete;
  CtrlTextFont& operator=(const CtrlTextFont&) = delete;

  int size = 12;
  int style = 0;
  int styleEx = 0;
  HFONT font = nullptr;  // owned
  OwnedText face;        // "宋体"
};

// One colour of a caret or border list; pen and brush are created on first use and owned.
struct ColorItem {
  ColorItem() = default;
  explicit ColorItem(COLORREF colorIn, BYTE alphaIn = 255) : color(colorIn), alpha(alphaIn) {}
  ~ColorItem() { FreeGdiObjects(); }
  ColorItem(const ColorItem&) = delete;
  ColorItem& operator=(const ColorItem&) = delete;

  HPEN GetPen();      // solid, width 1
  HBRUSH GetBrush();  // solid
  void FreeGdiObjects();

  COLORREF color = 0;
  BYTE alpha = 255;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
};

// Ordered list of owned colour entries: caret colours left column first, border colours
// outermost line first.
using ColorList = std::vector<std::unique_ptr<ColorItem>>;

// Empties destination (freeing its items) and appends a copy of every source item's colour and
// alpha, without pen or brush.
void CopyColorList(ColorList* destination, const ColorList& source);

// One piece of the composition text.
struct CompSegment {
  // Frees the old text; keeps a copy of a non-empty text (has text 1), else null (has text 0);
  // stores kind.
  void Set(const WCHAR* textIn, int kindIn);

  OwnedText text;
  RECT rect{};
  int kind = 1;  // 0 syllables being typed (Latin font), 1 converted text (Chinese font), 2 as 1
  int hasText = 0;
};

// One candidate.
struct CandItem {
  // Copies text (when not null), builds the 1-based index label ("3." for label style 0, "c." for
  // label style 1), stores kind, values and icon id and clears laid out.
  void Set(const WCHAR* textIn, int index, int labelStyle, int kindIn, int valueAIn, int valueBIn, int iconIdIn);
  // Copies text (when not null) and clears kind, values and icon id.
  void SetText(const WCHAR* textIn);

  int kind = 0;  // 0 text, 1/2 inline, 3 image, 4 text with button image, 5 never highlighted
  OwnedText text;
  int valueA = 0;
  int valueB = 0;
  int iconId = 0;
  OwnedText label;
  RECT labelRect{};
  RECT textRect{};
  int laidOut = 0;
  RECT iconRect{};
};

// 1 for the kinds the united window draws inline in the composition line (1 and 2).
BOOL IsInlineCandKind(int kind);

// State of one status-bar button or picture frame.
struct ElementStateEntry {
  int enabled = 0;
  int visible = 0;
  int state = 0;  // CtrlStatus
  RECT rect{};
};

// A button or picture drawn from up to eight state images, one per CtrlStatus value.
struct StateImageSet {
  static constexpr int kImageCount = 8;

  StateImageSet();
  ~StateImageSet();
  StateImageSet(const StateImageSet&) = delete;
  StateImageSet& operator=(const StateImageSet&) = delete;

  void FreeImages();
  // Replaces the image of slot index (0 to 7) and keys a non-null image with magenta. An index
  // outside 0 to 7 stores nothing (the image is freed) and answers 0.
  int SetImage(int index, std::unique_ptr<CxImageEx> image);
  // Width and height of image 0; 0 and out unchanged when slot 0 is empty.
  BOOL GetImageSize(SIZE* out) const;

  RECT position{};
  std::unique_ptr<CxImageEx> images[kImageCount];
  int visible = 0;
  int enabled = 0;
  int state = 0;
};

// Cuts a horizontal strip of four equal frames (normal, mouse-over, pressed, disabled) into slots
// 0 to 3 of set; remainder columns are dropped, slots 4 to 7 are not touched. Answers 1.
int SplitFourStateImage(StateImageSet* set, CxImageEx* image);
