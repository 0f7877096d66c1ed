// A skin button. Only its type is known to the engine so far: the engine collects the buttons
// whose names begin "HOT_BUTTON".
#pragma once

#include "controls/ZvCtrlBase.h"

class CZvButton : public CZvCtrlBase {};

// 1 for a button control whose name begins "HOT_BUTTON".
inline BOOL IsHotButton(CZvCtrlBase* control) {
  if (dynamic_cast<CZvButton*>(control) == nullptr) return 0;
  return control->GetName().starts_with(u"HOT_BUTTON") ? 1 : 0;
}
