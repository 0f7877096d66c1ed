/*
 * Draws one picture into the control's rectangle when its window repaints: the sprite is looked
 * up, its natural size becomes the source rectangle, and the stretch settings map that onto the
 * control. The stretch check relies on the same size lookup. A hidden control, a group mismatch or
 * a missing picture draws nothing, yet still returns 1.
 */
#include "controls/ZvImageBox.h"

#include "engine/SkinEngGlobal.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

CZvImageBox::CZvImageBox() {
  SetCtrlType(CTRL_TYPE_IMAGEBOX);
  smoothing_ = 1;
}

CZvImageBox::~CZvImageBox() = default;

bool CZvImageBox::IsGroupShown(int visibleGroup, int currentGroup) {
  // Group 0 on either side acts as a wildcard: a control of group 2 shows while the current group
  // is 2 or 0, and hides while it is 3.
  return visibleGroup == 0 || visibleGroup == currentGroup || currentGroup == 0;
}

int CZvImageBox::GetCurrentGroup() const {
  CSkinEngGlobal* global = GetGlobal();
  // Without a global the group is 0, which IsGroupShown accepts for every control.
  if (global == nullptr) return 0;
  const bool inStatus = parent_ != nullptr && parent_->GetCtrlType() == CTRL_TYPE_STATUSDIALOG;
  return inStatus ? global->GetStatusVisibleGroup() : global->GetOtherVisibleGroup();
}

CxImageSprite* CZvImageBox::GetImageSize(SIZE* out) {
  if (out) *out = SIZE{0, 0};
  CxImageSprite* image = GetStateSprite(0, 0, 0);
  if (image != nullptr && out != nullptr) *out = SIZE{image->GetWidth(), image->GetHeight()};
  return image;
}

int CZvImageBox::UpdateCanvas(CMemDIBSprite* canvas) {
  if (GetSpriteMgr() == nullptr) return 1;
  if (canvas == nullptr || !IsVisible() || !IsGroupShown(visibleGroup_, GetCurrentGroup())) return 1;
  SIZE size{0, 0};
  CxImageSprite* image = GetImageSize(&size);
  if (image == nullptr) return 1;
  const RECT source{0, 0, size.cx, size.cy};
  CMemDIBSprite::DrawAlpahRect(canvas, image, rect_, &source, &stretch_, smoothing_, 0);
  return 1;
}

BOOL CZvImageBox::CreatePreviewImage(CMemDIBSprite** out, int width, int height) {
  return CreatePreviewOfFirstMember(out, width, height);
}

int CZvImageBox::GetImageMemberIndex(const WCHAR* memberName) {
  return WcsEqual(memberName, u"ZV_IMAGEBOX_BKGROUND") ? 0 : -1;
}

int CZvImageBox::CheckStretchArea() {
  SIZE size{0, 0};
  if (GetImageSize(&size) == nullptr || size.cx < 1 || size.cy < 1) return 1;
  return ReportStretchAreaMismatch(size.cx, size.cy);
}
