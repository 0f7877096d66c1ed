/*
 * Runs the composition window and the candidate window as one unit, so that a change of data or
 * layout reaches both in the right order. UpdateData drives the work: it sets the page-button
 * states, updates each dirty window, evens out the widths, places the pair near the caret and then
 * redraws. The steps hand results on through the windows' sizes and positions and the union size
 * kept here, so placement must follow alignment and drawing must follow placement. The dirty flags
 * given to SetUpdateFlags decide which steps run.
 */
#include "defaultskin/DefaultCompCand.h"

#include <algorithm>

#include "defaultskin/DefaultCand.h"
#include "defaultskin/DefaultComp.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/GroundCanvasCache.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageEx.h"
#include "platform/Module.h"

namespace {

// State 3 is kept for a disabled button, so an enabled one whose stored state is 3 falls back to
// 0: PageState(0, 3) gives 0, PageState(1, 1) gives 3.
int PageState(int disabled, int state) {
  if (disabled) return 3;
  return state == 3 ? 0 : state;
}

}  // namespace

CDefaultCompCand::CDefaultCompCand()
    : comp_(std::make_unique<CDefaultComp>()),
      cand_(std::make_unique<CDefaultCand>()),
      pageUp_(std::make_unique<StateImageSet>()),
      pageDown_(std::make_unique<StateImageSet>()) {}

CDefaultCompCand::~CDefaultCompCand() {
  // The windows go first because UpdateData gives comp_ raw pointers to the page-button images;
  // default member destruction runs in reverse order of declaration and would free the images
  // before the windows.
  cand_.reset();
  comp_.reset();
  pageUp_.reset();
  pageDown_.reset();
}

int CDefaultCompCand::Attach(CSkinEngine2* engine) {
  // The base call must come first: it sets engine_, through which LoadPageButtonImages reaches the
  // global object and its module. A failed image load does not stop the attach.
  CDefaultDialog::Attach(engine);
  LoadPageButtonImages();
  if (comp_ != nullptr) comp_->Attach(engine);
  if (cand_ != nullptr) cand_->Attach(engine);
  return 1;
}

BOOL CDefaultCompCand::LoadPageButtonImages() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr) return 0;
  // Both strips are loaded before the results are combined, so a failure of the first does not
  // skip the second.
  const bool up = defaultdraw::LoadStateStrip(global->GetModule(), kPageUpPng, pageUp_.get());
  const bool down = defaultdraw::LoadStateStrip(global->GetModule(), kPageDownPng, pageDown_.get());
  return up && down;
}

void CDefaultCompCand::SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize,
                                   int latinSize, int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  if (comp_ != nullptr) {
    comp_->SetCompFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
  }
}

