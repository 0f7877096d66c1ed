// The input-method state the windows draw: composition segments and caret, candidates with the
// highlighted one, tip and option (help) texts, page, help and candidate buttons, the sixteen
// status-bar buttons, the two picture-frame buttons, the loaded skin's hot buttons and the
// inputs of window placement. Every setter bumps a version counter only on a real change; the
// engine redraws the window groups whose counter moved.
#pragma once

#include <memory>
#include <vector>

#include "engine/SharedRecords.h"
#include "engine/StatusButtons.h"
#include "platform/WinTypes.h"

class CZvCtrlBase;
class CZvButton;

class CEngDataCache2 {
 public:
  static constexpr int kPicFrameEntryCount = 2;
  static constexpr int kNoCaret = 0xFF00FF;

  CEngDataCache2();
  virtual ~CEngDataCache2();
  CEngDataCache2(const CEngDataCache2&) = delete;
  CEngDataCache2& operator=(const CEngDataCache2&) = delete;

  // Replaces the segments unless kind and text (null equal to empty) match at every index;
  // the source stays the caller's. Answers 1.
  int SetCompSegments(const std::vector<const CompSegment*>& source);
  // One plain item per text; 0 and nothing changed for an empty list, else ReplaceCandItems.
  int SetCandidates(const std::vector<const WCHAR*>& texts);
  // Rebuilds the candidates (labels in the cache's label style) unless candidates are not forced
  // and text, kind, values and icon id match at every index. Answers 1.
  int ReplaceCandItems(const std::vector<const CandItem*>& source);
  // Index 0 or 1 only; rect may be null (then only the flags are compared and stored). Answers 1.
  int SetPicFrameEntry(int index, const RECT* rect, int enabled, int visible);
  // Appends control when it is a button not yet listed. Answers 1.
  int AddHotButton(CZvCtrlBase* control);
  // The tip text is non-empty and the tip style is 4.
  BOOL IsTipTextLink() const;

  // Writes of the engine, each bumping the version of its window group on a real change.
  // Status button: index 0 to 15 (anything else changes nothing); bumps when either flag differs.
  int SetStatusButton(int index, int enabled, int visible);
  // Stores the caret index and shows the caret when either differs.
  int SetCaret(int index);
  int SetHighlightIndex(int index);
  int SetCompShown(int shown);
  int SetCandShown(int shown);
  int SetPageUpDisabled(int disabled);
  int SetPageDownDisabled(int disabled);
  void BumpStatusVersion() { ++statusVersion; }
  void BumpCompCandVersion() { ++compCandVersion; }

  int tipShown = 0;
  int pageUpDisabled = 1;
  int pageDownDisabled = 1;
  int pageUpState = 0;    // CtrlStatus when enabled
  int pageDownState = 0;  // CtrlStatus when enabled
  int optionState = 0;    // CtrlStatus of the help (bulb) button
  int optionShown = 0;    // the help button and help text are shown
  int candButtonState = 0;
  std::vector<CZvButton*> hotButtons;  // not owned
  int candLayout = 3;  // 1 grid of three per row, 2 pictures beside the items, else one line
  std::vector<std::unique_ptr<CompSegment>> compSegments;
  int caretIndex = kNoCaret;
  OwnedText tipText;
  RECT tipRect{};
  int tipStyle = 1;  // 4: the tip is a link
  OwnedText optionText;
  RECT optionRect{};
  int keypadShown = 0;
  int compShown = 0;
  std::vector<std::unique_ptr<CandItem>> candItems;
  int highlightIndex = -1;
  int labelsShown = 1;
  int labelStyle = 0;  // 0 "1.", 1 "a."
  int candForced = 1;
  int candShown = 0;
  int accountBoundPressed = 0;
  int softKeyboardPressed = 0;
  ElementStateEntry statusButtons[kStatusButtonCount];
  int hoverButton = kStatusButtonNone;
  int pressedButton = kStatusButtonNone;
  OwnedText photoName;
  ElementStateEntry picFrameEntries[kPicFrameEntryCount];
  int caretLineBottom = 0;
  int caretLineHeight = 0;  // -1 switches the caret-line rule off
  POINT statusPos{};
  POINT caretPoint{};
  int keepPlacement = 0;  // non-zero switches the caret-line rule off
  int statusVersion = 0;
  int statusPlacementVersion = 0;
  int compCandVersion = 0;
  int compCandPlacementVersion = 0;
  int caretShown = 1;

 private:
  bool SegmentsEqual(const std::vector<const CompSegment*>& source) const;
  bool CandItemsEqual(const std::vector<const CandItem*>& source) const;
  int SetCompCandFlag(int* field, int value);
};
