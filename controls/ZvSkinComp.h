// The composition window of the two-window style (XML class "CompDialog"), inside the divided
// window: it shows the composition line (segments, caret, keypad, help area) and draws the page
// buttons the divided window lends it.
#pragma once

#include "controls/ZvCompLine.h"
#include "controls/ZvDialogEx.h"

class CZvButton;
class CZvSkinCand;

class CZvSkinComp : public CZvDialogEx {
 public:
  static constexpr COLORREF kDefaultCaretColor = 0x2D7D3E;

  CZvSkinComp();
  ~CZvSkinComp() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int noFlatten) override;
  int UpdateLayout(int minWidth) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  CZvCtrlBase* ChildFromPoint(int x, int y) override;
  int HitTestItem(const POINT* point, int* part) override;
  BOOL GetItemRect(RECT* out, int index, int* part) override;
  int GetHelpBtnRect(RECT* out) override;
  BOOL HitTestTipText(const POINT* point, int unused) override;
  int HitTestUModeKey(int x, int y) override;
  BOOL GetUModeKeyRect(RECT* out, int key) override;
  BOOL LoadBuiltinHelpImage() override;

  BOOL HasCompSegments() const;
  void MeasureHelpButton();
  void LayoutInlineItems();
  void OffsetContent();
  int CentreInlineItems(int y);
  void DrawInlineItems(CMemDIBSprite* canvas);

  void SetLinkedCand(CZvSkinCand* cand) { linkedCand_ = cand; }
  CZvSkinCand* GetLinkedCand() const { return linkedCand_; }
  void SetLentPageButtons(CZvButton* pageUp, CZvButton* pageDown) {
    lentPageUp_ = pageUp;
    lentPageDown_ = pageDown;
  }
  CZvButton* GetLentPageUp() const { return lentPageUp_; }
  CZvButton* GetLentPageDown() const { return lentPageDown_; }
  CZvCtrlBase* GetHelpButton() const { return helpButton_; }
  const CZvCompLine& GetLine() const { return line_; }

 private:
  BOOL ItemRect(int index, RECT* out);

  CZvSkinCand* linkedCand_ = nullptr;  // not owned
  CZvCompLine line_{CZvCompLine::Variant::Composition};
  CZvButton* lentPageUp_ = nullptr;    // not owned
  CZvButton* lentPageDown_ = nullptr;  // not owned
  CZvCtrlBase* helpButton_ = nullptr;  // not owned; any kind of control
};
