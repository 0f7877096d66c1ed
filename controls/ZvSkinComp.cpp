/*
 * Measures, places and draws the composition window; the geometry of segments, caret, keypad and
 * tip is left to line_, while the window's own size and the order of steps are settled here.
 * UpdateData has to run before UpdateLayout, because it sets width_, height_ and the measured line
 * that the layout starts from; UpdateCanvas then paints the result. Text, candidates and
 * visibility come from dataCache_, which is taken from the engine. Page buttons lent by the
 * divided window take part in the layout, the drawing and the hit tests. With no composition
 * segments the window shrinks to zero size.
 */
#include "controls/ZvSkinComp.h"

#include <algorithm>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvSkinCand.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageSprite.h"

namespace {

constexpr WCHAR kCompHelpButtonName[] = u"分窗口的帮助按钮";
constexpr int kCompHelpPng = 8601;
constexpr int kMinCompWidth = 160;

using skinwin::HasText;
using skinwin::Holds;

}  // namespace

CZvCtrlBase* CreateCompDialogCtrl() { return new CZvSkinComp(); }

CZvSkinComp::CZvSkinComp() {
  SetCtrlType(CTRL_TYPE_COMPDIALOG);
  caretPens_.push_back(std::make_unique<ColorItem>(kDefaultCaretColor, 255));
}

// The lent buttons and the linked window belong elsewhere, so they are forgotten here and not
// deleted.
CZvSkinComp::~CZvSkinComp() {
  lentPageUp_ = nullptr;
  lentPageDown_ = nullptr;
  linkedCand_ = nullptr;
}

// Searches the children anew on each call, so a help button found for an earlier skin is dropped;
// if several children carry the name, the last one wins. The built-in image is loaded only when no
// such button is found. A null engine leaves the old data cache in place.
int CZvSkinComp::SetSkinEngine(CSkinEngine2* engine) {
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  const int result = CZvPanel::SetSkinEngine(engine);
  helpButton_ = nullptr;
  for (CZvCtrlBase* child = GetFirstChild(); child != nullptr; child = GetNextChild(child)) {
    if (skinwin::NameIs(child, kCompHelpButtonName)) helpButton_ = child;
  }
  if (helpButton_ == nullptr) LoadBuiltinHelpImage();
  return result;
}

BOOL CZvSkinComp::LoadBuiltinHelpImage() {
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr) return 0;
  return defaultdraw::LoadStateStrip(global->GetModule(), kCompHelpPng, &helpImage_) ? 1 : 0;
}

BOOL CZvSkinComp::HasCompSegments() const { return dataCache_ != nullptr && !dataCache_->compSegments.empty(); }

void CZvSkinComp::MeasureHelpButton() { line_.MeasureHelpButton(this, &helpImage_, helpButton_); }
void CZvSkinComp::LayoutInlineItems() { line_.LayoutInlineItems(this); }
void CZvSkinComp::OffsetContent() { line_.Offset(this); }
int CZvSkinComp::CentreInlineItems(int y) { return line_.CentreInlineItems(this, y); }

int CZvSkinComp::UpdateData(int noFlatten) {
  noFlatten_ = noFlatten;
  if (GetSkinEngine() == nullptr || GetGlobal() == nullptr || !HasCompSegments() ||
      compFont_.GetChineseFont() == nullptr || compFont_.GetEnglishFont() == nullptr) {
    // With nothing to show or no font to measure with, size and line are zeroed together, so no
    // measurement of an earlier composition survives.
    width_ = height_ = 0;
    line_.Clear();
    contentWidth_ = contentHeight_ = 0;
    return 1;
  }
  int lastMeasure = 0;
  const int lineWidth = line_.Measure(this, &helpImage_, helpButton_, &lastMeasure);
  contentWidth_ = line_.contentWidth;
  contentHeight_ = line_.lineHeight;
  const RECT margins = GetMargins();
  width_ = lineWidth;
  height_ = line_.lineHeight + margins.top + margins.bottom;
  line_.verticalOffset = 0;
  if (CxImageSprite* picture = GetBackgroundSprite()) {
    const SIZE size = skinwin::SpriteSize(picture);
    // A background taller than the content sets the height, and the line is centred in what the
    // margins leave: a picture of 60, a line of 24 and margins of 8 and 8 give an offset of (60 -
    // 24 - 16) / 2 = 10.
    if (size.cy > height_) {
      height_ = size.cy;
      line_.verticalOffset = std::max((size.cy - line_.lineHeight - margins.bottom - margins.top) / 2, 0);
    }
    if (size.cx > width_) width_ = size.cx;
  }
  width_ = defaultdraw::RoundUpTo8(std::max(width_, kMinCompWidth));
  return lastMeasure;
}

