/*
 * Lays out and draws composition and candidates as two stacked parts of one canvas. SetUpdateFlags
 * says what changed, and UpdateData acts on it: it measures each part from its own origin, agrees
 * on a common size, lets UpdateLayout shift everything into window coordinates, places the window
 * and draws. The composition line is delegated to line_, which is handed this window on each call.
 * Item and tip rectangles live in the data cache, where layout writes them and drawing and hit
 * tests read them, so those two depend on a finished layout.
 */
#include "controls/ZvSkinUniteDlg.h"

#include <algorithm>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvStatic.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageSprite.h"

namespace {

// BindChildren looks the skin's children up by these four names, so a changed text would no longer
// find the control in skins that use it.
constexpr WCHAR kPageUpName[] = u"同窗口的向前翻页按钮";
constexpr WCHAR kPageDownName[] = u"同窗口的向后翻页按钮";
constexpr WCHAR kDividerName[] = u"同窗口的分割线";
constexpr WCHAR kHelpButtonName[] = u"同窗口的帮助按钮";
constexpr int kUniteHelpPng = 8601;
constexpr int kMinCompPartWidth = 160;
constexpr int kMinCandPartWidth = 120;
constexpr int kCtrlStatusDisable = 3;

using skinwin::HasText;
using skinwin::Holds;

}  // namespace

CZvCtrlBase* CreateUniteDialogCtrl() { return new CZvSkinUniteDlg(); }

void ApplyPageButtonState(CZvCtrlBase* button, int disabled, int state, const CtrlLocation& location) {
  if (button == nullptr) return;
  // A cached state of 3 must not make an enabled button look disabled: disabled 0 with state 3
  // gives 0, and disabled 1 with state 1 gives 3.
  button->SetState(disabled ? kCtrlStatusDisable : (state == kCtrlStatusDisable ? 0 : state));
  // Layout overwrites the button's y, so each pass starts again from the skin's own location
  // instead of the last result.
  button->SetLocationRecord(&location);
}

int PageButtonRect(CZvCtrlBase* button, int refer, RECT* out, int* ownerPart) {
  if (button == nullptr) return 0;
  if (out != nullptr) *out = button->GetRect();
  if (ownerPart != nullptr) *ownerPart = refer != 0 ? CompCandPartCand : CompCandPartComp;
  return 1;
}

int HitTestPageButtons(CZvDialogEx* window, int* button, int part, const POINT* point) {
  // The answer is in *button: 0 for page up, 1 for page down, 2 for neither. The return value is 1
  // in each case and does not tell whether a button was hit.
  if (button != nullptr) *button = 2;
  RECT rect{};
  int owner = CompCandPartNone;
  if (!window->GetPageUpBtnRect(&rect, &owner)) rect = RECT{};
  // A button counts only when it belongs to the part being asked about. Page up is tested first
  // and wins where the two overlap.
  if (owner == part && Holds(rect, point)) {
    if (button != nullptr) *button = 0;
    return 1;
  }
  rect = RECT{};
  owner = CompCandPartNone;
  if (!window->GetPageDownBtnRect(&rect, &owner)) rect = RECT{};
  if (owner == part && Holds(rect, point) && button != nullptr) *button = 1;
  return 1;
}

CZvSkinUniteDlg::CZvSkinUniteDlg() { SetCtrlType(CTRL_TYPE_UNITEDIALOG); }

CZvSkinUniteDlg::~CZvSkinUniteDlg() {
  compPartCopy_.reset();
  candPartCopy_.reset();
  pageUp_ = pageDown_ = helpButton_ = nullptr;
  divider_ = nullptr;
}

int CZvSkinUniteDlg::SetSkinEngine(CSkinEngine2* engine) {
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  CZvPanel::SetSkinEngine(engine);
  // Children are bound after the base class has taken the engine, and the help image is loaded
  // last because it needs both the engine and its global object.
  BindChildren();
  LoadBuiltinHelpImage();
  return 1;
}

