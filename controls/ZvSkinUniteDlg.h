// The skin's one-window composition and candidate window (XML class "UniteDialog"): one canvas
// with the composition line on top, the candidates below, a divider line between them and the
// page and help buttons taken from the skin's children. It lays out both parts, places itself
// near the caret inside the monitor's work area and draws its canvas.
#pragma once

#include <memory>

#include "controls/ZvCompLine.h"
#include "controls/ZvDialogEx.h"

class CZvButton;

class CZvSkinUniteDlg : public CZvDialogEx {
 public:
  CZvSkinUniteDlg();
  ~CZvSkinUniteDlg() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int noFlatten) override;
  int UpdateLayout(int unused) override;
  BOOL IsPartCanvasChanged(int part) override;
  BOOL HasCompData() override;
  BOOL HasCandData() override;
  void SetUpdateFlags(int compChanged, int candChanged, int positionChanged) override;
  void ClearUpdateFlags() override;
  int GetPageUpBtnRect(RECT* out, int* ownerPart) override;
  int GetPageDownBtnRect(RECT* out, int* ownerPart) override;
  int HitTestItem(const POINT* point, int* part) override;
  BOOL GetItemRect(RECT* out, int index, int* part) override;
  int HitTestPageBtn(int* button, int part, const POINT* point) override;
  int GetHelpBtnRect(RECT* out) override;
  BOOL HitTestTipText(const POINT* point, int unused) override;
  int HitTestUModeKey(int x, int y) override;
  BOOL GetUModeKeyRect(RECT* out, int key) override;
  int GetPartRects(RECT* comp, RECT* cand) override;
  CMemDIBSprite* GetCompSprite(BOOL whole) override;
  CMemDIBSprite* GetCandSprite(BOOL whole) override;
  int GetCompRect(RECT* out) override;
  int GetCandRect(RECT* out) override;
  void ClearPartCanvasChanged(int part) override;
  BOOL LoadBuiltinHelpImage() override;

  int BindChildren();
  void UpdatePageBtnStates();
  void UpdateCompData();
  void UpdateCandData();
  int PlaceWindow(int* placement);
  // The window's own drawing (the canvas slot stays the panel's).
  using CZvPanel::UpdateCanvas;
  int UpdateCanvas();
  int CandItemsCentreY();
  void OffsetCandItems();
  void MeasureHelpButton();
  void LayoutInlineItems();
  void OffsetCompItems();
  int CentreInlineItems(int y);

  CZvCtrlBase* GetPageUp() const { return pageUp_; }
  CZvCtrlBase* GetPageDown() const { return pageDown_; }
  CZvCtrlBase* GetDivider() const { return divider_; }
  CZvCtrlBase* GetHelpButton() const { return helpButton_; }
  int GetCompPartWidth() const { return compPartWidth_; }
  int GetCompPartHeight() const { return compPartHeight_; }
  int GetCandPartWidth() const { return candPartWidth_; }
  int GetCandPartHeight() const { return candPartHeight_; }
  int GetCandContentWidth() const { return candContentWidth_; }
  int GetCandContentHeight() const { return candContentHeight_; }
  const CZvCompLine& GetLine() const { return line_; }

 private:
  void PageButtonsToCompLine(int* buttonsLeft);
  void PageButtonsToCandItems(int* buttonsLeft);
  void DrawCandidates(CMemDIBSprite* canvas);

  CZvCtrlBase* pageUp_ = nullptr;    // children, not owned; any kind of control
  CZvCtrlBase* pageDown_ = nullptr;
  CZvCtrlBase* divider_ = nullptr;
  CZvCtrlBase* helpButton_ = nullptr;
  CtrlLocation helpLocation_{};
  int compChanged_ = 0;
  int candChanged_ = 0;
  int positionChanged_ = 0;
  RECT compRect_{};
  RECT candRect_{};
  CZvCompLine line_{CZvCompLine::Variant::United};
  int candContentWidth_ = 0;
  int candContentHeight_ = 0;
  int compPartWidth_ = 0;
  int compPartHeight_ = 0;
  int candPartWidth_ = 0;
  int candPartHeight_ = 0;
  std::unique_ptr<CMemDIBSprite> compPartCopy_;
  std::unique_ptr<CMemDIBSprite> candPartCopy_;
};

// State of a page button from the cache: 3 when disabled, else the cached state with 3 as 0;
// then the button's skin location is restored.
void ApplyPageButtonState(CZvCtrlBase* button, int disabled, int state, const CtrlLocation& location);
// The page-button hit test shared by both composition/candidate windows. -> 1
int HitTestPageButtons(CZvDialogEx* window, int* button, int part, const POINT* point);
// The absolute rectangle of a page button and its owner part (1 when refer is not 0). 0 without it.
int PageButtonRect(CZvCtrlBase* button, int refer, RECT* out, int* ownerPart);