int CZvSkinComp::UpdateLayout(int minWidth) {
  if (GetSkinEngine() == nullptr || dataCache_ == nullptr || !HasCompSegments()) return 1;
  // minWidth can widen the measured width but not narrow it, so the width found by UpdateData is a
  // lower bound.
  width_ = std::max(width_, minWidth);
  SetLocation(0, 0, 9);
  SetSize(width_, height_);
  // The content moves to its final place first, because the inline candidates and the page buttons
  // below are aligned to caretRect.
  OffsetContent();
  line_.PlaceKeypad(this);
  const int inlineRight = CentreInlineItems((line_.caretRect.top + line_.caretRect.bottom + 1) / 2);
  // Holds the right limit of the free space. It starts at the window's width, moves left to the
  // nearer page button, and PlaceHelp may change it again before the tip or the lone item is
  // fitted between textEnd and it.
  int buttonsLeft = width_;
  if (lentPageUp_ != nullptr && lentPageDown_ != nullptr) {
    const int caretMiddle = line_.caretRect.top + (line_.caretRect.bottom - line_.caretRect.top) / 2;
    for (CZvButton* button : {lentPageUp_, lentPageDown_}) {
      button->SetParent(this);
      if (!fixPageButtonPositon_) {
        // Only the vertical position changes: with the caret from 10 to 30 the middle is 20, so a
        // button 16 high goes to y = 12.
        button->SetLocation(button->GetX(), caretMiddle - button->GetHeight() / 2, button->GetAlign());
      }
    }
    buttonsLeft = std::min(lentPageUp_->GetRect().left, lentPageDown_->GetRect().left);
  }
  const int pageUpLeft = lentPageUp_ != nullptr ? static_cast<int>(lentPageUp_->GetRect().left) : width_;
  line_.PlaceHelp(this, &helpImage_, helpButton_, nullptr, pageUpLeft, &buttonsLeft);
  int textEnd = line_.TextEnd(this);
  if (GetSkinEngine() == nullptr || ReadDisplayStyle() != 0) {
    CentreLoneItem(this, textEnd, buttonsLeft);
  } else if (HasCompSegments() && HasText(dataCache_->tipText.get())) {
    line_.PlaceTip(this, inlineRight, buttonsLeft, &textEnd);
  }
  SaveSize();
  return 1;
}

int CZvSkinComp::UpdateCanvas(CMemDIBSprite* canvas) {
  (void)canvas;
  // The old canvas goes and the change is flagged before the early return, so a composition that
  // has just been hidden is still reported as changed.
  DeleteCanvas();
  canvasChanged_ = 1;
  if (GetSkinEngine() == nullptr || GetGlobal() == nullptr || dataCache_ == nullptr || !dataCache_->compShown) {
    return 1;
  }
  if (HasCompSegments()) {
    SetCandPlacement(0);
    BuildBackgroundCanvas(false, 4, 0, 1);
    CMemDIBSprite* own = canvas_.get();
    // Visibility is set before the panel draws, so that it counts for this canvas.
    if (helpButton_ != nullptr) helpButton_->SetVisible(dataCache_->optionShown ? 1 : 0);
    CZvPanel::UpdateCanvas(own);
    line_.DrawKeypad(this, own);
    if (lentPageUp_ != nullptr && lentPageDown_ != nullptr) {
      lentPageUp_->UpdateCanvas(own);
      lentPageDown_->UpdateCanvas(own);
    }
    line_.DrawBuiltinHelp(this, &helpImage_, helpButton_, own);
    if (HasText(dataCache_->photoName.get())) DrawPicFrames();
    // Later steps paint over earlier ones: the caret comes before the segments, so their text lies
    // on top of it.
    line_.DrawCaret(this, own);
    line_.DrawSegments(this, own);
    DrawInlineItems(own);
    HFONT small = smallFont_.GetChineseFont();
    if (ReadDisplayStyle() == 0 && dataCache_->tipShown && HasText(dataCache_->tipText.get()) && small != nullptr) {
      // The tip takes the candidate font's first colour when a candidate window is linked, and the
      // composition font's otherwise.
      const COLORREF colour = linkedCand_ != nullptr ? linkedCand_->GetCandFontRecord()->color1 : compFont_.color1;
      const POINT at{dataCache_->tipRect.left, dataCache_->tipRect.top};
      DrawTextWithFont(dataCache_->tipText.get(), &smallFont_, dataCache_->IsTipTextLink(), &at, own, colour);
    }
    line_.DrawOptionText(this, own);
  }
  FinishCanvas();
  return 1;
}

