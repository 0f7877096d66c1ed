/*
 * Carries the state and default behaviour common to skin windows: size, fonts, caret, divider and
 * canvas. Sizes go through LimitWindowSize and then StoreWindowSize, which records the area with
 * the desktop so that all windows draw on one budget. A drawing pass starts in
 * BuildBackgroundCanvas, which gets a canvas from NewCanvas and fills it from the cache or the
 * background picture; ChargeDrawing then meters what controls paint, and FinishCanvas flattens the
 * result and measures its margins. Many of the interface methods give the plain answer of a window
 * without composition or candidate parts.
 */
#include "controls/ZvDialogEx.h"

#include <algorithm>

#include "controls/USprite.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvItemDraw.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/GroundCanvasCache.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/ZvPicFrameHelper.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

namespace {

// The fraction is dropped before the floor applies: 21 gives 10, while 12 gives 6 and so 9.
int HalfSizeAtLeast9(int size) {
  const int half = static_cast<int>(size * 0.5);
  return half < 9 ? 9 : half;
}

// The small font: the faces, bold flags and colours of from at half its Chinese size (at least
// 9 points). Returns that size.
int DeriveSmallFont(ZV_DLG_FONT_T* small, const ZV_DLG_FONT_T& from) {
  // The Chinese size alone decides; the Latin size of the source font is not used.
  const int s = HalfSizeAtLeast9(from.chineseSize);
  small->Set(from.chineseFace.get(), from.latinFace.get(), s, s, from.chineseBold, from.latinBold, from.color1,
             from.color2);
  return s;
}

void Zero(RECT* out) {
  if (out != nullptr) *out = RECT{};
}

// Null while the control is not in a desktop's tree, so each caller has to test the result.
CZvDesktop* DesktopOf(CZvCtrlBase* control) { return dynamic_cast<CZvDesktop*>(control->GetDesktop(1)); }

}  // namespace

CZvDialogEx::CZvDialogEx() { SetCtrlType(CTRL_TYPE_DIALOGEX); }

CZvDialogEx::~CZvDialogEx() {
  // Gives the window's area back to the shared budget, and keeps the desktop from holding the
  // address of a deleted window as a key.
  if (CZvDesktop* desktop = DesktopOf(this)) desktop->ForgetWindow(this);
  FreeCaretPens();
  canvas_.reset();
  helpImage_.FreeImages();
}

void CZvDialogEx::FreeCaretPens() { caretPens_.clear(); }

// ---- Control base overrides ----

int CZvDialogEx::SetSkinEngine(CSkinEngine2* engine) {
  // A null engine leaves the earlier data cache in place, though the base class still receives the
  // null.
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  return CZvPanel::SetSkinEngine(engine);
}

int CZvDialogEx::ReadDisplayStyle() const {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr || engine->GetGlobal() == nullptr) return kNoDisplayStyle;
  return engine->GetDisplayStyle();
}

HDC CZvDialogEx::GetMeasureDC() const {
  CSkinEngine2* engine = GetSkinEngine();
  return engine != nullptr ? engine->GetGlobalDC() : nullptr;
}

// Null stands for no usable picture, whether the global data, the sprite manager, the name or the
// sprite is absent. The callers here treat these cases alike.
CxImageSprite* CZvDialogEx::GetBackgroundSprite() const {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || global->GetXSpriteMgr() == nullptr) return nullptr;
  OwnedText name;
  if (!GetStateImageName(&name, 0, 0, 1) || name == nullptr || name[0] == 0) return nullptr;
  return global->GetXSpriteMgr()->GetSprite(name.get());
}

void CZvDialogEx::SetSize(int w, int h) {
  const SIZE size = LimitWindowSize(w, h);
  StoreWindowSize(size);
  // The base class gets the limited size, not the one asked for, so both agree on the window's
  // extent.
  CZvDialog::SetSize(size.cx, size.cy);
}