BOOL CZvSkinUniteDlg::LoadBuiltinHelpImage() {
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr) return 0;
  return defaultdraw::LoadStateStrip(global->GetModule(), kUniteHelpPng, &helpImage_) ? 1 : 0;
}

int CZvSkinUniteDlg::BindChildren() {
  pageUp_ = pageDown_ = nullptr;
  // The walk covers direct children and does not stop at a match, so the last child with a given
  // name is the one kept.
  for (CZvCtrlBase* child = GetFirstChild(); child != nullptr; child = GetNextChild(child)) {
    if (skinwin::NameIs(child, kPageUpName)) pageUp_ = child;
    if (skinwin::NameIs(child, kPageDownName)) pageDown_ = child;
    if (skinwin::NameIs(child, kDividerName)) divider_ = child;
    if (skinwin::NameIs(child, kHelpButtonName)) helpButton_ = child;
  }
  // The skin's locations are saved here, before any layout moves the controls, so that later
  // passes can go back to them.
  if (pageUp_ != nullptr) pageUpLocation_ = skinwin::SkinLocationOf(pageUp_);
  if (pageDown_ != nullptr) pageDownLocation_ = skinwin::SkinLocationOf(pageDown_);
  // The divider is a line stretched along the border: drawn unsmoothed, so that it stays sharp.
  if (auto* line = dynamic_cast<CZvStatic*>(divider_)) line->SetSmoothing(0);
  if (helpButton_ != nullptr) helpLocation_ = skinwin::SkinLocationOf(helpButton_);
  return 1;
}

void CZvSkinUniteDlg::UpdatePageBtnStates() {
  if (dataCache_ == nullptr) return;
  ApplyPageButtonState(pageUp_, dataCache_->pageUpDisabled, dataCache_->pageUpState, pageUpLocation_);
  ApplyPageButtonState(pageDown_, dataCache_->pageDownDisabled, dataCache_->pageDownState, pageDownLocation_);
}

void CZvSkinUniteDlg::SetUpdateFlags(int compChanged, int candChanged, int positionChanged) {
  compChanged_ = compChanged;
  candChanged_ = candChanged;
  positionChanged_ = positionChanged;
}

void CZvSkinUniteDlg::ClearUpdateFlags() { compChanged_ = candChanged_ = positionChanged_ = 0; }

BOOL CZvSkinUniteDlg::HasCompData() { return dataCache_ != nullptr && !dataCache_->compSegments.empty(); }

BOOL CZvSkinUniteDlg::HasCandData() { return dataCache_ != nullptr && !dataCache_->candItems.empty(); }

int CZvSkinUniteDlg::UpdateData(int noFlatten) {
  noFlatten_ = noFlatten;
  if (GetSkinEngine() == nullptr || GetGlobal() == nullptr) return 0;
  bool updated = false;
  if (compChanged_ || candChanged_) {
    UpdatePageBtnStates();
    UpdateCompData();
    UpdateCandData();
    // The window is as wide as the wider part and as high as both together, but never smaller than
    // the background picture. Parts of 240x40 and 320x90 give 320x130; a picture 200 high raises
    // that to 320x200.
    width_ = std::max(compPartWidth_, candPartWidth_);
    height_ = compPartHeight_ + candPartHeight_;
    if (CxImageSprite* picture = GetBackgroundSprite()) {
      const SIZE size = skinwin::SpriteSize(picture);
      width_ = std::max(width_, static_cast<int>(size.cx));
      height_ = std::max(height_, static_cast<int>(size.cy));
    }
    compPartWidth_ = candPartWidth_ = width_;
    if (dataCache_ != nullptr && ReadDisplayStyle() == 0) {
      // Height added by the picture is shared above and below the candidates: (200 - 40 - 90) / 2
      // moves them down by 35. OffsetRect adds to what is there, so this relies on UpdateCandData
      // having just laid the items out afresh.
      const int dy = (height_ - compPartHeight_ - candPartHeight_) / 2;
      for (auto& owned : dataCache_->candItems) {
        if (owned == nullptr) continue;
        OffsetRect(&owned->labelRect, 0, dy);
        OffsetRect(&owned->textRect, 0, dy);
        if (dataCache_->candLayout == 2) OffsetRect(&owned->iconRect, 0, dy);
      }
    }
    // Comes after the common size is settled, because the divider, the page buttons and the text
    // limit are all placed from width_ and height_.
    UpdateLayout(0);
    updated = true;
  }
  // Page buttons are shown and hidden as a pair, and only when there is composition text. This
  // runs before drawing, so the canvas shows the new visibility.
  if (pageUp_ != nullptr && pageDown_ != nullptr) {
    const BOOL shown = HasCompData();
    pageUp_->SetVisible(shown);
    pageDown_->SetVisible(shown);
  }
  if (positionChanged_ || updated) {
    int placement = 0;
    PlaceWindow(&placement);
    // A mere change of position keeps the existing canvas; only a new layout is drawn again.
    if (updated) UpdateCanvas();
  }
  return 1;
}

