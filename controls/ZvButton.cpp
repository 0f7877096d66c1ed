/*
 * Draws a button from one strip picture that holds a frame for each of four states, and tests
 * points against the same frame. GetStateStripSprite fetches the strip and GetStateFrameRect finds
 * the frame for state_. Size, drawing, transparency and the stretch check all build on this pair,
 * so they agree on which pixels make up the button.
 */
#include "controls/ZvButton.h"

#include "controls/ZvSuEnMap.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

CZvButton::CZvButton() { SetCtrlType(CTRL_TYPE_BUTTON); }

CZvButton::~CZvButton() = default;

int CZvButton::DispatchEvent(int a, int b, int c) { return CZvPanel::DispatchEvent(a, b, c); }

CxImageSprite* CZvButton::GetStateStripSprite(SIZE* out) const {
  if (out) *out = SIZE{0, 0};
  // The sprite is requested with the same arguments whatever state_ is, because the states are
  // frames inside it.
  CxImageSprite* strip = GetStateSprite(0, ZVCS_UNDIFINE, 0);
  if (strip != nullptr && out != nullptr) *out = SIZE{strip->GetWidth(), strip->GetHeight()};
  return strip;
}

BOOL CZvButton::GetStateFrameRect(CxImageSprite* strip, RECT* out) const {
  RECT frame{};
  const bool ok = strip != nullptr && !strip->IsEmpty() &&
                  CalcFourStateFrame(strip->GetWidth(), strip->GetHeight(), state_, &frame);
  if (out) *out = ok ? frame : RECT{};
  return ok ? 1 : 0;
}

// The size is that of one frame, not of the strip. A strip can come back together with a 0 x 0
// size when no frame could be found in it, so a non-null result does not prove a usable size.
CxImageSprite* CZvButton::GetImageSize(SIZE* out) {
  CxImageSprite* strip = GetStateStripSprite(nullptr);
  RECT frame{};
  const bool ok = GetStateFrameRect(strip, &frame);
  if (out) *out = ok ? SIZE{frame.right - frame.left, frame.bottom - frame.top} : SIZE{0, 0};
  return strip;
}

int CZvButton::UpdateCanvas(CMemDIBSprite* canvas) {
  if (canvas == nullptr || !IsVisible() || GetSpriteMgr() == nullptr) return 1;
  CxImageSprite* strip = GetStateStripSprite(nullptr);
  RECT frame{};
  if (!GetStateFrameRect(strip, &frame)) return 1;
  if (frame.right - frame.left < 1 || frame.bottom - frame.top < 1) return 1;
  CMemDIBSprite::DrawAlpahRect(canvas, strip, rect_, &frame, &stretch_, 1, 0);
  return 1;
}

int CZvButton::IsPointTransparent(const POINT* point) {
  if (point == nullptr) return 0;
  CxImageSprite* strip = GetStateStripSprite(nullptr);
  RECT frame{};
  if (!GetStateFrameRect(strip, &frame)) return 0;
  if (!HitTest(point->x, point->y)) return 0;
  const double rectWidth = static_cast<double>(rect_.right) - rect_.left;
  const double rectHeight = static_cast<double>(rect_.bottom) - rect_.top;
  if (rectWidth <= 0 || rectHeight <= 0) return 0;
  const double frameWidth = frame.right - frame.left;
  const double frameHeight = frame.bottom - frame.top;
  // Scales the point from the button's rectangle to the frame: with rect_ from x 10 to 110 and a
  // frame from 40 to 80, x = 35 maps to 40 + 25 * 40 / 100 = 50. The division is why an empty
  // rectangle returns earlier.
  const POINT at{static_cast<LONG>(frame.left + (point->x - static_cast<double>(rect_.left)) * frameWidth / rectWidth),
                 static_cast<LONG>(frame.top + (point->y - static_cast<double>(rect_.top)) * frameHeight / rectHeight)};
  return strip->IsTransparentAt(at) ? 1 : 0;
}

BOOL CZvButton::CreatePreviewImage(CMemDIBSprite** out, int width, int height) {
  return CreatePreviewOfFirstMember(out, width, height);
}

int CZvButton::GetImageMemberIndex(const WCHAR* memberName) {
  return WcsEqual(memberName, u"ZV_BTN_BKGROUND") ? 0 : -1;
}

int CZvButton::CheckImage() {
  SIZE size{0, 0};
  // A width of 128 passes silently, while 130 leaves a remainder of 2 and is reported as a
  // warning; the return value is 1 in both cases.
  if (GetStateStripSprite(&size) == nullptr || size.cx < 1 || size.cy < 1 || size.cx % 4 == 0) return 1;
  const std::u16string text = u"的四态图{cx=" + FormatInt(size.cx) + u",cy=" + FormatInt(size.cy) +
                              u"},宽度不是4的倍数,剪裁可能失真";
  ReportCheckMessage(text.c_str(), kCheckWarningColor, kCheckLevelWarning);
  return 1;
}

int CZvButton::CheckStretchArea() {
  CxImageSprite* strip = GetStateStripSprite(nullptr);
  RECT frame{};
  if (!GetStateFrameRect(strip, &frame)) return 1;
  return ReportStretchAreaMismatch(frame.right - frame.left, frame.bottom - frame.top);
}

BOOL CZvButton::IsActive() { return IsVisible() && IsEnabled() ? 1 : 0; }

BOOL IsHotButton(CZvCtrlBase* control) {
  if (control == nullptr || control->GetCtrlType() != CTRL_TYPE_BUTTON) return 0;
  // Only the start of the name counts, so HOT_BUTTON2 matches too.
  return std::u16string_view(control->GetName()).starts_with(u"HOT_BUTTON") ? 1 : 0;
}