int CDefaultCompCand::GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                                  int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2) {
  if (comp_ == nullptr) return 0;
  return comp_->GetCompFont(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
}

void CDefaultCompCand::SetCandFont(const WCHAR* face, int size, int bold, COLORREF color1, COLORREF color2) {
  if (cand_ != nullptr) cand_->SetCandFont(face, size, bold, color1, color2);
}

int CDefaultCompCand::GetCandFont(OwnedText* face, int* size, int* bold, COLORREF* color1, COLORREF* color2) {
  return cand_ != nullptr ? cand_->GetCandFont(face, size, bold, color1, color2) : 0;
}

void CDefaultCompCand::SetBorderColors(const ColorList& list, const ColorItem& ground) {
  CDefaultDialog::SetBorderColors(list, ground);
  if (comp_ != nullptr) comp_->SetBorderColors(list, ground);
  if (cand_ != nullptr) cand_->SetBorderColors(list, ground);
}

void CDefaultCompCand::SetCursorColors(const ColorList& list) {
  CDefaultDialog::SetCursorColors(list);
  if (comp_ != nullptr) comp_->SetCursorColors(list);
}

void CDefaultCompCand::SetCanvasUpdated(int updated) {
  if (comp_ != nullptr) comp_->SetCanvasUpdated(updated);
  if (cand_ != nullptr) cand_->SetCanvasUpdated(updated);
}

int CDefaultCompCand::IsCanvasUpdated() {
  const int comp = comp_ != nullptr ? comp_->IsCanvasUpdated() : 0;
  const int cand = cand_ != nullptr ? cand_->IsCanvasUpdated() : 0;
  return comp || cand ? 1 : 0;
}

int CDefaultCompCand::ResetSavedSize(int part) {
  // A missing window gives its own part number back, 0 or 1.
  if (part == 0) return comp_ != nullptr ? comp_->ResetSavedSize(part) : 0;
  if (part == 1) return cand_ != nullptr ? cand_->ResetSavedSize(part) : 1;
  return part;
}

int CDefaultCompCand::HitTestItem(const POINT* point, int* part) {
  // -1 means no hit, so the candidate window is asked after a miss in the composition window;
  // where both would match, the composition window wins.
  const int comp = comp_ != nullptr ? comp_->HitTestItem(point, part) : -1;
  if (comp != -1) return comp;
  return cand_ != nullptr ? cand_->HitTestItem(point, part) : -1;
}

int CDefaultCompCand::GetItemRect(RECT* out, int index, int* part) {
  // Here 0 is the miss value, unlike the -1 of HitTestItem, where 0 is a valid item index.
  const int comp = comp_ != nullptr ? comp_->GetItemRect(out, index, part) : 0;
  if (comp != 0) return comp;
  return cand_ != nullptr ? cand_->GetItemRect(out, index, part) : 0;
}

int CDefaultCompCand::HitTestCharPos(int* item, int* character, const POINT* point, int* part) {
  const int comp = comp_ != nullptr ? comp_->HitTestCharPos(item, character, point, part) : 0;
  if (comp != 0) return comp;
  return cand_ != nullptr ? cand_->HitTestCharPos(item, character, point, part) : 0;
}

void CDefaultCompCand::UpdatePageButtonStates() {
  if (dataCache_ == nullptr) return;
  if (pageUp_ != nullptr) pageUp_->state = PageState(dataCache_->pageUpDisabled, dataCache_->pageUpState);
  if (pageDown_ != nullptr) pageDown_->state = PageState(dataCache_->pageDownDisabled, dataCache_->pageDownState);
}

int CDefaultCompCand::UpdateData() {
  opaque_ = 1;
  if (compDirty_ || candDirty_) {
    // The button states are set before comp_->UpdateData, so this round works with the current
    // ones. comp_ gets borrowed pointers; ownership stays here.
    UpdatePageButtonStates();
    if (comp_ != nullptr) comp_->SetPageButtons(pageUp_.get(), pageDown_.get());
  }
  int changed = 0;
  if (comp_ != nullptr && compDirty_) {
    changed = 1;
    comp_->UpdateData();
  }
  if (cand_ != nullptr && candDirty_) {
    changed = 1;
    cand_->UpdateData();
    // Widths are evened out after the dirty windows have updated, since the width of one can
    // depend on the other. The branch below covers a round in which just the composition changed.
    AlignWidths();
  } else if (changed) {
    AlignWidths();
  }
  if (pageUp_ != nullptr && pageDown_ != nullptr && comp_ != nullptr && cand_ != nullptr) {
    pageUp_->visible = 1;
    pageDown_->visible = 1;
  }
  if (layoutDirty_ || changed) {
    // 4 is what PlaceWindows reports without a composition, and it stays in p when that method
    // returns early.
    int p = 4;
    PlaceWindows(&p);
    if (p != placement_) {
      placement_ = p;
      if (p != 4) {
        // A new placement other than 4 marks both windows dirty, because UpdateCanvas draws
        // nothing without a dirty flag: going from 4 to 2 on a pure layout update thus redraws
        // both.
        changed = 1;
        compDirty_ = 1;
        candDirty_ = 1;
      }
    }
  }
  if (changed) UpdateCanvas();
  return 1;
}

int CDefaultCompCand::UpdateCanvas() {
  if (engine_ == nullptr || comp_ == nullptr || cand_ == nullptr || !(compDirty_ || candDirty_)) return 1;
  canvasUpdated_ = 1;
  int style = 0;
  if (!engine_->QueryDisplayStyle(&style)) return 1;
  if (style == 1) {
    if (compDirty_) comp_->UpdateCanvas();
    if (candDirty_) cand_->UpdateCanvas();
  } else {
    UpdateUniteCanvas();
  }
  return 1;
}

void CDefaultCompCand::UpdateUniteCanvas() {
  // The old canvas is put away first, so an early return below leaves none behind for a
  // composition that is no longer shown.
  DeleteCanvas();
  canvasUpdated_ = 1;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr || comp_ == nullptr || cand_ == nullptr || !dataCache_->compShown ||
      dataCache_->compSegments.empty() || description_ == nullptr) {
    return;
  }
  const int w = std::max(comp_->GetWidth(), cand_->GetWidth());
  const int h = comp_->GetHeight() + cand_->GetHeight();
  CMemDIBSprite* canvas = NewCanvas();
  CGroundCanvasCache* cache = global->GetGroundCanvasCache();
  const int candShown = dataCache_->candShown;
  const int flag = global->GetDisplayStyle();
  if (cache == nullptr || !cache->GetCopyCompCanvas(0, canvas, candShown, 0, flag, 0, w, h, 0)) {
    canvas->CreateCanvas(width_, height_);
    CMemDIBSprite::ClearCanvas(canvas, 0);
    comp_->DrawBackground(canvas);
    cand_->DrawBackground(canvas, comp_->GetHeight());
    // The picture is stored before images and text are drawn, so a later hit brings back just the
    // background; stored after DrawForeground, it would bring back this round's text as well.
    if (cache != nullptr) cache->SetCacheCompCanvas(canvas, candShown, 0, flag, 0, 0, 0);
  }
  comp_->DrawImages(canvas);
  comp_->DrawForeground(canvas);
  cand_->DrawForeground(canvas, comp_->GetHeight());
  if (opaque_) CMemDIBSprite::SetOpaque(canvas);
}

