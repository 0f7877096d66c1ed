// The composition line of a skin window: the composition segments with the caret, the stroke
// keypad, the inline candidates (kinds 1 and 2) and the tip text of the one-window style, and the
// help area (a help button of the skin or the built-in help image) with the option text. The
// united window's composition part and the composition window measure, place and draw it the
// same way; the few points where they differ are the line's Variant.
#pragma once

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CZvDialogEx;
class CZvCtrlBase;
class CMemDIBSprite;
struct CtrlLocation;

class CZvCompLine {
 public:
  enum class Variant {
    United,       // composition part of the united window
    Composition,  // composition window of the divided window
  };

  explicit CZvCompLine(Variant variant) : variant_(variant) {}

  // Measures the line (segments, caret, keypad room, inline candidates, tip, help) and answers
  // its width with margins and help area; 0 without engine, global, cache, segments or fonts.
  // lastMeasure receives the result of the last segment or caret-prefix measurement.
  int Measure(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton, int* lastMeasure);
  // The help area's size and the cache's option rectangle.
  void MeasureHelpButton(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton);
  // The inline candidates after the content (one-window style).
  void LayoutInlineItems(CZvDialogEx* window);
  // Moves the laid-out line from its measured place by the margins (dy adds the vertical text
  // offset). Running it again without a new measurement leaves the line where it is.
  void Offset(CZvDialogEx* window);
  // Centres the inline candidates on y; their right-most text edge (0 when none).
  int CentreInlineItems(CZvDialogEx* window, int y);
  // Places the keypad beside the text, vertically centred on the caret.
  void PlaceKeypad(CZvDialogEx* window);
  // Places the help area and the option text; buttonsLeft (B) shrinks to the help area's left.
  // pageUpLeft is the page-up button's left edge, or the window width without one.
  // skinLocation is the help button's skin location (the united window keeps its x and alignment).
  void PlaceHelp(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton, const CtrlLocation* skinLocation,
                 int pageUpLeft, int* buttonsLeft);
  // The text end E: the keypad's right when placed, else the last segment's right + left margin.
  int TextEnd(CZvDialogEx* window);
  // Places the tip text between the text end and the buttons (one-window style); the text end
  // moves to inlineRight when that is larger. Answers whether the tip was placed.
  bool PlaceTip(CZvDialogEx* window, int inlineRight, int buttonsLeft, int* textEnd);

  void DrawKeypad(CZvDialogEx* window, CMemDIBSprite* canvas);
  void DrawBuiltinHelp(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton, CMemDIBSprite* canvas);
  void DrawCaret(CZvDialogEx* window, CMemDIBSprite* canvas);
  void DrawSegments(CZvDialogEx* window, CMemDIBSprite* canvas);
  void DrawOptionText(CZvDialogEx* window, CMemDIBSprite* canvas);

  // Whether the shown, non-empty tip text holds the point.
  BOOL HitTestTip(CZvDialogEx* window, const POINT* point);
  // The keypad key (0 to 6) under a window point, 7 when none or the keypad is not shown.
  int HitTestKey(CZvDialogEx* window, int x, int y);
  // The key's rectangle in window coordinates; 0 (out zeroed) when the keypad is not shown.
  BOOL KeyRect(CZvDialogEx* window, RECT* out, int key);

  // Forgets the measured line (empty line).
  void Clear();

  int contentWidth = 0;
  int lineHeight = 0;
  RECT caretRect{};
  RECT keypadRect{};
  int verticalOffset = 0;  // the composition window centres its line in a taller background
  int laidOutSegments = 0;  // the first segments measured in this pass
  bool keypadPlaced = false;
  bool tipPlaced = false;

 private:
  Variant variant_;
  POINT offset_{};      // how far the line has been moved from where it was measured
  RECT keypadRoom_{};   // the keypad's room as measured
};
