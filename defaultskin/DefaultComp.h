// The built-in skin's composition window: the composition segments with the caret, the stroke
// keypad, the tip text and the inline candidates of the one-window style, the page buttons the
// pair lends it, and the bulb button with the option text as its label. In the two-window style
// it draws its own canvas; in the one-window style the pair draws its layers into the combined
// canvas.
#pragma once

#include <utility>
#include <vector>

#include "defaultskin/DefaultDialog.h"
#include "engine/SharedRecords.h"

// The bulb button strip: four frames of 62 x 27.
constexpr int kBulbButtonPng = 8600;

class CDefaultComp : public CDefaultDialog {
 public:
  CDefaultComp();
  ~CDefaultComp() override;

  // Binds the engine and loads the bulb strip. -> 1
  int Attach(CSkinEngine2* engine) override;
  int LoadButtonImages();
  int HitTestItem(const POINT* point, int* part) override;
  int GetItemRect(RECT* out, int index, int* part) override;

  // 1 when the data cache holds at least one segment.
  BOOL HasComposition() const;
  // The page-button sets of the pair (borrowed; null for none).
  void SetPageButtons(StateImageSet* pageUp, StateImageSet* pageDown) {
    pageUp_ = pageUp;
    pageDown_ = pageDown;
  }

  // Lays out the line in content coordinates and sizes the window; 0 when there is nothing.
  int UpdateData();
  // Widens the window to width and places everything in window coordinates.
  BOOL ArrangeToWidth(int width);
  // The window's own canvas (two-window style). -> 1
  int UpdateCanvas();
  void DrawBackground(CMemDIBSprite* canvas);
  void DrawImages(CMemDIBSprite* canvas);
  void DrawForeground(CMemDIBSprite* canvas);

  // Parts of the layout, public for the pair and for tests.
  void PlaceInlineItems();
  void CalcButtonArea();
  void OffsetContent();
  int CenterItemsVertically(int centre);
  void CenterSingleItem(int right, int limit);
  void ShiftForPosition();
  void DrawInlineItems(CMemDIBSprite* canvas);

  int GetCaretX() const { return caretX_; }
  int GetCaretTop() const { return caretTop_; }
  int GetCaretBottom() const { return caretBottom_; }
  const RECT& GetKeypadRect() const { return keypadRect_; }
  const StateImageSet& GetBulbButton() const { return bulb_; }

 private:
  // Border count m, half border h2, segmentation line count s.
  int BorderCount() const;
  int HalfBorder() const;
  int SegmentLineCount() const;
  // What the bottom edge takes: s + m, h2 + m or 2m by style, candidates and placement.
  int BottomBand() const;
  // Top of an element of height e centred between the top border and the bottom edge.
  int CentredTop(int e) const;
  bool InOneWindowStyle() const;
  int FirstImageWidth(const StateImageSet* set) const;
  int FirstImageHeight(const StateImageSet* set) const;
  void DrawSet(CMemDIBSprite* canvas, StateImageSet* set);

  // Where UpdateData left everything, in content coordinates: ArrangeToWidth starts from it each
  // time, so that arranging again without a new layout gives the same rectangles.
  struct ContentLayout {
    std::vector<RECT> segments;
    int caretX = 0;
    int caretTop = 0;
    int caretBottom = 0;
    RECT keypad{};
    RECT tip{};
    RECT option{};
    std::vector<std::pair<RECT, RECT>> items;  // label and text rectangle per candidate
  };
  void SaveContentLayout();
  // 0 when the data cache no longer holds the laid-out segments.
  bool RestoreContentLayout();
  // Moves everything the placement shift moves down by dy.
  void MoveShifted(int dy);

  ContentLayout content_;
  // The placement shift the arranged rectangles carry now.
  int appliedShift_ = 0;
  int caretX_ = 0;
  int caretTop_ = 0;
  int caretBottom_ = 0;
  StateImageSet* pageUp_ = nullptr;
  StateImageSet* pageDown_ = nullptr;
  StateImageSet bulb_;
  RECT keypadRect_{};
};
