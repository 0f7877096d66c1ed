// A skin's status bar window.
#pragma once

#include "controls/ZvDialogEx.h"

class CZvSkinStatus : public CZvDialogEx {
 public:
  void ClearUpdateFlags() override {
    dataChanged = 0;
    placementChanged = 0;
  }

  // Set by the engine before every UpdateData.
  int dataChanged = 0;
  int placementChanged = 0;
};
