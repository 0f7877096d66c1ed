/*
 * Holds a static control's text and works out where it goes. LayoutText measures the text with the
 * control's font and aligns it inside the control's rectangle less the margins, leaving the result
 * in textRect_.
 */
#include "controls/ZvStatic.h"

#include "graphics/MemDIBSprite.h"
#include "platform/Gdi.h"

CZvStatic::~CZvStatic() = default;

int CZvStatic::DispatchEvent(int a, int b, int c) { return CZvCtrlBase::DispatchEvent(a, b, c); }

// A hidden control counts as nothing, along with its children.
int CZvStatic::CountSubtree() { return IsVisible() ? CZvPanel::CountSubtree() : 0; }

void CZvStatic::SetText(const WCHAR* text) { text_ = CopyOwnedText(text); }

int CZvStatic::ResetTextFont(int a, int b, int c) {
  (void)a, (void)b, (void)c;
  if (textFontHandle_ != nullptr) {
    // The control owns this font; clearing the handle prevents a second delete and makes
    // LayoutText return early.
    DeleteObject(textFontHandle_);
    textFontHandle_ = nullptr;
  }
  return 1;
}

int CZvStatic::SetTextContext(void* context) {
  textContext_ = context;
  return 1;
}

int CZvStatic::LayoutText() {
  if (textFontHandle_ == nullptr || !text_ || text_[0] == 0) return 1;
  SIZE size{0, 0};
  CMemDIBSprite::GetStrSize(nullptr, &size, text_.get(), textFontHandle_);
  // Brings rect_ up to date before the box is taken from it.
  RecalcRect();
  const RECT box{SaturateToInt(static_cast<long long>(rect_.left) + textMarginLeft_),
                 SaturateToInt(static_cast<long long>(rect_.top) + textMarginTop_),
                 SaturateToInt(static_cast<long long>(rect_.right) - textMarginRight_),
                 SaturateToInt(static_cast<long long>(rect_.bottom) - textMarginBottom_)};
  int dx = 0;
  int dy = 0;
  CalcAlignedOffset(box, 0, 0, size.cx, size.cy, textAlign_, &dx, &dy);
  // Sums are made in 64 bits and clamped, so extreme positions cannot overflow.
  const long long left = static_cast<long long>(box.left) + dx;
  const long long top = static_cast<long long>(box.top) + dy;
  textRect_ = RECT{SaturateToInt(left), SaturateToInt(top), SaturateToInt(left + size.cx), SaturateToInt(top + size.cy)};
  return 1;
}