void CZvDialogEx::StoreWindowSize(SIZE size) {
  width_ = size.cx;
  height_ = size.cy;
  // One factor is widened first so that the product is computed in 64 bits.
  if (CZvDesktop* desktop = DesktopOf(this)) desktop->SetWindowArea(this, int64_t{width_} * height_);
}

// Clamps each side first, then fits the area into what the other windows leave. The longer side is
// kept and the shorter one cut: with 600 pixels left, 40 x 20 becomes 40 x 15.
SIZE CZvDialogEx::LimitWindowSize(int w, int h) {
  int64_t width = std::clamp(w, 0, kMaxWindowSide);
  int64_t height = std::clamp(h, 0, kMaxWindowSide);
  CZvDesktop* desktop = DesktopOf(this);
  const int64_t others = desktop != nullptr ? desktop->GetOtherWindowsArea(this) : 0;
  // The window's own recorded area is left out, so sizing it again does not count it twice. When
  // the others have used up the budget this is 0, and one side of the window becomes 0.
  const int64_t area = std::clamp<int64_t>(kMaxSkinWindowsArea - others, 0, kMaxWindowArea);
  // The area is never negative, so a larger product means both sides are above zero and the
  // divisions below cannot divide by zero.
  if (width * height > area) {
    if (width >= height) {
      height = area / width;
    } else {
      width = area / height;
    }
  }
  return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
}

// When there is no sprite, out is left as it was; callers should test the returned pointer before
// reading the size.
CxImageSprite* CZvDialogEx::GetImageSize(SIZE* out) {
  CxImageSprite* sprite = GetBackgroundSprite();
  if (sprite == nullptr) return nullptr;
  if (out != nullptr) *out = SIZE{sprite->GetWidth(), sprite->GetHeight()};
  return sprite;
}

int CZvDialogEx::CheckStretchArea() {
  SIZE size{0, 0};
  // Without a picture of real size there is nothing to compare, which counts as passed.
  if (GetImageSize(&size) == nullptr || size.cx <= 0 || size.cy <= 0) return 1;
  return ReportStretchAreaMismatch(size.cx, size.cy);
}

int CZvDialogEx::CheckChildImages() {
  SIZE background{0, 0};
  if (GetImageSize(&background) == nullptr) return 1;
  for (CZvCtrlBase* child = GetFirstChild(); child != nullptr; child = GetNextChild(child)) {
    SIZE size{0, 0};
    if (child->GetImageSize(&size) == nullptr) continue;
    // Either side being larger is enough for a warning, and equal sizes pass. A 100 x 20 picture
    // on a 90 x 50 background is reported for its width.
    if (size.cx <= background.cx && size.cy <= background.cy) continue;
    const std::u16string text = u"使用的图片{cx=" + FormatInt(size.cx) + u",cy=" + FormatInt(size.cy) +
                                u"}比背景图片{cx=" + FormatInt(background.cx) + u",cy=" +
                                FormatInt(background.cy) + u"}大";
    ReportCheckMessage(text.c_str(), kCheckWarningColor, kCheckLevelWarning);
  }
  return 1;
}

// ---- Window interface ----

void CZvDialogEx::SetCompOffset(int x, int y) {
  compOffsetX_ = skinwin::ClampOffset(x);
  compOffsetY_ = skinwin::ClampOffset(y);
}

int CZvDialogEx::GetCompOffset(int* x, int* y) {
  if (x != nullptr) *x = compOffsetX_;
  if (y != nullptr) *y = compOffsetY_;
  return 1;
}

int CZvDialogEx::SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                             int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  compFont_.Set(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
  // SetCandFont writes the same small font, so whichever of the two setters ran last decides it.
  DeriveSmallFont(&smallFont_, compFont_);
  // The size saved under the old font no longer holds.
  return ResetSavedSize(CompCandPartNone);
}

// This is the live record: a change made through it updates neither the small font nor the saved
// size, as SetCompFont does.
ZV_DLG_FONT_T* CZvDialogEx::GetCompFontRecord() { return &compFont_; }

