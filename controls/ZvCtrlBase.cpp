/*
 * Gives the default behaviour of one node in the control tree: placement, naming, state images,
 * previews and skin checks. SetLocationRecord, SetSize and SetParent store their values and then
 * call RecalcRect, which derives the absolute rect_ from the parent's rect_, so ancestors must be
 * placed before descendants. Images are found in two steps: imageMembers_ yields a file name for a
 * member and state, and the engine's sprite manager turns that name into a sprite. Names and check
 * messages go to the desktop found by walking the parent_ links, so those links must be set first.
 */
#include "controls/ZvCtrlBase.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "controls/ZvDesktop.h"
#include "controls/ZvPanel.h"
#include "controls/ZvSuEnMap.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvXSpriteMgr.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

namespace {

// States run from 0 to 7; for a button, slot 7 holds the strip that DrawPreviewImage cuts into
// four frames.
constexpr int kStateCount = 8;

int Saturate(int64_t value) { return SaturateToInt(value); }

// Copies at most length - 1 characters of text into a zeroed buffer.
void CopyBounded(WCHAR* buffer, int length, const WCHAR* text) {
  // Zeroing first terminates the copy and wipes the tail of a longer earlier text, and a null text
  // leaves an empty string. With length 32 the last unit written is index 30, so index 31 stays
  // zero.
  std::fill(buffer, buffer + length, u'\0');
  if (text == nullptr) return;
  for (int i = 0; i < length - 1 && text[i] != 0; ++i) buffer[i] = text[i];
}

CZvDesktop* AsDesktop(CZvCtrlBase* control) {
  if (control == nullptr || control->GetCtrlType() != CTRL_TYPE_DESKTOP) return nullptr;
  return dynamic_cast<CZvDesktop*>(control);
}

}  // namespace