// These four pass the work on to line_, which gets this window as its context and keeps the line's
// own measurements.
void CZvSkinUniteDlg::MeasureHelpButton() { line_.MeasureHelpButton(this, &helpImage_, helpButton_); }
void CZvSkinUniteDlg::LayoutInlineItems() { line_.LayoutInlineItems(this); }
void CZvSkinUniteDlg::OffsetCompItems() { line_.Offset(this); }
int CZvSkinUniteDlg::CentreInlineItems(int y) { return line_.CentreInlineItems(this, y); }

void CZvSkinUniteDlg::UpdateCompData() {
  int lastMeasure = 0;
  const int lineWidth = line_.Measure(this, &helpImage_, helpButton_, &lastMeasure);
  // With no segment laid out the part shrinks to nothing, without the minimum width or the margin.
  if (line_.laidOutSegments == 0) {
    compPartWidth_ = compPartHeight_ = 0;
    return;
  }
  compPartWidth_ = defaultdraw::RoundUpTo8(std::max(lineWidth, kMinCompPartWidth));
  // The top margin is counted here and the bottom margin in the candidate part, so their sum holds
  // each once. A line of 30, dividerTop_ 4 and margin 6 give 40.
  compPartHeight_ = line_.lineHeight + dividerTop_ + GetMargins().top;
}

void CZvSkinUniteDlg::UpdateCandData() {
  HFONT candFont = candFont_.GetChineseFont();
  if (GetSkinEngine() == nullptr || candFont == nullptr) {
    candPartWidth_ = candPartHeight_ = 0;
    return;
  }
  CSkinEngGlobal* global = GetGlobal();
  const RECT margins = GetMargins();
  HFONT small = smallFont_.GetChineseFont();
  if (global != nullptr && dataCache_ != nullptr && !dataCache_->candItems.empty()) {
    SetCandPlacement(global->GetCandPlacement());
    RECT bounds{};
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int width = 0;
    // Layout 1 is the grid; any other value lays the items out in a line. Both start at 0,0 and
    // leave the shift into the window to OffsetCandItems.
    const bool grid = dataCache_->candLayout == 1;
    if (grid) {
      LayoutItemsInGrid(this, &bounds, &x, &y, &lineHeight, &width, 0, candFont, small);
    } else {
      LayoutItemsInLine(this, &bounds, &x, &y, &lineHeight, &width, 0, 0, candFont, small);
    }
    // In display style 1 the tip goes below the items and widens the bounds to make room. In a
    // grid ending at y 60, a tip 14 high runs from 68 to 82.
    if (ReadDisplayStyle() == 1 && HasText(dataCache_->tipText.get()) && small != nullptr) {
      const SIZE tip = skinwin::Measure(GetMeasureDC(), dataCache_->tipText.get(), small);
      const int g = grid ? 8 : 5;
      dataCache_->tipRect = RECT{x, y + g, x + tip.cx, y + g + tip.cy};
      bounds.right = std::max(bounds.right, dataCache_->tipRect.right);
      bounds.bottom = std::max(bounds.bottom, dataCache_->tipRect.bottom);
    }
    candContentWidth_ = bounds.right - bounds.left;
    candContentHeight_ = std::max(static_cast<int>(bounds.bottom - bounds.top), lineHeight);
  } else {
    // With no candidates the part still keeps the minimum width and the height of one sample line.
    candContentWidth_ = kMinCandPartWidth;
    candContentHeight_ = skinwin::Measure(GetMeasureDC(), skinwin::kLineSample, candFont).cy;
  }
  candPartWidth_ = margins.left + margins.right + candContentWidth_;
  candPartHeight_ = dividerBottom_ + margins.bottom + candContentHeight_;
  candPartWidth_ = defaultdraw::RoundUpTo8(std::max(candPartWidth_, kMinCandPartWidth));
}