int CZvDialogEx::CopyCompFont(ZV_DLG_FONT_T* out) {
  if (out == nullptr) return 1;
  out->Set(compFont_.chineseFace.get(), compFont_.latinFace.get(), compFont_.chineseSize, compFont_.latinSize,
           compFont_.chineseBold, compFont_.latinBold, compFont_.color1, compFont_.color2);
  return 1;
}

int CZvDialogEx::GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                             int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2) {
  compFont_.Get(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
  return 1;
}

int CZvDialogEx::SetCandFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                             int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
  candFont_.Set(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
  // The size returned here also goes to the keypad below; a Chinese size of 24 gives 12 for both.
  const int s = DeriveSmallFont(&smallFont_, candFont_);
  CSkinEngine2* engine = GetSkinEngine();
  if (engine != nullptr && engine->GetUSprite() != nullptr) {
    // The keypad belongs to the engine and not to this window, so the last window given a
    // candidate font sets its look.
    CUSprite* keypad = engine->GetUSprite();
    keypad->SetFontSize(s);
    keypad->GetWantedFont().normalColor = color1;
    keypad->GetWantedFont().hotColor = color2;
  }
  return ResetSavedSize(CompCandPartNone);
}

ZV_DLG_FONT_T* CZvDialogEx::GetCandFontRecord() { return &candFont_; }

int CZvDialogEx::GetCandFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                             int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2) {
  candFont_.Get(chineseFace, latinFace, chineseSize, latinSize, chineseBold, latinBold, color1, color2);
  return 1;
}

void CZvDialogEx::SetPageBtnRefer(int refer) { pageBtnRefer_ = refer < 0 ? 0 : refer; }

int CZvDialogEx::GetPageBtnRefer(int* out) {
  if (out != nullptr) *out = pageBtnRefer_;
  return 1;
}

void CZvDialogEx::SetCursorColors(const ColorList& colors) {
  FreeCaretPens();
  CopyColorList(&caretPens_, colors);
}

// The caret's width is stored as the number of pens, so a weight of 3 makes three equal entries. A
// weight of zero or less leaves the list empty, which GetCursor reports as colour 0 and weight 1.
void CZvDialogEx::SetCursor(COLORREF colour, int weight) {
  FreeCaretPens();
  // A caret is never wider than a window may be.
  const int pens = std::min(weight, skinwin::kMaxWindowExtent);
  for (int i = 0; i < pens; ++i) caretPens_.push_back(std::make_unique<ColorItem>(colour, 255));
}

int CZvDialogEx::GetCursor(COLORREF* colour, int* weight) {
  // A copied colour list is not assumed to have a usable first entry, so the pointer is tested as
  // well as the size.
  const bool any = !caretPens_.empty() && caretPens_.front() != nullptr;
  if (colour != nullptr) *colour = any ? caretPens_.front()->color : 0;
  if (weight != nullptr) *weight = caretPens_.empty() ? 1 : static_cast<int>(caretPens_.size());
  return 1;
}

// The margins are those of the last UpdateCanvasTransArea call; they do not follow later drawing
// by themselves.
int CZvDialogEx::GetCanvasTransArea(int* left, int* top, int* right, int* bottom) {
  if (left != nullptr) *left = transLeft_;
  if (top != nullptr) *top = transTop_;
  if (right != nullptr) *right = transRight_;
  if (bottom != nullptr) *bottom = transBottom_;
  return 1;
}

void CZvDialogEx::SetCandPlacement(int placement) {
  // The old value has to be saved before it is overwritten. Setting 1 and then 2 leaves 1 as the
  // previous placement; setting 2 once more makes both 2.
  prevCandPlacement_ = curCandPlacement_;
  curCandPlacement_ = placement;
}

int CZvDialogEx::GetCandPlacement() { return curCandPlacement_; }

