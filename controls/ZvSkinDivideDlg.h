// The skin's two-window composition and candidate window (XML class "DivideDialog"). It draws
// nothing itself: it holds a composition window, a candidate window and two page buttons, lends
// the buttons to the part the skin names, gives both windows a common width (unless the
// candidates stand to the right), places them around the caret and pulls the candidate window
// towards the composition window by their canvases' transparent margins.
#pragma once

#include "controls/ZvDialogEx.h"

class CZvButton;
class CZvSkinComp;
class CZvSkinCand;

class CZvSkinDivideDlg : public CZvDialogEx {
 public:
  CZvSkinDivideDlg();
  ~CZvSkinDivideDlg() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int noFlatten) override;
  int UpdateLayout(int unused) override;
  // Stands at (0, 0) whatever location the skin gives it: its windows draw onto canvases of
  // their own that start at their top-left.
  void RecalcRect() override;
  CxImageSprite* GetImageSize(SIZE* out) override;
  int RemoveAllChildren() override;
  int CheckDrawRange() override;
  int CheckStretchArea() override;
  int CheckChildImages() override;
  CZvCtrlBase* ChildFromPoint(int x, int y) override;
  int SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                  int chineseBold, int latinBold, COLORREF color1, COLORREF color2) override;
  int SetCandFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                  int chineseBold, int latinBold, COLORREF color1, COLORREF color2) override;
  void SetCursorColors(const ColorList& colors) override;
  void SetCursor(COLORREF colour, int weight) override;
  void SetCanvasChanged(BOOL changed) override;
  BOOL IsPartCanvasChanged(int part) override;
  BOOL IsCanvasChanged() override;
  BOOL HasCompData() override;
  BOOL HasCandData() override;
  void SetUpdateFlags(int compChanged, int candChanged, int positionChanged) override;
  void ClearUpdateFlags() override;
  int ResetSavedSize(int part) override;
  int GetPageUpBtnRect(RECT* out, int* ownerPart) override;
  int GetPageDownBtnRect(RECT* out, int* ownerPart) override;
  int HitTestItem(const POINT* point, int* part) override;
  BOOL GetItemRect(RECT* out, int index, int* part) override;
  BOOL HitTestCharPos(int* item, int* character, const POINT* point, int* part) override;
  int HitTestPageBtn(int* button, int part, const POINT* point) override;
  int GetHelpBtnRect(RECT* out) override;
  void SetFixPageButtonPositon(BOOL fix) override;
  BOOL HitTestTipText(const POINT* point, int unused) override;
  BOOL HitTestHelpImage(const POINT* point, int unused) override;
  int HitTestUModeKey(int x, int y) override;
  BOOL GetUModeKeyRect(RECT* out, int key) override;
  int GetPartRects(RECT* comp, RECT* cand) override;
  CMemDIBSprite* GetCompSprite(BOOL whole) override;
  CMemDIBSprite* GetCandSprite(BOOL whole) override;
  int GetCompRect(RECT* out) override;
  int GetCandRect(RECT* out) override;
  void ClearPartCanvasChanged(int part) override;

  int BindChildren();
  void UpdatePageBtnStates();
  int PlaceWindows(int* placement);
  // Redraws the windows whose flag is set, then the transparent-margin adjustment.
  using CZvPanel::UpdateCanvas;
  int UpdateCanvas(int placement);
  void AdjustCandByTransArea(int placement);

  CZvSkinComp* GetComp() const { return comp_; }
  CZvSkinCand* GetCand() const { return cand_; }
  CZvButton* GetPageUp() const { return pageUp_; }
  CZvButton* GetPageDown() const { return pageDown_; }
  int GetLastCandPlacement() const { return lastCandPlacement_; }

 private:
  void LendPageButtons();
  void TakeBackPageButtons();

  CZvSkinComp* comp_ = nullptr;  // children, not owned
  CZvSkinCand* cand_ = nullptr;
  CZvButton* pageUp_ = nullptr;
  CZvButton* pageDown_ = nullptr;
  int compChanged_ = 0;
  int candChanged_ = 0;
  int positionChanged_ = 0;
  RECT compRect_{};
  RECT candRect_{};
  int lastCandPlacement_ = CandPlacementNone;
};