void CZvSkinUniteDlg::PageButtonsToCompLine(int* buttonsLeft) {
  // pageBtnRefer_ decides which of the two page-button methods acts: 1 means the candidate items,
  // anything else the composition line. The other one returns and leaves *buttonsLeft alone.
  if (pageUp_ == nullptr || pageDown_ == nullptr || pageBtnRefer_ == 1) return;
  if (!fixPageButtonPositon_) {
    // Only y changes; x and alignment stay the skin's. A caret from 10 to 30 has its middle at 20,
    // so a button 16 high starts at 12. With fixPageButtonPositon_ set the skin's y is kept too.
    const int middle = line_.caretRect.top + (line_.caretRect.bottom - line_.caretRect.top) / 2;
    for (CZvCtrlBase* button : {pageUp_, pageDown_}) {
      button->SetLocation(button->GetX(), middle - button->GetHeight() / 2, button->GetAlign());
    }
  }
  *buttonsLeft = std::min(pageUp_->GetRect().left, pageDown_->GetRect().left);
}

void CZvSkinUniteDlg::PageButtonsToCandItems(int* buttonsLeft) {
  if (pageUp_ == nullptr || pageDown_ == nullptr || pageBtnRefer_ != 1) return;
  if (!fixPageButtonPositon_) {
    // The centre is read from the item rectangles, so this has to run after OffsetCandItems has
    // moved them into the window.
    const int centre = CandItemsCentreY();
    for (CZvCtrlBase* button : {pageUp_, pageDown_}) {
      button->SetLocation(button->GetX(), centre - button->GetHeight() / 2, button->GetAlign());
    }
  }
  *buttonsLeft = std::min(pageUp_->GetRect().left, pageDown_->GetRect().left);
}

int CZvSkinUniteDlg::UpdateLayout(int unused) {
  (void)unused;
  // Without composition text nothing is laid out, and the control keeps its former size.
  if (GetSkinEngine() == nullptr || dataCache_ == nullptr || !HasCompData()) return 1;
  SetLocation(0, 0, 9);
  // The control takes its new size before any child is placed, since children aligned to its far
  // edges get their rectangles from it.
  SetSize(width_, height_);
  const RECT margins = GetMargins();
  // Has to come before the steps below that read caretRect, so that they work with the line's
  // final place.
  OffsetCompItems();
  line_.PlaceKeypad(this);
  // Adding 1 rounds a half upwards: a caret from 10 to 31 gives 21.
  const int inlineRight = CentreInlineItems((line_.caretRect.top + line_.caretRect.bottom + 1) / 2);
  if (divider_ != nullptr) {
    SIZE picture{0, 0};
    const int h = divider_->GetImageSize(&picture) != nullptr ? static_cast<int>(picture.cy) : 0;
    divider_->SetLocation(dividerLeft_, margins.top + line_.lineHeight + dividerTop_ - h / 2, 0);
    divider_->SetSize(width_ - dividerLeft_ - dividerRight_, h);
  }
  // Holds the left end of the buttons, which limits the text. It starts at the full width, meaning
  // no button is in the way, and the following steps may lower it.
  int buttonsLeft = width_;
  PageButtonsToCompLine(&buttonsLeft);
  const int pageUpLeft = pageUp_ != nullptr ? static_cast<int>(pageUp_->GetRect().left) : width_;
  line_.PlaceHelp(this, &helpImage_, helpButton_, &helpLocation_, pageUpLeft, &buttonsLeft);
  int textEnd = line_.TextEnd(this);
  const bool tipPlaced = line_.PlaceTip(this, inlineRight, buttonsLeft, &textEnd);
  OffsetCandItems();
  PageButtonsToCandItems(&buttonsLeft);
  // Comes last because it needs the candidates in their final place and the final limit on the
  // right.
  if (!tipPlaced) CentreLoneItem(this, textEnd, buttonsLeft);
  SaveSize();
  return 1;
}

