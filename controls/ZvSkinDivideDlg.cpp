/*
 * Drives the composition and candidate windows through measuring, layout, placing and drawing, and
 * forwards settings and queries to them. BindChildren finds the windows and page buttons among the
 * children, and until it has run most calls have nothing to act on. SetUpdateFlags then says what
 * has changed, and UpdateData does the work those flags ask for, in a fixed order. The flags stay
 * set until ClearUpdateFlags or the next SetUpdateFlags. Where a query takes a part number, 0
 * stands for the composition window and 1 for the candidate window.
 */
#include "controls/ZvSkinDivideDlg.h"

#include <algorithm>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvSkinCand.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinUniteDlg.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"

namespace {

constexpr WCHAR kPageUpName[] = u"分窗口的向前翻页按钮";
constexpr WCHAR kPageDownName[] = u"分窗口的向后翻页按钮";

}  // namespace

CZvCtrlBase* CreateDivideDialogCtrl() { return new CZvSkinDivideDlg(); }

CZvSkinDivideDlg::CZvSkinDivideDlg() { SetCtrlType(CTRL_TYPE_DIVIDEDIALOG); }

// The buttons are taken back first, so neither window still points at one when the base
// destructors run.
CZvSkinDivideDlg::~CZvSkinDivideDlg() {
  TakeBackPageButtons();
  comp_ = nullptr;
  cand_ = nullptr;
  pageUp_ = pageDown_ = nullptr;
}

// Undoes LendPageButtons and the change of parent made during layout. It has to run while the four
// pointers are still set, so callers clear them afterwards.
void CZvSkinDivideDlg::TakeBackPageButtons() {
  if (pageUp_ != nullptr) pageUp_->SetParent(this);
  if (pageDown_ != nullptr) pageDown_->SetParent(this);
  if (comp_ != nullptr) comp_->SetLentPageButtons(nullptr, nullptr);
  if (cand_ != nullptr) cand_->SetLentPageButtons(nullptr, nullptr);
}

int CZvSkinDivideDlg::SetSkinEngine(CSkinEngine2* engine) {
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  CZvPanel::SetSkinEngine(engine);
  BindChildren();
  // The two settings may have arrived before the windows were bound, when the setter could not
  // reach them, so the values kept here are handed on now.
  for (CZvDialogEx* window : {static_cast<CZvDialogEx*>(comp_), static_cast<CZvDialogEx*>(cand_)}) {
    if (window == nullptr) continue;
    window->SetFixPageButtonPositon(fixPageButtonPositon_);
    window->SetFixHelpButtonPositon(fixHelpButtonPositon_);
  }
  return 1;
}

// Starts from empty pointers, so a part the new skin lacks stays null; with several matches the
// last child wins. A child of the right control type but another class also gives null, through
// dynamic_cast.
int CZvSkinDivideDlg::BindChildren() {
  comp_ = nullptr;
  cand_ = nullptr;
  pageUp_ = pageDown_ = nullptr;
  for (CZvCtrlBase* child = GetFirstChild(); child != nullptr; child = GetNextChild(child)) {
    if (child->GetCtrlType() == CTRL_TYPE_COMPDIALOG) comp_ = dynamic_cast<CZvSkinComp*>(child);
    if (child->GetCtrlType() == CTRL_TYPE_CANDDIALOG) cand_ = dynamic_cast<CZvSkinCand*>(child);
    if (child->GetCtrlType() != CTRL_TYPE_BUTTON) continue;
    if (skinwin::NameIs(child, kPageUpName)) pageUp_ = dynamic_cast<CZvButton*>(child);
    if (skinwin::NameIs(child, kPageDownName)) pageDown_ = dynamic_cast<CZvButton*>(child);
  }
  // The skin's own locations are remembered because the composition window's layout moves the
  // buttons; UpdatePageBtnStates passes them on again at each content update.
  if (pageUp_ != nullptr) pageUpLocation_ = skinwin::SkinLocationOf(pageUp_);
  if (pageDown_ != nullptr) pageDownLocation_ = skinwin::SkinLocationOf(pageDown_);
  // The composition window takes its tip colour from the linked window; without a candidate window
  // the link is null and it uses its own font colour.
  if (comp_ != nullptr) comp_->SetLinkedCand(cand_);
  return 1;
}

// The windows give up the buttons and all pointers are cleared before the base class removes the
// children, so later calls find null and not a removed child.
int CZvSkinDivideDlg::RemoveAllChildren() {
  TakeBackPageButtons();
  comp_ = nullptr;
  cand_ = nullptr;
  pageUp_ = pageDown_ = nullptr;
  return CZvPanel::RemoveAllChildren();
}