void CZvDialogEx::SetDividerLine(int left, int top, int right, int bottom) {
  dividerLeft_ = skinwin::ClampExtent(left);
  dividerTop_ = skinwin::ClampExtent(top);
  dividerRight_ = skinwin::ClampExtent(right);
  dividerBottom_ = skinwin::ClampExtent(bottom);
}

int CZvDialogEx::GetDividerLine(int* left, int* top, int* right, int* bottom) {
  if (left != nullptr) *left = dividerLeft_;
  if (top != nullptr) *top = dividerTop_;
  if (right != nullptr) *right = dividerRight_;
  if (bottom != nullptr) *bottom = dividerBottom_;
  return 1;
}

void CZvDialogEx::SetVisibleButtons(const std::vector<int>* buttons) { (void)buttons; }

int CZvDialogEx::GetVisibleButtons(std::vector<int>* out) {
  (void)out;
  return 1;
}

void CZvDialogEx::SetPosition(int x, int y) {
  screenX_ = x;
  screenY_ = y;
}

// Limits and records the size like SetSize, but does not pass it to the base class.
void CZvDialogEx::SetWindowSize(const SIZE* size) {
  if (size == nullptr) return;
  StoreWindowSize(LimitWindowSize(size->cx, size->cy));
}

SIZE* CZvDialogEx::GetWindowSize(SIZE* out) {
  if (out != nullptr) *out = SIZE{width_, height_};
  return out;
}

// The window keeps ownership. The pointer is null after ReleaseCanvas or DeleteCanvas, and
// NewCanvas may replace the object behind it.
CMemDIBSprite* CZvDialogEx::GetCanvas() { return canvas_.get(); }

void CZvDialogEx::GetWindowRect(RECT* out) {
  // The right and bottom edges are exclusive: x 10 with width 200 gives a right edge of 210.
  if (out != nullptr) *out = RECT{screenX_, screenY_, screenX_ + width_, screenY_ + height_};
}

// Frees the canvas outright, unlike DeleteCanvas, which puts it aside for the next pass.
void CZvDialogEx::ReleaseCanvas() { canvas_.reset(); }

void CZvDialogEx::SetCanvasChanged(BOOL changed) { canvasChanged_ = changed; }

BOOL CZvDialogEx::IsPartCanvasChanged(int part) {
  (void)part;
  return 1;
}

BOOL CZvDialogEx::IsCanvasChanged() { return canvasChanged_; }

BOOL CZvDialogEx::HasCompData() { return 0; }

BOOL CZvDialogEx::HasCandData() { return 0; }

void CZvDialogEx::SetUpdateFlags(int compChanged, int candChanged, int positionChanged) {
  (void)compChanged, (void)candChanged, (void)positionChanged;
}

void CZvDialogEx::ClearUpdateFlags() {}

// The part makes no difference here: both saved sides are cleared, while the saved display style
// stays.
int CZvDialogEx::ResetSavedSize(int part) {
  (void)part;
  savedWidth_ = 0;
  savedHeight_ = 0;
  return 0;
}

// The call succeeds, and the empty rectangle with CompCandPartNone tells the caller that there is
// no such button.
int CZvDialogEx::GetPageUpBtnRect(RECT* out, int* ownerPart) {
  Zero(out);
  if (ownerPart != nullptr) *ownerPart = CompCandPartNone;
  return 1;
}

int CZvDialogEx::GetPageDownBtnRect(RECT* out, int* ownerPart) {
  Zero(out);
  if (ownerPart != nullptr) *ownerPart = CompCandPartNone;
  return 1;
}

int CZvDialogEx::HitTestItem(const POINT* point, int* part) {
  (void)point, (void)part;
  // No item is ever hit here, and with this answer HitTestCharPos stops before it looks at the
  // data cache.
  return -1;
}

BOOL CZvDialogEx::GetItemRect(RECT* out, int index, int* part) {
  (void)index, (void)part;
  Zero(out);
  return 0;
}