void CZvSkinUniteDlg::OffsetCandItems() {
  if (dataCache_ == nullptr) return;
  const RECT margins = GetMargins();
  const int dx = margins.left;
  const int dy = margins.top + line_.lineHeight + dividerTop_ + dividerBottom_;
  const bool oneWindow = ReadDisplayStyle() == 0;
  for (auto& owned : dataCache_->candItems) {
    CandItem* item = owned.get();
    // In display style 0, kinds 1 and 2 are left where they are; CandItemsCentreY leaves them out
    // as well.
    if (item == nullptr || (oneWindow && (item->kind == 1 || item->kind == 2))) continue;
    if (dataCache_->labelsShown) OffsetRect(&item->labelRect, dx, dy);
    OffsetRect(&item->textRect, dx, dy);
    if (dataCache_->candLayout == 2) OffsetRect(&item->iconRect, dx, dy);
  }
  // Outside style 0 the tip belongs to the candidates and moves with them; in style 0 it is left
  // to PlaceTip.
  if (!oneWindow) OffsetRect(&dataCache_->tipRect, dx, dy);
}

int CZvSkinUniteDlg::CandItemsCentreY() {
  if (dataCache_ == nullptr) return -1;
  bool any = false;
  RECT box{};
  for (const auto& owned : dataCache_->candItems) {
    const CandItem* item = owned.get();
    // Laid-out items form the front of the list, so the first one without a layout ends the
    // search. DrawCandidates relies on the same order.
    if (item == nullptr || !item->laidOut) break;
    if (item->kind == 1 || item->kind == 2) continue;
    RECT rect = item->textRect;
    if (dataCache_->labelsShown) {
      rect.left = std::min(rect.left, item->labelRect.left);
      rect.top = std::min(rect.top, item->labelRect.top);
      rect.right = std::max(rect.right, item->labelRect.right);
      rect.bottom = std::max(rect.bottom, item->labelRect.bottom);
    }
    if (!any) {
      box = rect;
    } else {
      box.top = std::min(box.top, rect.top);
      // Only top and bottom grow, since just the vertical centre is wanted: items from 44 to 64
      // and from 44 to 70 give 57. The result is -1 when no item counts.
      box.bottom = std::max(box.bottom, rect.bottom);
    }
    any = true;
  }
  return any ? (box.top + box.bottom) / 2 : -1;
}

int CZvSkinUniteDlg::PlaceWindow(int* placement) {
  if (!positionChanged_) return 1;
  if (placement != nullptr) *placement = 0;
  if (dataCache_ == nullptr) return 1;
  const POINT caret = dataCache_->caretPoint;
  if (!HasCompData()) {
    SetPosition(0, 0);
    // With no text both parts become empty rectangles at the caret, so callers still get a
    // position but no area.
    compRect_ = candRect_ = RECT{caret.x, caret.y, caret.x, caret.y};
    return 1;
  }
  const POINT offset{compOffsetX_, compOffsetY_};
  // The sums saturate, so a caret near the integer limits does not wrap round to the other side.
  POINT point{skinwin::AddSaturated(caret.x, offset.x), skinwin::AddSaturated(caret.y, offset.y)};
  POINT comp = point;
  POINT cand = point;
  CSkinEngGlobal* global = GetGlobal();
  if (global != nullptr && global->GetWorkAreas() != nullptr) {
    int place = 0;
    PlaceCompCandNearCaret(global->GetWorkAreas(), &comp, &cand, &place, dataCache_->keepPlacement, offset, point,
                           SIZE{width_, compPartHeight_}, SIZE{candPartWidth_, candPartHeight_}, 0,
                           dataCache_->caretLineHeight, dataCache_->caretLineBottom);
  }
  // Only comp is used, because both parts sit in one window; cand is merely an output the call
  // needs. Without work areas the window stays at the caret plus offset.
  SetPosition(comp.x, comp.y);
  compRect_ = RECT{comp.x, comp.y, comp.x + width_, comp.y + compPartHeight_};
  // The candidate part reaches down to the full window height, so it takes in any height added by
  // the picture. At y 500 with heights 40 and 130 it runs from 540 to 630.
  candRect_ = RECT{comp.x, comp.y + compPartHeight_, comp.x + candPartWidth_, comp.y + height_};
  return 1;
}