void CZvSkinComp::DrawInlineItems(CMemDIBSprite* canvas) {
  if (GetSkinEngine() == nullptr || dataCache_ == nullptr || canvas == nullptr || ReadDisplayStyle() != 0) return;
  auto& items = dataCache_->candItems;
  for (size_t i = 0; i < items.size(); ++i) {
    CandItem* item = items[i].get();
    if (item == nullptr || !item->laidOut || (item->kind != 1 && item->kind != 2)) continue;
    // The index is the position in the cache's list, counting the skipped items too, and so agrees
    // with the index HitTestItem returns.
    DrawCandItem(item, static_cast<int>(i), canvas);
  }
}

// The lent buttons are children of the divided window, so they are tested here before the panel
// looks through this window's own children.
CZvCtrlBase* CZvSkinComp::ChildFromPoint(int x, int y) {
  if (lentPageUp_ != nullptr && lentPageUp_->HitTest(x, y)) return lentPageUp_;
  if (lentPageDown_ != nullptr && lentPageDown_->HitTest(x, y)) return lentPageDown_;
  return CZvPanel::ChildFromPoint(x, y);
}

// Succeeds for candidates of kind 1 or 2 in display style 0, the ones this window shows inline. On
// failure *out is left untouched.
BOOL CZvSkinComp::ItemRect(int index, RECT* out) {
  if (dataCache_ == nullptr || index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  if (ReadDisplayStyle() != 0) return 0;
  const CandItem* item = dataCache_->candItems[static_cast<size_t>(index)].get();
  if (item == nullptr || (item->kind != 1 && item->kind != 2)) return 0;
  *out = skinwin::ItemHitRect(*item, dataCache_->labelsShown);
  return 1;
}

// Answers for part 0 alone. The first candidate whose rectangle holds the point wins, and -1 means
// no hit.
int CZvSkinComp::HitTestItem(const POINT* point, int* part) {
  if (dataCache_ == nullptr || part == nullptr || *part != 0) return -1;
  for (int i = 0; i < static_cast<int>(dataCache_->candItems.size()); ++i) {
    RECT rect{};
    if (ItemRect(i, &rect) && Holds(rect, point)) return i;
  }
  return -1;
}

// The result is cleared before part is checked, so a failed query hands back an empty rectangle.
BOOL CZvSkinComp::GetItemRect(RECT* out, int index, int* part) {
  if (out == nullptr) return 0;
  *out = RECT{};
  if (part == nullptr || *part != 0) return 0;
  return ItemRect(index, out);
}

int CZvSkinComp::GetHelpBtnRect(RECT* out) {
  if (out != nullptr) *out = helpImage_.position;
  return 1;
}

BOOL CZvSkinComp::HitTestTipText(const POINT* point, int unused) {
  (void)unused;
  return line_.HitTestTip(this, point);
}

int CZvSkinComp::HitTestUModeKey(int x, int y) { return line_.HitTestKey(this, x, y); }

BOOL CZvSkinComp::GetUModeKeyRect(RECT* out, int key) { return line_.KeyRect(this, out, key); }
