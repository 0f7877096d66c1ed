// The built-in skin's candidate window: the numbered candidates in one row (one-window style),
// one column (two-window style) or a grid of three per row, with labels, the highlighted
// candidate in the highlight colour, image items, pictures beside items, the candidate button
// beside items of kind 4, and the tip text below the list in the two-window style.
#pragma once

#include "defaultskin/DefaultDialog.h"
#include "engine/SharedRecords.h"

// The candidate button strip: four frames of 17 x 17.
constexpr int kCandButtonPng = 8602;

class CDefaultCand : public CDefaultDialog {
 public:
  CDefaultCand();
  ~CDefaultCand() override;

  // Binds the engine and loads the button strip. -> 1
  int Attach(CSkinEngine2* engine) override;
  int LoadButtonImages();
  int HitTestItem(const POINT* point, int* part) override;
  int GetItemRect(RECT* out, int index, int* part) override;

  // Lays out the candidates and sizes the window; 0 without engine, global, cache or description.
  int UpdateData();
  // The window's own canvas (two-window style). -> 1
  int UpdateCanvas();
  void DrawBackground(CMemDIBSprite* canvas, int y);
  void DrawForeground(CMemDIBSprite* canvas, int y);
  void ShiftForPosition();

  // The laid-out bounds, pen position, row height and widest item of a layout pass.
  struct LayoutResult {
    RECT bounds{};
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
  };
  void LayoutItemsInLine(LayoutResult* result, int x0, int y0, HFONT candFont, HFONT smallFont);
  void LayoutItemsInGrid(LayoutResult* result, int x0, int y0, HFONT candFont, HFONT smallFont);

  const StateImageSet& GetButton() const { return button_; }

 private:
  int BorderCount() const;
  int HalfBorder() const;
  // The test rectangle of item i (window coordinates, moved by the vertical shift).
  RECT ItemTestRect(const CandItem* item) const;
  bool IsShown(const CandItem* item) const;
  // Measures the item's label and text (or picture) into its rectangles at (x, y).
  void PlaceItem(CandItem* item, int* x, int y, int imageLimit, HFONT candFont, HFONT smallFont, int* used,
                 int* width, int* height);

  StateImageSet button_;
};
