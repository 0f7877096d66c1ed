// The words of skin XML for control states and control events, and their numbers.
#pragma once

#include "platform/WinTypes.h"

// Control states: the index of a control's per-state image table.
enum CtrlStatus {
  ZVCS_NORMAL = 0,
  ZVCS_MOUSEOVER = 1,
  ZVCS_PRESSED = 2,
  ZVCS_DISABLE = 3,
  ZVCS_HASFOCUS = 4,
  ZVCS_LOSTFOCUS = 5,
  ZVCS_HIDDEN = 6,
  ZVCS_UNDIFINE = 7,  // a button keeps its four-frame strip under this state
};

// Control events: the index of a control's event-script table.
enum CtrlEvent {
  KEV_INIT = 0,
  KEV_MOUSEIN = 1,
  KEV_MOUSEMOVE = 2,
  KEV_MOUSELEAVE = 3,
  KEV_SETFOCUS = 4,
  KEV_KILLFOCUS = 5,
  KEV_BN_CLICKED = 32,
};

class CZvSuEnMap {
 public:
  virtual ~CZvSuEnMap() = default;

  // The CtrlStatus of a state name (exact, case-sensitive); -1 for any other, empty or null name.
  int GetStatusValue(const WCHAR* name) const;
  // The CtrlEvent of an event name (exact, case-sensitive); -1 for any other, empty or null name.
  int GetEventValue(const WCHAR* name) const;
  // The name of a state or event number; null for a number outside the table.
  static const WCHAR* GetStatusName(int value);
  static const WCHAR* GetEventName(int value);
};