void CZvSkinDivideDlg::RecalcRect() {
  CZvDialogEx::RecalcRect();
  // A dialog already at the origin keeps the base result. Otherwise the rectangle is moved there
  // with its size kept, so one at (30, 40) sized 200 by 100 becomes (0, 0, 200, 100), and the
  // children are worked out again from the new origin.
  if (rect_.left == 0 && rect_.top == 0) return;
  rect_ = RECT{0, 0, w_, h_};
  RecalcChildren();
}

CxImageSprite* CZvSkinDivideDlg::GetImageSize(SIZE* out) { return CZvCtrlBase::GetImageSize(out); }
int CZvSkinDivideDlg::CheckDrawRange() { return 1; }
int CZvSkinDivideDlg::CheckStretchArea() { return 1; }
int CZvSkinDivideDlg::CheckChildImages() { return 1; }

// ---- Forwarded settings ----

int CZvSkinDivideDlg::SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize,
                                  int latinSize, int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  int result = CZvDialogEx::SetCompFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold,
                                        color1, color2);
  // Both windows get the font, since each measures and draws with its own copy of the settings.
  // The value returned is that of the last window called: the candidate window if there is one,
  // else the composition window, else this dialog.
  for (CZvDialogEx* window : {static_cast<CZvDialogEx*>(comp_), static_cast<CZvDialogEx*>(cand_)}) {
    if (window != nullptr) {
      result = window->SetCompFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1,
                                   color2);
    }
  }
  return result;
}

int CZvSkinDivideDlg::SetCandFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize,
                                  int latinSize, int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  int result = CZvDialogEx::SetCandFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold,
                                        color1, color2);
  for (CZvDialogEx* window : {static_cast<CZvDialogEx*>(comp_), static_cast<CZvDialogEx*>(cand_)}) {
    if (window != nullptr) {
      result = window->SetCandFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1,
                                   color2);
    }
  }
  return result;
}

// The caret is drawn by the composition window alone, so nothing is stored here; the call has an
// effect only once that window is bound.
void CZvSkinDivideDlg::SetCursorColors(const ColorList& colors) {
  if (comp_ != nullptr) comp_->SetCursorColors(colors);
}

void CZvSkinDivideDlg::SetCursor(COLORREF colour, int weight) {
  if (comp_ != nullptr) comp_->SetCursor(colour, weight);
}

// The value is also kept in this dialog, from where SetSkinEngine passes it to windows bound
// later.
void CZvSkinDivideDlg::SetFixPageButtonPositon(BOOL fix) {
  if (comp_ != nullptr) comp_->SetFixPageButtonPositon(fix);
  if (cand_ != nullptr) cand_->SetFixPageButtonPositon(fix);
  CZvDialogEx::SetFixPageButtonPositon(fix);
}

// ---- Update ----

void CZvSkinDivideDlg::SetUpdateFlags(int compChanged, int candChanged, int positionChanged) {
  // The new values replace the old ones and are not merged with them, so a caller with several
  // changes must pass them together.
  compChanged_ = compChanged;
  candChanged_ = candChanged;
  positionChanged_ = positionChanged;
}

void CZvSkinDivideDlg::ClearUpdateFlags() { compChanged_ = candChanged_ = positionChanged_ = 0; }

void CZvSkinDivideDlg::UpdatePageBtnStates() {
  if (dataCache_ == nullptr) return;
  ApplyPageButtonState(pageUp_, dataCache_->pageUpDisabled, dataCache_->pageUpState, pageUpLocation_);
  ApplyPageButtonState(pageDown_, dataCache_->pageDownDisabled, dataCache_->pageDownState, pageDownLocation_);
}

void CZvSkinDivideDlg::LendPageButtons() {
  // A pageBtnRefer_ of 0 gives the buttons to the composition window, any other value to the
  // candidate window. The other window gets null pointers, so the pair is drawn and hit-tested by
  // one window at a time.
  const bool toComp = pageBtnRefer_ == 0;
  if (comp_ != nullptr) comp_->SetLentPageButtons(toComp ? pageUp_ : nullptr, toComp ? pageDown_ : nullptr);
  if (cand_ != nullptr) cand_->SetLentPageButtons(toComp ? nullptr : pageUp_, toComp ? nullptr : pageDown_);
}