// Finds the candidate under the point, then the character in it, by measuring ever longer prefixes
// of its text. Only the horizontal distance from the text's left edge counts for the character.
BOOL CZvDialogEx::HitTestCharPos(int* item, int* character, const POINT* point, int* part) {
  if (point == nullptr) return 0;
  const int index = HitTestItem(point, part);
  if (index == -1 || dataCache_ == nullptr) return 0;
  // The candidate list can be shorter than the index suggests, so the index is checked against it
  // before use.
  if (index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* cand = dataCache_->candItems[static_cast<size_t>(index)].get();
  if (cand == nullptr || cand->kind != 0 || cand->text == nullptr || cand->text[0] == 0) return 0;
  // The distance is zero exactly on the left edge, which is the first character; it needs no font
  // or measuring.
  const int d = point->x - cand->textRect.left;
  if (d == 0) {
    if (item != nullptr) *item = index;
    if (character != nullptr) *character = 0;
    return 1;
  }
  if (d < 0) return 0;
  HFONT font = candFont_.GetChineseFont();
  HDC dc = GetMeasureDC();
  const int length = skinwin::TextLength(cand->text.get());
  for (int n = 1; n <= length; ++n) {
    const OwnedText prefix = skinwin::CopyPrefix(cand->text.get(), n);
    const SIZE size = skinwin::Measure(dc, prefix.get(), font);
    // The first prefix wider than the distance ends with the character that was hit. With prefix
    // widths 10, 20 and 30 and a distance of 14, n is 2 and the character index 1.
    if (size.cx > d) {
      if (item != nullptr) *item = index;
      if (character != nullptr) *character = n - 1;
      break;
    }
  }
  return 1;
}

int CZvDialogEx::HitTestPageBtn(int* button, int part, const POINT* point) {
  (void)part, (void)point;
  if (button != nullptr) *button = 2;
  return 0;
}

int CZvDialogEx::GetHelpBtnRect(RECT* out) {
  Zero(out);
  return 1;
}

void CZvDialogEx::SetFixPageButtonPositon(BOOL fix) { fixPageButtonPositon_ = fix; }
BOOL CZvDialogEx::GetFixPageButtonPositon() { return fixPageButtonPositon_; }
void CZvDialogEx::SetFixHelpButtonPositon(BOOL fix) { fixHelpButtonPositon_ = fix; }
BOOL CZvDialogEx::GetFixHelpButtonPositon() { return fixHelpButtonPositon_; }

BOOL CZvDialogEx::HitTestTipText(const POINT* point, int unused) {
  (void)point, (void)unused;
  return 0;
}

BOOL CZvDialogEx::HitTestHelpImage(const POINT* point, int unused) {
  (void)point, (void)unused;
  return 0;
}

int CZvDialogEx::HitTestUModeKey(int x, int y) {
  (void)x, (void)y;
  return CUSprite::kNoKey;
}

BOOL CZvDialogEx::GetUModeKeyRect(RECT* out, int key) {
  (void)key;
  Zero(out);
  return 0;
}

int CZvDialogEx::GetPartRects(RECT* comp, RECT* cand) {
  Zero(comp);
  Zero(cand);
  return 1;
}

CMemDIBSprite* CZvDialogEx::GetCompSprite(BOOL whole) {
  (void)whole;
  return nullptr;
}

CMemDIBSprite* CZvDialogEx::GetCandSprite(BOOL whole) {
  (void)whole;
  return nullptr;
}

int CZvDialogEx::GetCompRect(RECT* out) {
  Zero(out);
  return 1;
}

int CZvDialogEx::GetCandRect(RECT* out) {
  Zero(out);
  return 1;
}

void CZvDialogEx::ClearPartCanvasChanged(int part) { (void)part; }

BOOL CZvDialogEx::LoadBuiltinHelpImage() { return 1; }

// ---- Shared helpers ----

void CZvDialogEx::SaveSize() {
  // Cleared first, so a window without an engine ends with no saved size or style instead of stale
  // ones.
  savedWidth_ = 0;
  savedHeight_ = 0;
  savedDisplayStyle_ = kNoDisplayStyle;
  if (GetSkinEngine() == nullptr) return;
  savedWidth_ = width_;
  savedHeight_ = height_;
  savedDisplayStyle_ = ReadDisplayStyle();
}

void CZvDialogEx::UpdateCanvasTransArea() {
  // Zeroed first, so the margins of an earlier canvas do not survive when there is none now.
  transLeft_ = transTop_ = transRight_ = transBottom_ = 0;
  if (canvas_ == nullptr) return;
  CMemDIBSprite::GetTransparentMargins(canvas_.get(), &transLeft_, &transTop_, &transRight_, &transBottom_);
}

// Gathers picture frames depth first into one list. The entries hold bare control pointers, so the
// list is good only while the tree stays as it is.
int CZvDialogEx::CollectPicFrames(CZvCtrlBase* control, std::vector<std::unique_ptr<PicFrameEntry>>* list) {
  if (control == nullptr || list == nullptr) return 1;
  for (CZvCtrlBase* child = control->GetFirstChild(); child != nullptr; child = control->GetNextChild(child)) {
    if (child->GetCtrlType() == CTRL_TYPE_PICFRAME) {
      auto entry = std::make_unique<PicFrameEntry>();
      entry->name = CopyOwnedText(child->GetName());
      entry->rect = child->GetRect();
      entry->control = child;
      list->push_back(std::move(entry));
    } else if (dynamic_cast<CZvDialogEx*>(child) != nullptr) {
      CollectPicFrames(child, list);
    }
  }
  return 1;
}

void CZvDialogEx::DrawPicFrames() {
  CSkinEngine2* engine = GetSkinEngine();
  CSkinEngGlobal* global = GetGlobal();
  if (engine == nullptr || global == nullptr || dataCache_ == nullptr) return;
  const WCHAR* photo = dataCache_->photoName.get();
  // Without a photo name no frame could match, so the tree is not walked at all.
  if (photo == nullptr || photo[0] == 0) return;
  std::vector<std::unique_ptr<PicFrameEntry>> frames;
  CollectPicFrames(this, &frames);
  CZvPicFrameHelper* helper = global->GetPicFrameHelper();
  if (helper == nullptr) return;
  for (const auto& frame : frames) {
    if (frame->name == nullptr || frame->name[0] == 0) continue;
    // Frames are matched by name, so two frames carrying the photo's name lead to two draw calls.
    if (WcsEqual(frame->name.get(), photo)) helper->DrawFrame(canvas_.get(), engine);
  }
}

RECT CZvDialogEx::GetMargins() {
  return skinwin::MarginsOf(this);
}

CMemDIBSprite* CZvDialogEx::NewCanvas() {
  // Every caller makes the pixels again (CreateCanvas), which keeps the spare's block while the
  // window's size holds.
  canvas_ = spareCanvas_ ? std::move(spareCanvas_) : std::make_unique<CMemDIBSprite>();
  // Each new canvas starts a fresh drawing budget for ChargeDrawing.
  drawnPixels_ = 0;
  return canvas_.get();
}

// Tells whether a control may still paint, and charges its area to the window if so. A refusal
// charges nothing, so a smaller control can still fit later in the same pass.
bool CZvDialogEx::ChargeDrawing(CZvCtrlBase* control, CMemDIBSprite* canvas) {
  if (control == nullptr || canvas == nullptr) return true;
  CZvDialogEx* window = nullptr;
  // The search starts at the parent, so a window that is itself a control is charged to the
  // nearest window above it.
  for (CZvCtrlBase* up = control->GetParent(); up != nullptr && window == nullptr; up = up->GetParent()) {
    window = dynamic_cast<CZvDialogEx*>(up);
  }
  if (window == nullptr) return true;
  const int64_t width = std::max(canvas->GetWidth(), 0);
  const int64_t height = std::max(canvas->GetHeight(), 0);
  const RECT& r = control->GetRect();
  // Only the part on the canvas counts: on a canvas 100 wide, a control from -20 to 30 is charged
  // 30 columns, and one wholly outside is charged none.
  const int64_t w = std::clamp<int64_t>(r.right, 0, width) - std::clamp<int64_t>(r.left, 0, width);
  const int64_t h = std::clamp<int64_t>(r.bottom, 0, height) - std::clamp<int64_t>(r.top, 0, height);
  // The budget grows with the canvas area, and the minimum keeps small canvases from refusing
  // ordinary controls.
  const int64_t allowed = std::max(kMaxDrawCoverage * width * height, kMinDrawPixels);
  // A rectangle with crossed edges gives a negative side; it is raised to 0 so that it cannot
  // lower the total.
  const int64_t pixels = std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0);
  if (window->drawnPixels_ + pixels > allowed) return false;
  window->drawnPixels_ += pixels;
  return true;
}

