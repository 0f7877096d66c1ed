// A control that draws one image (member "ZV_IMAGEBOX_BKGROUND", state 0) over its rectangle
// with its nine-grid stretch settings, smoothed.
#pragma once

#include "controls/ZvStatic.h"

class CZvImageBox : public CZvStatic {
 public:
  CZvImageBox();
  ~CZvImageBox() override;

  int UpdateCanvas(CMemDIBSprite* canvas) override;
  // The image of member 0, state 0, with its natural size.
  CxImageSprite* GetImageSize(SIZE* out) override;
  BOOL CreatePreviewImage(CMemDIBSprite** out, int width, int height) override;
  int GetImageMemberIndex(const WCHAR* memberName) override;
  int CheckStretchArea() override;

 protected:
  // Whether a control with the given visible group is shown while the current group is
  // currentGroup.
  static bool IsGroupShown(int visibleGroup, int currentGroup);
  // The engine global's current group for the window this box lies in.
  int GetCurrentGroup() const;
};