int CZvSkinDivideDlg::UpdateData(int noFlatten) {
  noFlatten_ = noFlatten;
  const bool compDue = comp_ != nullptr && compChanged_;
  const bool candDue = cand_ != nullptr && candChanged_;
  // States and lending come before measuring, so that both windows work with the buttons they will
  // really show.
  if (compDue || candDue) {
    UpdatePageBtnStates();
    LendPageButtons();
  }
  bool updated = false;
  if (compDue) {
    comp_->UpdateData(noFlatten);
    updated = true;
  }
  if (candDue) {
    cand_->UpdateData(noFlatten);
    updated = true;
  }
  // Both windows are laid out again even if one alone was measured, because a new width in one can
  // change the common width of the other.
  if (updated) UpdateLayout(0);
  if (pageUp_ != nullptr && pageDown_ != nullptr && comp_ != nullptr && cand_ != nullptr) {
    pageUp_->SetVisible(1);
    pageDown_->SetVisible(1);
  }
  // PlaceWindows writes this only when the position flag is set and both windows exist; otherwise
  // it keeps CandPlacementNone.
  int placement = CandPlacementNone;
  if (positionChanged_ || updated) {
    PlaceWindows(&placement);
    if (placement != lastCandPlacement_) {
      lastCandPlacement_ = placement;
      if (placement != CandPlacementNone) updated = true;
    }
    if (updated) UpdateCanvas(placement);
  }
  // Comes after drawing, because the transparent margins are read from the canvases.
  if (positionChanged_ || updated) AdjustCandByTransArea(placement);
  return 1;
}

int CZvSkinDivideDlg::UpdateLayout(int unused) {
  (void)unused;
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr) return 1;
  SIZE size{0, 0};
  // A missing window counts as width 0 and so does not affect the maximum.
  int cw = comp_ != nullptr ? static_cast<int>(comp_->GetWindowSize(&size)->cx) : 0;
  int dw = cand_ != nullptr ? static_cast<int>(cand_->GetWindowSize(&size)->cx) : 0;
  // With widths of 240 and 300 both windows are laid out at 300; when display style and placement
  // are both 1 they keep 240 and 300.
  if (!(global->GetDisplayStyle() == 1 && global->GetCandPlacement() == 1)) cw = dw = std::max(cw, dw);
  if (comp_ != nullptr) comp_->UpdateLayout(cw);
  if (cand_ != nullptr) cand_->UpdateLayout(dw);
  return 1;
}

int CZvSkinDivideDlg::PlaceWindows(int* placement) {
  CSkinEngGlobal* global = GetGlobal();
  if (!positionChanged_ || GetSkinEngine() == nullptr || global == nullptr || dataCache_ == nullptr ||
      comp_ == nullptr || cand_ == nullptr) {
    return 1;
  }
  const POINT caret = dataCache_->caretPoint;
  // Without segments there is nothing to place: both windows go to (0, 0), while the stored
  // rectangles become empty ones at the caret, so GetPartRects still tells where the caret is.
  if (!comp_->HasCompSegments()) {
    comp_->SetPosition(0, 0);
    cand_->SetPosition(0, 0);
    compRect_ = candRect_ = RECT{caret.x, caret.y, caret.x, caret.y};
    if (placement != nullptr) *placement = CandPlacementNone;
    return 1;
  }
  SIZE compSize{0, 0};
  SIZE candSize{0, 0};
  comp_->GetWindowSize(&compSize);
  // A hidden candidate window keeps the size (0, 0), so no room is asked for it.
  if (dataCache_->candShown) cand_->GetWindowSize(&candSize);
  const POINT offset{compOffsetX_, compOffsetY_};
  const POINT point{skinwin::AddSaturated(caret.x, offset.x), skinwin::AddSaturated(caret.y, offset.y)};
  int place = global->GetCandPlacement();
  const bool sideways = place == CandPlacementRight || place == CandPlacementLeft;
  // Beside the composition window the candidates are given 5 extra units of width, which serve as
  // the gap. A window 300 wide is placed as 305; if it ends up on the right it moves 5 further
  // right, and on the left its position stays and the spare 5 lie at its right edge. Its rectangle
  // is 300 wide again in both cases.
  if (sideways) candSize.cx += 5;
  POINT compAt = point;
  POINT candAt = point;
  // place goes in as the wanted side and is read back afterwards, as the side actually used may
  // differ.
  PlaceCompCandNearCaret(global->GetWorkAreas(), &compAt, &candAt, &place, dataCache_->keepPlacement, offset, point,
                         compSize, candSize, global->GetDisplayStyle(), dataCache_->caretLineHeight,
                         dataCache_->caretLineBottom);
  if (place == CandPlacementRight || place == CandPlacementLeft) {
    candSize.cx -= 5;
    if (place == CandPlacementRight) candAt.x += 5;
  }
  comp_->SetPosition(compAt.x, compAt.y);
  comp_->SetCandPlacement(place);
  compRect_ = RECT{compAt.x, compAt.y, compAt.x + compSize.cx, compAt.y + compSize.cy};
  cand_->SetPosition(candAt.x, candAt.y);
  cand_->SetCandPlacement(place);
  candRect_ = RECT{candAt.x, candAt.y, candAt.x + candSize.cx, candAt.y + candSize.cy};
  if (placement != nullptr) *placement = place;
  return 1;
}