int CDefaultCompCand::PlaceWindows(int* placement) {
  CSkinEngGlobal* global = GetGlobal();
  if (!layoutDirty_ || engine_ == nullptr || global == nullptr || dataCache_ == nullptr || placement == nullptr) {
    return 1;
  }
  // Without a composition the windows shrink to nothing at the origin, while both rectangles
  // collapse to the caret point.
  if (comp_ == nullptr || !comp_->HasComposition()) {
    const POINT caret = dataCache_->caretPoint;
    for (CDefaultDialog* window : {static_cast<CDefaultDialog*>(comp_.get()), static_cast<CDefaultDialog*>(cand_.get())}) {
      if (window == nullptr) continue;
      window->x_ = window->y_ = window->width_ = window->height_ = 0;
    }
    compRect_ = candRect_ = RECT{caret.x, caret.y, caret.x, caret.y};
    *placement = 4;
    x_ = y_ = width_ = height_ = 0;
    return 1;
  }
  SIZE compSize{comp_->GetWidth(), comp_->GetHeight()};
  SIZE candSize{0, 0};
  if (cand_ != nullptr && dataCache_->candShown) candSize = SIZE{cand_->GetWidth(), cand_->GetHeight()};
  int p = global->GetCandPlacement();
  // For placements 1 and 3 the candidate width carries a gap of 5 while the position is chosen.
  // With p at 1 throughout, a width of 200 goes in as 205 and comes back to 200, and x moves from
  // 300 to 305, which leaves the gap to the left of the candidates.
  if (p == 1 || p == 3) candSize.cx += 5;
  POINT compPoint{0, 0};
  POINT candPoint{0, 0};
  const int flag = global->GetDisplayStyle();
  if (global->GetWorkAreas() != nullptr) {
    PlaceCompCandNearCaret(global->GetWorkAreas(), &compPoint, &candPoint, &p, dataCache_->keepPlacement,
                           POINT{0, 0}, dataCache_->caretPoint, compSize, candSize, flag,
                           dataCache_->caretLineHeight, dataCache_->caretLineBottom);
  }
  if (p == 1 || p == 3) candSize.cx -= 5;
  if (p == 1) candPoint.x += 5;
  int g = 0;
  // g moves both windows down by half the number of border colours: five colours give 2, and a
  // missing description counts as two and gives 1. compRect_ and candRect_ leave this shift out.
  if (flag == 1 && p == 2 && dataCache_->compShown) {
    const int m = description_ != nullptr ? static_cast<int>(description_->compCand.compBorderColors.size()) : 2;
    g = m / 2;
  }
  comp_->x_ = compPoint.x;
  comp_->y_ = compPoint.y + g;
  comp_->prevPlacement_ = comp_->curPlacement_;
  comp_->curPlacement_ = p;
  x_ = comp_->x_;
  y_ = comp_->y_;
  if (cand_ != nullptr) {
    cand_->x_ = candPoint.x;
    cand_->y_ = candPoint.y + g;
    cand_->prevPlacement_ = cand_->curPlacement_;
    cand_->curPlacement_ = p;
  }
  compRect_ = RECT{comp_->x_, compPoint.y, comp_->x_ + compSize.cx, compPoint.y + compSize.cy};
  candRect_ = RECT{candPoint.x, candPoint.y, candPoint.x + candSize.cx, candPoint.y + candSize.cy};
  // The bounding box of both rectangles, which UpdateUniteCanvas uses as its canvas size: 200 x 30
  // at (0, 0) with 180 x 60 at (0, 30) gives 200 x 90.
  width_ = std::max(compRect_.right, candRect_.right) - std::min(compRect_.left, candRect_.left);
  height_ = std::max(compRect_.bottom, candRect_.bottom) - std::min(compRect_.top, candRect_.top);
  *placement = p;
  return 1;
}

