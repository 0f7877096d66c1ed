// A button drawn from one horizontal strip of four equal frames (normal, mouse-over, pressed,
// disabled) kept under state ZVCS_UNDIFINE of member "ZV_BTN_BKGROUND"; the control's state
// (0..3, written by the owning window) picks the frame.
#pragma once

#include "controls/ZvStatic.h"

class CZvButton : public CZvStatic {
 public:
  CZvButton();
  ~CZvButton() override;

  int DispatchEvent(int a, int b, int c) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  // The strip, with out set to the current frame's size (0, 0 when no frame can be formed).
  CxImageSprite* GetImageSize(SIZE* out) override;
  // 1 when the point falls on a fully transparent pixel of the current frame.
  int IsPointTransparent(const POINT* point) override;
  BOOL CreatePreviewImage(CMemDIBSprite** out, int width, int height) override;
  int GetImageMemberIndex(const WCHAR* memberName) override;
  // Warns when the strip's width is not a multiple of 4. -> 1
  int CheckImage() override;
  // Errors when the frame is narrower or lower than the stretch margins. -> 1
  int CheckStretchArea() override;

  // Added after the static's operations: visible and enabled.
  virtual BOOL IsActive();

  // The strip from the sprite manager (out: its size, 0, 0 without one).
  CxImageSprite* GetStateStripSprite(SIZE* out) const;
  // The frame of the current state in the strip; 0 and an empty rectangle when none.
  BOOL GetStateFrameRect(CxImageSprite* strip, RECT* out) const;
};

// 1 for a button whose name begins "HOT_BUTTON" (case-sensitive).
BOOL IsHotButton(CZvCtrlBase* control);