int CZvSkinDivideDlg::UpdateCanvas(int placement) {
  (void)placement;
  // The windows draw onto canvases of their own, so no target is passed; a window whose flag is
  // clear keeps its present canvas.
  if (comp_ != nullptr && compChanged_) comp_->UpdateCanvas(nullptr);
  if (cand_ != nullptr && candChanged_) cand_->UpdateCanvas(nullptr);
  return 1;
}

void CZvSkinDivideDlg::AdjustCandByTransArea(int placement) {
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr || comp_ == nullptr || cand_ == nullptr ||
      global->GetDisplayStyle() != 1) {
    return;
  }
  int cl = 0, ct = 0, cr = 0, cb = 0;
  int dl = 0, dt = 0, dr = 0, db = 0;
  comp_->GetCanvasTransArea(&cl, &ct, &cr, &cb);
  cand_->GetCanvasTransArea(&dl, &dt, &dr, &db);
  // The two margins that face each other are added up and the candidate window moves by the sum,
  // while the composition window stays. On the right, with 6 clear columns at the composition's
  // right edge and 4 at the candidates' left, it moves 10 to the left. The default case, for
  // candidates below, moves it up.
  switch (placement) {
    case CandPlacementRight:
      OffsetRect(&candRect_, -(cr + dl), 0);
      break;
    case CandPlacementAbove:
      OffsetRect(&candRect_, 0, ct + db);
      break;
    case CandPlacementLeft:
      OffsetRect(&candRect_, cl + dr, 0);
      break;
    default:
      OffsetRect(&candRect_, 0, -(cb + dt));
      break;
  }
  cand_->SetPosition(candRect_.left, candRect_.top);
}

// ---- Queries ----

BOOL CZvSkinDivideDlg::HasCompData() {
  if (comp_ == nullptr) return 1;
  return comp_->HasCompSegments();
}

BOOL CZvSkinDivideDlg::HasCandData() {
  if (cand_ == nullptr) return 1;
  CEngDataCache2* cache = cand_->GetDataCache();
  return cache != nullptr && !cache->candItems.empty() ? 1 : 0;
}

CMemDIBSprite* CZvSkinDivideDlg::GetCompSprite(BOOL whole) {
  (void)whole;
  return comp_ != nullptr ? comp_->GetCanvas() : nullptr;
}

CMemDIBSprite* CZvSkinDivideDlg::GetCandSprite(BOOL whole) {
  (void)whole;
  return cand_ != nullptr ? cand_->GetCanvas() : nullptr;
}

int CZvSkinDivideDlg::GetCompRect(RECT* out) {
  if (comp_ == nullptr) return 0;
  comp_->GetWindowRect(out);
  return 1;
}

int CZvSkinDivideDlg::GetCandRect(RECT* out) {
  if (cand_ == nullptr) return 0;
  cand_->GetWindowRect(out);
  return 1;
}

// Gives the rectangles stored by PlaceWindows, the candidates' one including the shift for
// transparent margins, whereas GetCompRect and GetCandRect ask the windows themselves.
int CZvSkinDivideDlg::GetPartRects(RECT* comp, RECT* cand) {
  if (comp != nullptr) *comp = compRect_;
  if (cand != nullptr) *cand = candRect_;
  return 1;
}

int CZvSkinDivideDlg::HitTestItem(const POINT* point, int* part) {
  if (part == nullptr) return -1;
  if (*part == 0) return comp_ != nullptr ? comp_->HitTestItem(point, part) : -1;
  if (*part == 1) return cand_ != nullptr ? cand_->HitTestItem(point, part) : -1;
  return -1;
}

BOOL CZvSkinDivideDlg::GetItemRect(RECT* out, int index, int* part) {
  return cand_ != nullptr ? cand_->GetItemRect(out, index, part) : 0;
}

BOOL CZvSkinDivideDlg::HitTestCharPos(int* item, int* character, const POINT* point, int* part) {
  return cand_ != nullptr ? cand_->HitTestCharPos(item, character, point, part) : 0;
}

int CZvSkinDivideDlg::GetHelpBtnRect(RECT* out) { return comp_ != nullptr ? comp_->GetHelpBtnRect(out) : 0; }

