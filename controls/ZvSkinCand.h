// The candidate window of the two-window style (XML class "CandDialog"), inside the divided
// window: lays out the candidates in a column or a grid, puts the tip text below them and the
// built-in help image beside every candidate of kind 4, sizes itself from content, margins and
// background (never lower than at its last layout while the display style stays) and draws its
// canvas.
#pragma once

#include "controls/ZvDialogEx.h"

class CZvButton;

class CZvSkinCand : public CZvDialogEx {
 public:
  CZvSkinCand();
  ~CZvSkinCand() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int noFlatten) override;
  int UpdateLayout(int minWidth) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  CZvCtrlBase* ChildFromPoint(int x, int y) override;
  int HitTestItem(const POINT* point, int* part) override;
  BOOL GetItemRect(RECT* out, int index, int* part) override;
  BOOL HitTestTipText(const POINT* point, int unused) override;
  BOOL HitTestHelpImage(const POINT* point, int unused) override;
  BOOL LoadBuiltinHelpImage() override;

  // Moves the laid-out candidates, tip and help image from where they were measured by the
  // margins; running it again without a new measurement leaves them where they are.
  void OffsetCandItems();
  // The page buttons the divided window lends (none to take them back).
  void SetLentPageButtons(CZvButton* pageUp, CZvButton* pageDown) {
    lentPageUp_ = pageUp;
    lentPageDown_ = pageDown;
  }
  CZvButton* GetLentPageUp() const { return lentPageUp_; }
  CZvButton* GetLentPageDown() const { return lentPageDown_; }
  int GetExtraTopOffset() const { return extraTopOffset_; }

 private:
  BOOL ItemRect(int index, RECT* out);

  int extraTopOffset_ = 0;
  POINT offset_{};  // how far the content has been moved from where it was measured
  CZvButton* lentPageUp_ = nullptr;    // not owned
  CZvButton* lentPageDown_ = nullptr;  // not owned
};
