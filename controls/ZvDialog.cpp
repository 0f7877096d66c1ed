/*
 * Adds a caption strip and one image member to the panel, and leaves most other work to the base
 * classes.
 */
#include "controls/ZvDialog.h"

#include "platform/WinString.h"

CZvDialog::CZvDialog() { SetCtrlType(CTRL_TYPE_DIALOG); }

CZvDialog::~CZvDialog() = default;

void CZvDialog::FlushPendingDeletes() { CZvPanel::FlushPendingDeletes(); }

int CZvDialog::DispatchEvent(int a, int b, int c) { return CZvPanel::DispatchEvent(a, b, c); }

// A hidden dialog counts as 0 together with everything below it.
int CZvDialog::CountSubtree() { return IsVisible() ? CZvPanel::CountSubtree() : 0; }

void CZvDialog::RecalcRect() {
  CZvPanel::RecalcRect();
  // The panel's pass must come first, since the strip is cut from rect_. A top of 100 gives a
  // bottom of 118 at the default height.
  captionStrip_ = RECT{rect_.left, rect_.top, rect_.right, SaturateToInt(static_cast<long long>(rect_.top) + stripHeight_)};
}

BOOL CZvDialog::CreatePreviewImage(CMemDIBSprite** out, int width, int height) {
  return CreatePreviewOfFirstMember(out, width, height);
}

int CZvDialog::GetImageMemberIndex(const WCHAR* memberName) {
  return WcsEqual(memberName, u"ZV_DIALOG_BKGROUND") ? 0 : -1;
}

int CZvDialog::DeferDelete() { return CZvCtrlBase::DeferDelete(); }