int CZvSkinUniteDlg::UpdateCanvas() {
  if (!compChanged_ && !candChanged_) return 1;
  DeleteCanvas();
  // Set before the early return, so that the loss of the old canvas is reported even when nothing
  // new is drawn.
  canvasChanged_ = 1;
  if (GetSkinEngine() == nullptr || GetGlobal() == nullptr || dataCache_ == nullptr || !dataCache_->compShown) {
    return 1;
  }
  if (HasCompData()) {
    SetCandPlacement(0);
    BuildBackgroundCanvas(false, 0, 0, 1);
    CMemDIBSprite* own = canvas_.get();
    // Visibility has to be set before the panel draws its children, or the button would show its
    // former state.
    if (helpButton_ != nullptr) helpButton_->SetVisible(dataCache_->optionShown ? 1 : 0);
    // Later drawing covers earlier: children over the background, then keypad, help image, picture
    // frames, caret, and the text last.
    CZvPanel::UpdateCanvas(own);
    line_.DrawKeypad(this, own);
    line_.DrawBuiltinHelp(this, &helpImage_, helpButton_, own);
    if (HasText(dataCache_->photoName.get())) DrawPicFrames();
    line_.DrawCaret(this, own);
    line_.DrawSegments(this, own);
    HFONT small = smallFont_.GetChineseFont();
    if (HasText(dataCache_->tipText.get()) && small != nullptr && dataCache_->tipShown) {
      const POINT at{dataCache_->tipRect.left, dataCache_->tipRect.top};
      DrawTextWithFont(dataCache_->tipText.get(), &smallFont_, dataCache_->IsTipTextLink(), &at, own,
                       candFont_.color1);
    }
    line_.DrawOptionText(this, own);
    DrawCandidates(own);
  }
  FinishCanvas();
  return 1;
}

void CZvSkinUniteDlg::DrawCandidates(CMemDIBSprite* canvas) {
  if (canvas == nullptr || dataCache_->candItems.empty() || candFont_.GetChineseFont() == nullptr) return;
  auto& items = dataCache_->candItems;
  for (size_t i = 0; i < items.size(); ++i) {
    CandItem* item = items[i].get();
    if (item == nullptr || !item->laidOut) break;
    DrawCandItem(item, static_cast<int>(i), canvas);
  }
}

BOOL CZvSkinUniteDlg::IsPartCanvasChanged(int part) {
  (void)part;
  // Both parts share one canvas, so the part number makes no difference, and clearing the flag for
  // one clears it for the other.
  return canvasChanged_;
}

void CZvSkinUniteDlg::ClearPartCanvasChanged(int part) {
  (void)part;
  canvasChanged_ = 0;
}

int CZvSkinUniteDlg::GetPageUpBtnRect(RECT* out, int* ownerPart) {
  return PageButtonRect(pageUp_, pageBtnRefer_, out, ownerPart);
}

int CZvSkinUniteDlg::GetPageDownBtnRect(RECT* out, int* ownerPart) {
  return PageButtonRect(pageDown_, pageBtnRefer_, out, ownerPart);
}

int CZvSkinUniteDlg::HitTestPageBtn(int* button, int part, const POINT* point) {
  return HitTestPageButtons(this, button, part, point);
}