void CZvDialogEx::DeleteCanvas() {
  // With no canvas the existing spare is kept. Otherwise the canvas becomes the spare that
  // NewCanvas takes up, and GetCanvas answers null until then.
  if (canvas_) spareCanvas_ = std::move(canvas_);
}

void CZvDialogEx::FinishCanvas() {
  if (canvas_ != nullptr && !noFlatten_) CMemDIBSprite::AlphaBlendWithColor(canvas_.get(), 0);
  // Measured after the blend, so the margins describe the finished pixels. They are updated even
  // when flattening is turned off.
  UpdateCanvasTransArea();
}

// Starts a drawing pass by filling a new canvas with the background only. The flag selects the
// candidate or the composition cache, and the same one must serve both the lookup and the store.
void CZvDialogEx::BuildBackgroundCanvas(bool candidateCache, int fourthKey, BOOL smooth, BOOL noKey) {
  // A window sized without SetSize is limited here (for one sized with it nothing changes).
  StoreWindowSize(LimitWindowSize(width_, height_));
  CMemDIBSprite* canvas = NewCanvas();
  CSkinEngGlobal* global = GetGlobal();
  const StretchSettings& stretch = GetStretch();
  const int style = global != nullptr ? global->GetDisplayStyle() : kNoDisplayStyle;
  CGroundCanvasCache* cache = global != nullptr ? global->GetGroundCanvasCache() : nullptr;
  if (cache != nullptr) {
    const BOOL hit = candidateCache
                         ? cache->GetCopyCandCanvas(stretch.mode, canvas, 1, 1, style, fourthKey, width_, height_,
                                                    stretch.left)
                         : cache->GetCopyCompCanvas(stretch.mode, canvas, 1, 1, style, fourthKey, width_, height_,
                                                    stretch.left);
    // On a hit the canvas already has its pixels, so neither the creation nor the stretching below
    // is needed.
    if (hit) return;
  }
  canvas->CreateCanvas(width_, height_);  // transparent black
  // A window without a picture keeps the transparent canvas, which may be cached like any other.
  if (CxImageSprite* picture = GetBackgroundSprite()) {
    const SIZE size = skinwin::SpriteSize(picture);
    const RECT source{0, 0, size.cx, size.cy};
    // The whole picture is stretched over the whole window, with the stretch settings deciding how
    // its areas scale.
    CMemDIBSprite::DrawAlpahRect(canvas, picture, RECT{0, 0, width_, height_}, &source, &stretch, smooth, noKey);
  }
  // Large backgrounds are drawn anew each time so that they do not fill the cache. The store
  // happens here while the canvas holds nothing but the background.
  if (cache == nullptr || int64_t{width_} * height_ > kMaxCachedBackgroundPixels) return;
  if (candidateCache) {
    cache->SetCacheCandCanvas(canvas, 1, 1, style, fourthKey, stretch.left, stretch.mode);
  } else {
    cache->SetCacheCompCanvas(canvas, 1, 1, style, fourthKey, stretch.left, stretch.mode);
  }
}