int SaturateToInt(long long value) {
  // Clamping keeps the sign of an overflowing sum: 2147483647 + 10 stays 2147483647 instead of
  // wrapping to a negative edge.
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

bool CalcFourStateFrame(int width, int height, int state, RECT* frame) {
  if (frame == nullptr) return false;
  *frame = RECT{};
  if (width < 1 || height < 1 || state < 0 || state > 3) return false;
  // The 64-bit product cannot overflow, and multiplying before dividing makes neighbouring frames
  // share an edge: width 10 gives 0-2, 2-5, 5-7 and 7-10, so no column is lost.
  const int64_t w = width;
  *frame = RECT{static_cast<LONG>(w * state / 4), 0, static_cast<LONG>(w * (state + 1) / 4), height};
  return true;
}

CZvCtrlBase::CZvCtrlBase() : suEnMap_(std::make_unique<CZvSuEnMap>()) {}

// The ancestors must still be alive here, because the search for the desktop follows the raw
// parent_ pointers.
CZvCtrlBase::~CZvCtrlBase() { WithdrawCheckMessages(); }

int CZvCtrlBase::DispatchEvent(int a, int b, int c) {
  (void)a, (void)b, (void)c;
  return 0;
}

int CZvCtrlBase::SetSkinEngine(CSkinEngine2* engine) {
  // The engine is borrowed, not owned. While it is null, GetSpriteMgr gives null and
  // DrawPreviewImage returns 0.
  engine_ = engine;
  return 1;
}

int CZvCtrlBase::UpdateData(int flag) {
  (void)flag;
  return 1;
}

int CZvCtrlBase::UpdateLayout(int value) {
  (void)value;
  return 1;
}

int CZvCtrlBase::UpdateCanvas(CMemDIBSprite* canvas) {
  (void)canvas;
  return 1;
}

CxImageSprite* CZvCtrlBase::GetImageSize(SIZE* out) {
  if (out) *out = SIZE{0, 0};
  return nullptr;
}

int CZvCtrlBase::IsPointTransparent(const POINT* point) {
  (void)point;
  return 0;
}

int CZvCtrlBase::RecheckSkin() {
  // Old messages go first, or a repeated check would list the same problem twice.
  WithdrawCheckMessages();
  CheckSkin();
  return 1;
}

// Sets the upward link alone; the parent learns of the child through a separate AddChild call.
void CZvCtrlBase::SetParent(CZvCtrlBase* parent) {
  parent_ = parent;
  RecalcRect();
}

int CZvCtrlBase::HitTest(int x, int y) {
  return (x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom) ? 1 : 0;
}

void CZvCtrlBase::SetLocationRecord(const CtrlLocation* location) {
  if (location == nullptr) return;
  // As unsigned, a negative alignment becomes a huge number, so the single comparison below sends
  // both -1 and 9 to left-top.
  const auto align = static_cast<unsigned>(location->align);
  align_ = align > CTRL_ALIGN_RIGHT_BOTTOM ? CTRL_ALIGN_LEFT_TOP : static_cast<int>(align);
  x_ = location->x;
  y_ = location->y;
  RecalcRect();
}

void CZvCtrlBase::SetLocation(int x, int y, int align) {
  const CtrlLocation location{align, x, y};
  // The qualified call runs this class's version even when a subclass overrides SetLocationRecord;
  // RecalcRect inside it is still virtual.
  CZvCtrlBase::SetLocationRecord(&location);
}

void CZvCtrlBase::SetSize(int w, int h) {
  w_ = w;
  h_ = h;
  RecalcRect();
}

// Uses the parent's rect_ as it stands and updates this control alone; children keep rectangles
// computed from the earlier rect_.
void CZvCtrlBase::RecalcRect() { rect_ = CalcCtrlRect(); }

void CZvCtrlBase::StoreName(const WCHAR* name) { CopyBounded(name_, kCtrlNameBufferLength, name); }

int CZvCtrlBase::SetName(const WCHAR* name) {
  // The name is kept even when no desktop is found, but registration then does not happen, so
  // SetParent has to come before SetName.
  StoreName(name);
  CZvDesktop* desktop = AsDesktop(GetDesktop(1));
  return desktop ? desktop->RegisterCtrlName(this) : 0;
}

void CZvCtrlBase::SetTips(const WCHAR* tips) { tips_ = CopyOwnedText(tips); }

void CZvCtrlBase::SetTextOutMargin(int left, int top, int right, int bottom) {
  textMarginLeft_ = std::max(left, 0);
  textMarginTop_ = std::max(top, 0);
  textMarginRight_ = std::max(right, 0);
  textMarginBottom_ = std::max(bottom, 0);
}

int CZvCtrlBase::GetTextOutMargin(int* left, int* top, int* right, int* bottom) {
  if (left) *left = textMarginLeft_;
  if (top) *top = textMarginTop_;
  if (right) *right = textMarginRight_;
  if (bottom) *bottom = textMarginBottom_;
  return 1;
}

int CZvCtrlBase::SetStateImage(const WCHAR* fileName, int memberIndex, int state) {
  if (state < 0 || state >= kStateCount || memberIndex < 0 || fileName == nullptr || fileName[0] == 0) return 0;
  // Member indices come from GetImageMemberIndex, which knows at most a few members.
  if (static_cast<size_t>(memberIndex) >= imageMembers_.size()) imageMembers_.resize(memberIndex + 1);
  // Both levels grow on demand and leave null gaps that readers must check. Setting member 2,
  // state 7 first gives three member slots, with 0 and 1 null, and a table of eight slots with
  // just the last one filled.
  auto& table = imageMembers_[memberIndex];
  if (!table) table = std::make_unique<std::vector<std::unique_ptr<StateImageEntry>>>();
  if (static_cast<size_t>(state) >= table->size()) table->resize(state + 1);
  auto& entry = (*table)[state];
  if (!entry) entry = std::make_unique<StateImageEntry>();
  entry->state = state;
  entry->name = CopyOwnedText(fileName);
  return 1;
}

int CZvCtrlBase::SetStateImageByName(const WCHAR* fileName, int memberIndex, const WCHAR* stateName) {
  if (!suEnMap_ || stateName == nullptr || stateName[0] == 0) return 0;
  const int state = suEnMap_->GetStatusValue(stateName);
  if (state == -1) return 0;
  return SetStateImage(fileName, memberIndex, state);
}

// The result tells the failures apart: -1 for an unknown member, 0 for a bad state or file name, 1
// when stored.
int CZvCtrlBase::SetMemberImage(const WCHAR* fileName, const WCHAR* memberName, const WCHAR* stateName) {
  const int index = GetImageMemberIndex(memberName);
  if (index == -1) return -1;
  return SetStateImageByName(fileName, index, stateName);
}

BOOL CZvCtrlBase::DrawPreviewImage(CMemDIBSprite** out, int width, int height, int memberIndex, int state) {
  if (out == nullptr || GetSpriteMgr() == nullptr) return 0;
  const bool button = type_ == CTRL_TYPE_BUTTON;
  // A button takes its strip from slot 7 with no fallback to state 0; other controls use the
  // requested state and may fall back.
  CxImageSprite* image = button ? GetStateSprite(memberIndex, 7, 0) : GetStateSprite(memberIndex, state, 1);
  if (image == nullptr || image->GetWidth() < 1 || image->GetHeight() < 1) return 0;
  RECT source{0, 0, image->GetWidth(), image->GetHeight()};
  // The button's frame follows the control's current state_, not the state argument, and a state_
  // outside 0 to 3 ends the preview with 0.
  if (button && !CalcFourStateFrame(image->GetWidth(), image->GetHeight(), state_, &source)) return 0;
  const int sw = source.right - source.left;
  const int sh = source.bottom - source.top;
  // A strip narrower than four pixels has empty frames: width 3 puts frame 0 at 0-0. Stopping here
  // also keeps the divisions below from dividing by zero.
  if (sw < 1 || sh < 1) return 0;
  if (width == -1) width = sw;
  if (height == -1) height = sh;
  if (*out == nullptr) {
    // The unique_ptr frees the canvas if CreateCanvas fails; ownership passes to the caller at
    // release. A canvas passed in is drawn on without being cleared here.
    auto canvas = std::make_unique<CMemDIBSprite>();
    if (!canvas->CreateCanvas(width, height)) return 0;
    CMemDIBSprite::ClearCanvas(canvas.get(), 0xFFFFFFFF);
    *out = canvas.release();
  }
  // The smaller ratio makes both sides fit. A 200x100 image in 100x100 gets scale 0.5, becomes
  // 100x50 and lands at {0,25,100,75}.
  const float scale = std::min(static_cast<float>(static_cast<double>(width) / sw),
                               static_cast<float>(static_cast<double>(height) / sh));
  RECT destination{};
  // Small images are never enlarged, just centred: 40x20 in 100x100 lands at {30,40,70,60}.
  if (scale > 1.0f) {
    const int left = (width - sw) / 2;
    const int top = (height - sh) / 2;
    destination = RECT{left, top, left + sw, top + sh};
  } else {
    const int dw = static_cast<int>(sw * scale);
    const int dh = static_cast<int>(sh * scale);
    destination = RECT{0, 0, dw, dh};
    if (width > dw) destination.left = (width - dw) / 2, destination.right = destination.left + dw;
    if (height > dh) destination.top = (height - dh) / 2, destination.bottom = destination.top + dh;
  }
  CMemDIBSprite::DrawAlpahRect(*out, image, destination, &source, &stretch_, 1, 0);
  return 1;
}

BOOL CZvCtrlBase::CreatePreviewOfFirstMember(CMemDIBSprite** out, int width, int height) {
  if (out == nullptr) return 0;
  if (DrawPreviewImage(out, width, height, 0, 0)) return *out != nullptr ? 1 : 0;
  SafeDeleteSprite(out);
  return 0;
}

int CZvCtrlBase::ReportStretchAreaMismatch(int width, int height) {
  // Margins have no upper limit, so they are added in 64 bits. An exact fit passes: margins 10 and
  // 10 accept width 20 and report width 19.
  if (width < static_cast<long long>(stretch_.left) + stretch_.right ||
      height < static_cast<long long>(stretch_.top) + stretch_.bottom) {
    ReportCheckMessage(u"拉伸区域设定错误", kCheckErrorColor, kCheckLevelError);
  }
  return 1;
}

int CZvCtrlBase::SetStretch(int mode, int left, int top, int right, int bottom) {
  stretch_.mode = (mode == STRETCH_MODE_TILE) ? STRETCH_MODE_TILE : STRETCH_MODE_STRETCH;
  stretch_.left = std::max(left, 0);
  stretch_.top = std::max(top, 0);
  stretch_.right = std::max(right, 0);
  stretch_.bottom = std::max(bottom, 0);
  return 1;
}

// The base knows no image members, so SetMemberImage returns -1 until a subclass overrides this.
int CZvCtrlBase::GetImageMemberIndex(const WCHAR* memberName) {
  (void)memberName;
  return -1;
}

int CZvCtrlBase::AddChild(CZvCtrlBase* child) {
  (void)child;
  return 0;
}

int CZvCtrlBase::SpareHookD(void* argument) {
  (void)argument;
  return 1;
}

int CZvCtrlBase::SpareHookE(void* argument) {
  (void)argument;
  return 1;
}

int CZvCtrlBase::RemoveChild(CZvCtrlBase* child) {
  (void)child;
  return 0;
}

int CZvCtrlBase::RemoveChildById(int id) {
  (void)id;
  return 0;
}

int CZvCtrlBase::RemoveChildByName(const WCHAR* name) {
  (void)name;
  return 0;
}

CZvCtrlBase* CZvCtrlBase::GetNextChild(CZvCtrlBase* child) {
  (void)child;
  return nullptr;
}

int CZvCtrlBase::DeferDelete() {
  if (parent_ == nullptr) {
    // The object no longer exists after this statement, so no member may be touched, and the
    // control must have been created with new.
    delete this;
    return 1;
  }
  auto* panel = dynamic_cast<CZvPanel*>(parent_);
  if (panel == nullptr) return 0;
  panel->QueueDelete(this);
  return 1;
}

CZvCtrlBase* CZvCtrlBase::GetDesktop(BOOL search) {
  if (!search) return nullptr;
  // The search starts at the parent, so a desktop does not find itself.
  for (CZvCtrlBase* up = parent_; up != nullptr; up = up->parent_) {
    if (up->type_ == CTRL_TYPE_DESKTOP) return up;
  }
  return nullptr;
}

int CZvCtrlBase::CheckSkin() {
  // A check that finds a problem can report it and still return 1, as CheckDrawRange does, so the
  // later checks run too; a 0 ends the sequence.
  if (!CheckDrawRange()) return 0;
  if (!CheckImage()) return 0;
  if (!CheckStretchArea()) return 0;
  return CheckChildImages() ? 1 : 0;
}

int CZvCtrlBase::CheckDrawRange() {
  if (parent_ == nullptr) return 1;
  const int parentType = parent_->type_;
  if (parentType == CTRL_TYPE_DESKTOP || parentType == CTRL_TYPE_DIVIDEDIALOG) return 1;
  const RECT& p = parent_->rect_;
  // Both ends are inclusive because right and bottom are exclusive edges: in a parent spanning 0
  // to 100, a child ending at 100 fits and one ending at 101 is reported.
  const auto inside = [](LONG v, LONG low, LONG high) { return v >= low && v <= high; };
  if (inside(rect_.left, p.left, p.right) && inside(rect_.right, p.left, p.right) &&
      inside(rect_.top, p.top, p.bottom) && inside(rect_.bottom, p.top, p.bottom)) {
    return 1;
  }
  const std::u16string text = u"绘制范围{" + FormatInt(rect_.left) + u"," + FormatInt(rect_.top) + u"," +
                              FormatInt(rect_.right) + u"," + FormatInt(rect_.bottom) + u"}超出了父控件的绘制范围";
  ReportCheckMessage(text.c_str(), kCheckErrorColor, kCheckLevelError);
  return 1;
}

BOOL CZvCtrlBase::GetStateImageName(OwnedText* out, int memberIndex, int state, BOOL fallback) const {
  if (memberIndex < 0 || static_cast<size_t>(memberIndex) >= imageMembers_.size()) return 0;
  const auto& table = imageMembers_[memberIndex];
  if (!table) return 0;
  const auto entryAt = [&table](int s) -> const StateImageEntry* {
    if (s < 0 || static_cast<size_t>(s) >= table->size()) return nullptr;
    return (*table)[s].get();
  };
  const StateImageEntry* entry = entryAt(state);
  // An out-of-range state counts as a missing entry, so with fallback set even state -1 yields the
  // entry of state 0.
  if (entry == nullptr) {
    if (state == 0 || !fallback) return 0;
    entry = entryAt(0);
    if (entry == nullptr) return 0;
  }
  if (entry->name && out != nullptr) *out = CopyOwnedText(entry->name.get());
  return 1;
}

void CZvCtrlBase::SetEventScript(int event, const WCHAR* script) {
  if (event < 0) return;
  // Event numbers come from CZvSuEnMap, whose highest is KEV_BN_CLICKED.
  if (event > KEV_BN_CLICKED) return;
  if (static_cast<size_t>(event) >= eventScripts_.size()) eventScripts_.resize(event + 1);
  // An empty script is stored as null, so GetEventScript answers null for it just as for an event
  // that was never set.
  eventScripts_[event] = (script == nullptr || script[0] == 0) ? nullptr : CopyOwnedText(script);
}

const WCHAR* CZvCtrlBase::GetEventScript(int event) const {
  if (event < 0 || static_cast<size_t>(event) >= eventScripts_.size()) return nullptr;
  // The text stays owned by the control, and the pointer goes stale once this event's script is
  // set again.
  return eventScripts_[event].get();
}

void CZvCtrlBase::SetCtrlClassName(const WCHAR* className) {
  CopyBounded(className_, kCtrlNameBufferLength, className);
}

RECT CZvCtrlBase::CalcCtrlRect() const {
  // Without a parent the offsets are absolute coordinates and the alignment has no effect.
  if (parent_ == nullptr) return RECT{x_, y_, Saturate(int64_t{x_} + w_), Saturate(int64_t{y_} + h_)};
  const RECT& p = parent_->rect_;
  int dx = 0;
  int dy = 0;
  CalcAlignedOffset(p, x_, y_, w_, h_, align_, &dx, &dy);
  const int64_t left = int64_t{p.left} + dx;
  const int64_t top = int64_t{p.top} + dy;
  // The far edges are computed from the unclamped left and top, so each edge is limited on its
  // own.
  return RECT{Saturate(left), Saturate(top), Saturate(left + w_), Saturate(top + h_)};
}

void CZvCtrlBase::CalcAlignedOffset(const RECT& parent, int x, int y, int w, int h, int align, int* dx, int* dy) {
  const int64_t width = int64_t{parent.right} - parent.left;
  const int64_t height = int64_t{parent.bottom} - parent.top;
  int64_t ox = 0;
  int64_t oy = 0;
  const int64_t nearX = x;
  // In a parent 200 wide with w 50 and x 10, near gives 10, middle gives 10 + 75 = 85 and far
  // gives 200 - 60 = 140. For far alignment a positive x is thus the gap to the right edge.
  const int64_t middleX = x + (width - w) / 2;
  const int64_t farX = width - (int64_t{x} + w);
  const int64_t nearY = y;
  const int64_t middleY = y + (height - h) / 2;
  const int64_t farY = height - (int64_t{y} + h);
  switch (align) {
    // For 0 to 8, align / 3 picks the column and align % 3 the row, so 7 is right and middle. 9
    // acts like 0, and other values ignore x and y.
    case 0: case 9: ox = nearX, oy = nearY; break;
    case 1: ox = nearX, oy = middleY; break;
    case 2: ox = nearX, oy = farY; break;
    case 3: ox = middleX, oy = nearY; break;
    case 4: ox = middleX, oy = middleY; break;
    case 5: ox = middleX, oy = farY; break;
    case 6: ox = farX, oy = nearY; break;
    case 7: ox = farX, oy = middleY; break;
    case 8: ox = farX, oy = farY; break;
    default: break;
  }
  if (dx) *dx = Saturate(ox);
  if (dy) *dy = Saturate(oy);
}

int CZvCtrlBase::ReportCheckMessage(const WCHAR* text, int colour, int level) {
  CZvDesktop* desktop = AsDesktop(GetDesktop(1));
  // Without a desktop the message is dropped and no index is kept, yet the result is still 1.
  if (desktop == nullptr) return 1;
  checkMessages_.push_back(desktop->AddCheckMessage(name_, text, colour, level));
  return 1;
}

int CZvCtrlBase::WithdrawCheckMessages() {
  if (checkMessages_.empty()) return 1;
  CZvDesktop* desktop = AsDesktop(GetDesktop(1));
  // The indices are kept when no desktop is reachable, so a later call can still remove the
  // messages.
  if (desktop == nullptr) return 1;
  // Removal goes by the stored indices in the order they were added, so it relies on the desktop
  // not renumbering the remaining messages.
  for (int index : checkMessages_) {
    if (index != -1) desktop->RemoveCheckMessage(index);
  }
  checkMessages_.clear();
  return 1;
}

CSkinEngGlobal* CZvCtrlBase::GetGlobal() const { return engine_ ? engine_->GetGlobal() : nullptr; }

CZvXSpriteMgr* CZvCtrlBase::GetSpriteMgr() const {
  CSkinEngGlobal* global = GetGlobal();
  return global ? global->GetXSpriteMgr() : nullptr;
}

CxImageSprite* CZvCtrlBase::GetStateSprite(int memberIndex, int state, BOOL fallback) const {
  CZvXSpriteMgr* sprites = GetSpriteMgr();
  if (sprites == nullptr) return nullptr;
  OwnedText name;
  // GetStateImageName also succeeds for an entry without text and then leaves name empty, hence
  // the second test.
  if (!GetStateImageName(&name, memberIndex, state, fallback) || !name) return nullptr;
  return sprites->GetSprite(name.get());
}