BOOL CDefaultCompCand::AlignWidths() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr) return 0;
  int a = comp_ != nullptr ? comp_->GetWidth() : 0;
  int b = cand_ != nullptr ? cand_->GetWidth() : 0;
  // In the two-window style with placement 1 each window keeps its own width; otherwise both get
  // the larger one, so 180 and 240 become 240 and 240.
  if (!(global->GetDisplayStyle() == 1 && global->GetCandPlacement() == 1)) a = b = std::max(a, b);
  if (comp_ != nullptr) comp_->ArrangeToWidth(a);
  if (cand_ != nullptr) {
    // The candidate width can grow here but not shrink, and SaveSize follows so that the saved
    // size includes the widening.
    cand_->width_ = std::max(cand_->width_, b);
    cand_->SaveSize();
  }
  return 1;
}

CMemDIBSprite* CDefaultCompCand::GetCompCanvas() {
  if (engine_ == nullptr) return nullptr;
  int style = 0;
  engine_->QueryDisplayStyle(&style);
  if (style != 1) return GetCanvas();
  return comp_ != nullptr ? comp_->GetCanvas() : nullptr;
}

CMemDIBSprite* CDefaultCompCand::GetCandCanvas() {
  if (engine_ == nullptr) return nullptr;
  int style = 0;
  if (!engine_->QueryDisplayStyle(&style) || style != 1) return nullptr;
  return cand_ != nullptr ? cand_->GetCanvas() : nullptr;
}

BOOL CDefaultCompCand::HasCandidates() const {
  if (cand_ == nullptr) return 1;
  const CEngDataCache2* cache = cand_->GetDataCache();
  // A candidate window without a data cache counts as having no candidates.
  return cache != nullptr && !cache->candItems.empty() ? 1 : 0;
}