int CZvSkinDivideDlg::HitTestUModeKey(int x, int y) {
  return comp_ != nullptr ? comp_->HitTestUModeKey(x, y) : CUSprite::kNoKey;
}

BOOL CZvSkinDivideDlg::GetUModeKeyRect(RECT* out, int key) {
  if (out != nullptr) *out = RECT{};
  return comp_ != nullptr ? comp_->GetUModeKeyRect(out, key) : 0;
}

BOOL CZvSkinDivideDlg::HitTestTipText(const POINT* point, int unused) {
  // The tip is looked for where it is shown: the composition window draws it in display style 0
  // alone, so any other style is answered by the candidate window.
  CZvDialogEx* window = ReadDisplayStyle() != 0 ? static_cast<CZvDialogEx*>(cand_) : comp_;
  return window != nullptr ? window->HitTestTipText(point, unused) : 0;
}

BOOL CZvSkinDivideDlg::HitTestHelpImage(const POINT* point, int unused) {
  CZvDialogEx* window = ReadDisplayStyle() != 0 ? static_cast<CZvDialogEx*>(cand_) : comp_;
  return window != nullptr ? window->HitTestHelpImage(point, unused) : 0;
}

int CZvSkinDivideDlg::GetPageUpBtnRect(RECT* out, int* ownerPart) {
  return PageButtonRect(pageUp_, pageBtnRefer_, out, ownerPart);
}

int CZvSkinDivideDlg::GetPageDownBtnRect(RECT* out, int* ownerPart) {
  return PageButtonRect(pageDown_, pageBtnRefer_, out, ownerPart);
}

int CZvSkinDivideDlg::HitTestPageBtn(int* button, int part, const POINT* point) {
  return HitTestPageButtons(this, button, part, point);
}

void CZvSkinDivideDlg::SetCanvasChanged(BOOL changed) {
  if (comp_ != nullptr) comp_->SetCanvasChanged(changed);
  if (cand_ != nullptr) cand_->SetCanvasChanged(changed);
}

BOOL CZvSkinDivideDlg::IsCanvasChanged() {
  const BOOL comp = comp_ != nullptr && comp_->IsCanvasChanged();
  const BOOL cand = cand_ != nullptr && cand_->IsCanvasChanged();
  return comp || cand ? 1 : 0;
}

BOOL CZvSkinDivideDlg::IsPartCanvasChanged(int part) {
  if (part == 0) return comp_ != nullptr ? comp_->IsCanvasChanged() : 0;
  if (part == 1) return cand_ != nullptr ? cand_->IsCanvasChanged() : 0;
  return 0;
}

void CZvSkinDivideDlg::ClearPartCanvasChanged(int part) {
  if (part == 0 && comp_ != nullptr) comp_->SetCanvasChanged(0);
  if (part == 1 && cand_ != nullptr) cand_->SetCanvasChanged(0);
}

int CZvSkinDivideDlg::ResetSavedSize(int part) {
  if (part == 0 && comp_ != nullptr) return comp_->ResetSavedSize(part);
  if (part == 1 && cand_ != nullptr) return cand_->ResetSavedSize(part);
  return 0;
}

// Takes x and y relative to the top-left corner of the area both windows cover. With the
// composition at (100, 200) and the candidates at (100, 245), both rectangles shift by (-100,
// -200), so the candidates start at (0, 45) and the point (10, 50) can fall on them.
CZvCtrlBase* CZvSkinDivideDlg::ChildFromPoint(int x, int y) {
  if (comp_ == nullptr || cand_ == nullptr) return nullptr;
  RECT compRect{};
  RECT candRect{};
  GetCompRect(&compRect);
  GetCandRect(&candRect);
  const int dx = -std::min(compRect.left, candRect.left);
  const int dy = -std::min(compRect.top, candRect.top);
  OffsetRect(&compRect, dx, dy);
  OffsetRect(&candRect, dx, dy);
  const POINT point{x, y};
  // A window that is hit but has no child at the point answers with itself; a disabled or hidden
  // one gives null.
  auto pick = [x, y](CZvDialogEx* window) -> CZvCtrlBase* {
    if (!window->HitTest(x, y) || !window->IsEnabled() || !window->IsVisible()) return nullptr;
    CZvCtrlBase* child = window->ChildFromPoint(x, y);
    return child != nullptr ? child : window;
  };
  // The composition window is asked first, so it wins where the two rectangles overlap, even if
  // pick then returns null.
  if (skinwin::Holds(compRect, &point)) return pick(comp_);
  if (skinwin::Holds(candRect, &point)) return pick(cand_);
  return nullptr;
}