int CZvSkinUniteDlg::HitTestItem(const POINT* point, int* part) {
  (void)part;
  if (dataCache_ == nullptr) return -1;
  auto& items = dataCache_->candItems;
  for (size_t i = 0; i < items.size(); ++i) {
    // The first item that holds the point wins, and -1 means none does.
    if (items[i] != nullptr && Holds(skinwin::ItemHitRect(*items[i], dataCache_->labelsShown), point)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

BOOL CZvSkinUniteDlg::GetItemRect(RECT* out, int index, int* part) {
  (void)part;
  if (out == nullptr) return 0;
  *out = RECT{};
  if (dataCache_ == nullptr || index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* item = dataCache_->candItems[static_cast<size_t>(index)].get();
  // A valid index whose item is null still returns 1, with an empty rectangle.
  if (item != nullptr) *out = skinwin::ItemHitRect(*item, dataCache_->labelsShown);
  return 1;
}

int CZvSkinUniteDlg::GetHelpBtnRect(RECT* out) {
  if (out != nullptr) *out = helpImage_.position;
  return 1;
}

BOOL CZvSkinUniteDlg::HitTestTipText(const POINT* point, int unused) {
  (void)unused;
  return line_.HitTestTip(this, point);
}

int CZvSkinUniteDlg::HitTestUModeKey(int x, int y) { return line_.HitTestKey(this, x, y); }

BOOL CZvSkinUniteDlg::GetUModeKeyRect(RECT* out, int key) { return line_.KeyRect(this, out, key); }

int CZvSkinUniteDlg::GetPartRects(RECT* comp, RECT* cand) {
  if (comp != nullptr) *comp = compRect_;
  if (cand != nullptr) *cand = candRect_;
  return 1;
}

int CZvSkinUniteDlg::GetCompRect(RECT* out) {
  if (out != nullptr) *out = compRect_;
  return 1;
}

int CZvSkinUniteDlg::GetCandRect(RECT* out) {
  if (out != nullptr) *out = candRect_;
  return 1;
}

CMemDIBSprite* CZvSkinUniteDlg::GetCompSprite(BOOL whole) {
  // The whole canvas stays owned by the window. The copy of the upper strip does too, and the next
  // call for a strip frees it, so callers must not keep the pointer.
  if (whole) return canvas_.get();
  compPartCopy_.reset();
  const int w = compRect_.right - compRect_.left;
  const int h = compRect_.bottom - compRect_.top;
  // The canvas must match the stored rectangle's width and reach below the composition part;
  // otherwise there is no strip to cut and the result is null.
  if (canvas_ == nullptr || canvas_->GetWidth() != w || canvas_->GetHeight() <= h) return nullptr;
  auto copy = std::make_unique<CMemDIBSprite>();
  if (!copy->CreateCanvas(w, h)) return nullptr;
  CMemDIBSprite::CopyRect(copy.get(), canvas_.get(), 0, RECT{0, 0, w, h});
  compPartCopy_ = std::move(copy);
  return compPartCopy_.get();
}

CMemDIBSprite* CZvSkinUniteDlg::GetCandSprite(BOOL whole) {
  // The whole picture is handed out by GetCompSprite alone, so this side has nothing to give.
  if (whole) return nullptr;
  candPartCopy_.reset();
  const int w = candRect_.right - candRect_.left;
  const int h = candRect_.bottom - candRect_.top;
  const int top = compRect_.bottom - compRect_.top;
  if (canvas_ == nullptr || canvas_->GetWidth() != w || canvas_->GetHeight() <= top) return nullptr;
  auto copy = std::make_unique<CMemDIBSprite>();
  if (!copy->CreateCanvas(w, h)) return nullptr;
  // The strip starts where the composition part ends: with heights 40 and 90 it copies rows 40 to
  // 130.
  CMemDIBSprite::CopyRect(copy.get(), canvas_.get(), 0, RECT{0, top, w, top + h});
  candPartCopy_ = std::move(copy);
  return candPartCopy_.get();
}
