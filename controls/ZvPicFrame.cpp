/*
 * Draws a user photo, or a default picture when no photo can be drawn, cut to the shape of a mask,
 * and lays a frame picture over it. UpdateCanvas drives the work: it measures the mask window if
 * needed, asks the photo-frame manager for the photo, builds or reuses a masked composite, blends
 * it into the window and draws the frame last. The composites and the mask window are caches that
 * the image setters drop and the next use rebuilds. The record, looked up by name_ rather than
 * held as a pointer, carries geometry and shown state out to the manager.
 */
#include "controls/ZvPicFrame.h"

#include <algorithm>
#include <vector>

#include "controls/ZvDesktop.h"
#include "engine/SkinEngGlobal.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "platform/WinString.h"

namespace {

// Only the status kind changes which visible group applies to the frame; the other kinds all share
// GetOtherVisibleGroup. A frame without a parent counts as PICFRAME_IN_OTHER.
int OwnerKindOf(const CZvCtrlBase* parent) {
  if (parent == nullptr) return PICFRAME_IN_OTHER;
  switch (parent->GetCtrlType()) {
    case CTRL_TYPE_STATUSDIALOG: return PICFRAME_IN_STATUS;
    case CTRL_TYPE_UNITEDIALOG: return PICFRAME_IN_UNITE;
    case CTRL_TYPE_COMPDIALOG: return PICFRAME_IN_COMP;
    case CTRL_TYPE_CANDDIALOG: return PICFRAME_IN_CAND;
    default: return PICFRAME_IN_OTHER;
  }
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CZvPicFrame::CZvPicFrame() {
  SetCtrlType(CTRL_TYPE_PICFRAME);
  visibleGroup_ = 1;
}

CZvPicFrame::~CZvPicFrame() {
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (manager != nullptr) manager->Release(name_);
}

// Null while there is no global, so callers test the result before touching any record.
CZvPicFrameMgr* CZvPicFrame::GetPicFrameMgr() const {
  CSkinEngGlobal* global = GetGlobal();
  return global ? global->GetPicFrameMgr() : nullptr;
}

PicFramePhoto* CZvPicFrame::FindRecord() const {
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  return manager ? manager->Find(name_) : nullptr;
}

// name_ is the key for AddRef here and for Release in the destructor, so it has to be set before
// this call and stay the same until the frame is destroyed.
int CZvPicFrame::SetSkinEngine(CSkinEngine2* engine) {
  CZvPanel::SetSkinEngine(engine);
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (manager == nullptr || GetSpriteMgr() == nullptr) return 1;
  manager->AddRef(name_);
  UpdateOwnerKind();
  if (PicFramePhoto* record = FindRecord()) {
    record->windowKind = ownerKind_;
    const int group = ownerKind_ == PICFRAME_IN_STATUS ? GetGlobal()->GetStatusVisibleGroup()
                                                       : GetGlobal()->GetOtherVisibleGroup();
    // Publishes the same shown value that UpdateCanvas computes, so the record is filled in before
    // the first draw.
    record->shown = IsVisible() && IsGroupShown(visibleGroup_, group) ? 1 : 0;
  }
  if (!maskReady_) CalcMaskRect();
  return 1;
}

void CZvPicFrame::RecalcRect() {
  CZvPanel::RecalcRect();
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (manager != nullptr && manager->Find(name_) != nullptr) manager->SetRect(name_, rect_);
}

int CZvPicFrame::SetName(const WCHAR* name) { return CZvCtrlBase::SetName(name); }

// The setters below call this before they change an image. Clearing maskReady_ makes the next
// reader measure the new mask, and the empty composites make the next UpdateCanvas build new ones.
void CZvPicFrame::InvalidateComposites() {
  defaultComposite_.reset();
  photoComposite_.reset();
  seenLoadCount_ = 0;
  maskRect_ = RECT{};
  maskReady_ = 0;
}

int CZvPicFrame::SetStateImage(const WCHAR* fileName, int memberIndex, int state) {
  InvalidateComposites();
  return CZvImageBox::SetStateImage(fileName, memberIndex, state);
}

int CZvPicFrame::SetStateImageByName(const WCHAR* fileName, int memberIndex, const WCHAR* stateName) {
  InvalidateComposites();
  return CZvImageBox::SetStateImageByName(fileName, memberIndex, stateName);
}

int CZvPicFrame::SetMemberImage(const WCHAR* fileName, const WCHAR* memberName, const WCHAR* stateName) {
  InvalidateComposites();
  return CZvImageBox::SetMemberImage(fileName, memberName, stateName);
}

int CZvPicFrame::SetStretch(int mode, int left, int top, int right, int bottom) {
  (void)mode, (void)left, (void)top, (void)right, (void)bottom;
  stretch_ = StretchSettings{};
  return 0;
}

// These numbers are the member indices passed to GetStateSprite in this class: 1 for the mask and
// 2 for the default picture. The match is by whole name, and any other name gives -1.
int CZvPicFrame::GetImageMemberIndex(const WCHAR* memberName) {
  if (WcsEqual(memberName, u"ZV_PICFRAME_FRAME")) return 0;
  if (WcsEqual(memberName, u"ZV_PICFRAME_MASK")) return 1;
  if (WcsEqual(memberName, u"ZV_PICFRAME_DEFAULTPIC")) return 2;
  return -1;
}

// Reads parent_ as it is now, so it has to run again after the frame moves to another parent.
void CZvPicFrame::UpdateOwnerKind() {
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (manager == nullptr) return;
  ownerKind_ = OwnerKindOf(parent_);
  if (PicFramePhoto* record = manager->Find(name_)) record->windowKind = ownerKind_;
}

// Without a manager or sprite manager it returns with maskReady_ still as it was, which lets a
// later call try again. The record receives the window size even when the mask could not be
// measured; a mask never measured yields 0 x 0.
void CZvPicFrame::CalcMaskRect() {
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (manager == nullptr || GetSpriteMgr() == nullptr) return;
  if (CxImageSprite* mask = GetStateSprite(1, 0, 0)) maskReady_ = mask->GetContentRect(&maskRect_) ? 1 : 0;
  if (PicFramePhoto* record = manager->Find(name_)) {
    record->contentWidth = RectWidth(maskRect_);
    record->contentHeight = RectHeight(maskRect_);
  }
}

BOOL CZvPicFrame::GetMaskSize(SIZE* out) {
  if (!maskReady_) CalcMaskRect();
  const SIZE size = maskReady_ ? SIZE{RectWidth(maskRect_), RectHeight(maskRect_)} : SIZE{0, 0};
  if (out) *out = size;
  return size.cx > 0 && size.cy > 0 ? 1 : 0;
}

BOOL CZvPicFrame::GetDefaultPicSize(SIZE* out) {
  if (out) *out = SIZE{0, 0};
  // Member 2 exists only once three members are present.
  if (imageMembers_.size() < 3) return 0;
  CxImageSprite* picture = GetStateSprite(2, 0, 0);
  if (picture == nullptr) return 0;
  if (out) *out = SIZE{picture->GetWidth(), picture->GetHeight()};
  return 1;
}

// The mask window decides the size whenever it is known, and the picture's own size is only the
// fallback. With a 96 x 96 window, a 400 x 300 photo gives a 96 x 96 composite.
bool CZvPicFrame::CompositeSize(int pictureWidth, int pictureHeight, int* width, int* height) {
  if (!maskReady_) CalcMaskRect();
  *width = maskReady_ ? RectWidth(maskRect_) : pictureWidth;
  *height = maskReady_ ? RectHeight(maskRect_) : pictureHeight;
  return *width > 0 && *height > 0;
}

int64_t CZvPicFrame::CompositePixels() const {
  int64_t pixels = 0;
  for (CMemDIBSprite* composite : {defaultComposite_.get(), photoComposite_.get()}) {
    if (composite != nullptr) pixels += int64_t{composite->GetWidth()} * composite->GetHeight();
  }
  return pixels;
}

// Walks all controls of the desktop and adds up what the other picture frames hold. Without a
// desktop or a control list the answer is 0, so only this frame's own pixels then count towards
// the limit.
int64_t CZvPicFrame::OtherCompositePixels() {
  CZvDesktop* desktop = dynamic_cast<CZvDesktop*>(GetDesktop(1));
  std::vector<CZvCtrlBase*> controls;
  if (desktop == nullptr || !desktop->GetAllCtrls(&controls)) return 0;
  int64_t pixels = 0;
  for (CZvCtrlBase* control : controls) {
    const auto* frame = dynamic_cast<const CZvPicFrame*>(control);
    if (frame != nullptr && frame != this) pixels += frame->CompositePixels();
  }
  return pixels;
}

std::unique_ptr<CMemDIBSprite> CZvPicFrame::BuildComposite(CxImageSprite* picture, int width, int height,
                                                         const RECT& source) {
  // The product is widened to 64 bits before multiplying, so large sizes cannot overflow int and
  // slip under the limit. Both composites this frame still holds are part of the sum.
  if (int64_t{width} * height + CompositePixels() + OtherCompositePixels() > kMaxSkinCompositePixels) return nullptr;
  auto composite = std::make_unique<CMemDIBSprite>();
  if (!composite->CreateCanvas(width, height)) return nullptr;
  CMemDIBSprite::ClearCanvas(composite.get(), 0);
  CMemDIBSprite::DrawAlpahRect(composite.get(), picture, RECT{0, 0, width, height}, &source, nullptr, 1, 0);
  if (CxImageSprite* mask = GetStateSprite(1, 0, 0)) ApplyMask(composite.get(), mask);
  return composite;
}

// Stretches the whole default picture to the composite size without cropping, so a picture of
// another shape is distorted; CheckImage reports that difference. Photos are cropped instead.
BOOL CZvPicFrame::BuildDefaultComposite() {
  CxImageSprite* picture = GetStateSprite(2, 0, 0);
  if (picture == nullptr) return 0;
  int width = 0;
  int height = 0;
  if (!CompositeSize(picture->GetWidth(), picture->GetHeight(), &width, &height)) return 0;
  // The old composite goes first because BuildComposite counts the pixels still held; otherwise a
  // rebuild would be charged for both the old and the new one.
  defaultComposite_.reset();
  defaultComposite_ = BuildComposite(picture, width, height, RECT{0, 0, picture->GetWidth(), picture->GetHeight()});
  return defaultComposite_ ? 1 : 0;
}

BOOL CZvPicFrame::BuildPhotoComposite(CxImageSprite* photo) {
  if (photo == nullptr) return 0;
  int width = 0;
  int height = 0;
  if (!CompositeSize(photo->GetWidth(), photo->GetHeight(), &width, &height)) return 0;
  // Freed before building for the same reason as the default composite: its pixels must not count
  // against its replacement.
  photoComposite_.reset();
  const RECT crop = CalcCenterCropRect(width, height, photo->GetWidth(), photo->GetHeight());
  photoComposite_ = BuildComposite(photo, width, height, crop);
  return photoComposite_ ? 1 : 0;
}

// Walks the composite from the top row down and samples the mask at the matching point of the mask
// window. Missing pixels or an unmeasured mask leave the composite unmasked.
int CZvPicFrame::ApplyMask(CMemDIBSprite* composite, CxImageSprite* mask) {
  if (composite == nullptr || mask == nullptr || !composite->HasPixels()) return 1;
  if (!maskReady_) CalcMaskRect();
  if (!maskReady_) return 1;
  CxImageEx* image = mask->GetImage();
  if (image == nullptr || !image->HasPixels()) return 1;
  const int cw = composite->GetWidth();
  const int ch = composite->GetHeight();
  // Mask pixels per composite pixel. When the composite was sized from the mask window both ratios
  // are 1 and the sampling is one to one.
  const double sx = static_cast<double>(RectWidth(maskRect_)) / cw;
  const double sy = static_cast<double>(RectHeight(maskRect_)) / ch;
  const long long maskRows = image->GetHeight();
  const bool hasAlpha = image->HasAlpha();
  unsigned char* bits = composite->GetPixelBits();
  const size_t stride = static_cast<size_t>(cw) * 4;
  for (int y = 0; y < ch; ++y) {
    long long row = maskRect_.top + static_cast<long long>(y * sy);
    row = std::clamp<long long>(row, 0, maskRows - 1);
    // The mask is addressed from the bottom row up, so the top row of a mask 100 rows high is row
    // 99.
    const LONG stored = static_cast<LONG>(maskRows - 1 - row);
    // The composite is stored bottom-up too, with four bytes per pixel and alpha in the last one,
    // so y = 0 is the final line in memory.
    unsigned char* line = bits + static_cast<size_t>(ch - 1 - y) * stride;
    for (int x = 0; x < cw; ++x) {
      const LONG column = static_cast<LONG>(maskRect_.left + static_cast<long long>(x * sx));
      const ImageColor m = image->GetPixelColor(column, stored, true);
      unsigned char& alpha = line[4 * static_cast<size_t>(x) + 3];
      // Tested before the alpha, so pure white cuts the picture away even where the mask is
      // opaque. Near-white such as 254, 255, 255 stays inside the shape.
      if (m.red == 255 && m.green == 255 && m.blue == 255) {
        alpha = 0;
      } else if (hasAlpha) {
        // The shift divides by 256, not 255: an alpha of 255 under a mask alpha of 255 gives 65025
        // >> 8 = 254.
        alpha = static_cast<unsigned char>((alpha * m.extra) >> 8);
      }
    }
  }
  return 1;
}

// The smaller of the two scale ratios fits the target into the picture, and only the longer side
// is trimmed. For a 100 x 100 target and a 400 x 200 picture the ratios are 4 and 2, so the width
// becomes 100 * 2 = 200 and the result is {100, 0, 300, 200}. The target sides must not be zero,
// since both are divisors.
RECT CZvPicFrame::CalcCenterCropRect(int w, int h, int sw, int sh) {
  const float rw = static_cast<float>(sw) / static_cast<float>(w);
  const float rh = static_cast<float>(sh) / static_cast<float>(h);
  int cw = sw;
  int ch = sh;
  if (static_cast<double>(rw) - rh > 1e-10) {
    cw = static_cast<int>(w * rh);
  } else if (static_cast<double>(rh) - rw > 1e-10) {
    ch = static_cast<int>(h * rw);
  }
  const int left = (sw - cw) / 2;
  const int top = (sh - ch) / 2;
  return RECT{left, top, left + cw, top + ch};
}

// With a null canvas it only refreshes the record's shown flag and draws nothing; a hidden frame
// stops at the same point, before its geometry is updated.
int CZvPicFrame::UpdateCanvas(CMemDIBSprite* canvas) {
  CSkinEngGlobal* global = GetGlobal();
  CZvPicFrameMgr* manager = GetPicFrameMgr();
  if (global == nullptr || manager == nullptr || GetSpriteMgr() == nullptr) return 1;
  const int group = ownerKind_ == PICFRAME_IN_STATUS ? global->GetStatusVisibleGroup() : global->GetOtherVisibleGroup();
  const bool shown = IsVisible() && IsGroupShown(visibleGroup_, group);
  PicFramePhoto* record = manager->Find(name_);
  if (record != nullptr) record->shown = shown ? 1 : 0;
  if (canvas == nullptr || !shown) return 1;

  if (!maskReady_) CalcMaskRect();
  // The mask window moved from control to canvas coordinates. The sums are made in 64 bits and
  // saturated so that extreme positions cannot wrap. An unmeasured mask leaves this rectangle
  // empty, and then no picture is blended below.
  const RECT m{SaturateToInt(static_cast<long long>(rect_.left) + maskRect_.left),
               SaturateToInt(static_cast<long long>(rect_.top) + maskRect_.top),
               SaturateToInt(static_cast<long long>(rect_.left) + maskRect_.right),
               SaturateToInt(static_cast<long long>(rect_.top) + maskRect_.bottom)};
  if (record != nullptr) record->photoRect = m;

  CxImageSprite* photo = record ? manager->GetPhotoSprite(record) : nullptr;
  if (photo != nullptr) {
    // A changed loadCount means the manager has loaded the photo anew. The second test also
    // retries a build that failed earlier, for example because the pixel limit was reached.
    if (record->loadCount != seenLoadCount_ || !photoComposite_) BuildPhotoComposite(photo);
    seenLoadCount_ = record->loadCount;
  } else {
    // Dropping the stale photo brings the default picture back and returns its pixels to the
    // shared limit.
    photoComposite_.reset();
  }
  CMemDIBSprite* composite = photoComposite_.get();
  if (composite == nullptr) {
    if (!defaultComposite_) BuildDefaultComposite();
    composite = defaultComposite_.get();
  }
  if (composite != nullptr && composite->GetWidth() > 0 && composite->GetHeight() > 0 && RectWidth(m) > 0 &&
      RectHeight(m) > 0) {
    CMemDIBSprite::AlphaBlendStretch(canvas, composite, kAlphaBlendOver, m,
                                     RECT{0, 0, composite->GetWidth(), composite->GetHeight()});
  }
  manager->SetRect(name_, rect_);

  SIZE size{0, 0};
  // The frame comes after the picture so that it covers the picture's edges, and it is drawn even
  // when there is no composite.
  if (CxImageSprite* frame = GetImageSize(&size)) {
    const RECT source{0, 0, size.cx, size.cy};
    CMemDIBSprite::DrawAlpahRect(canvas, frame, rect_, &source, &stretch_, 1, 0);
  }
  return 1;
}

// Two missing images both measure 0 x 0 and so compare equal without a message. The return value
// is 1 either way; only the report tells of a mismatch.
int CZvPicFrame::CheckImage() {
  SIZE mask{0, 0};
  SIZE picture{0, 0};
  GetMaskSize(&mask);
  GetDefaultPicSize(&picture);
  if (mask.cx == picture.cx && mask.cy == picture.cy) return 1;
  const std::u16string text = u"蒙板大小{" + FormatInt(mask.cx) + u"," + FormatInt(mask.cy) + u"}和默认相片大小{" +
                              FormatInt(picture.cx) + u"," + FormatInt(picture.cy) + u"}不一致,默认相片可能失真";
  ReportCheckMessage(text.c_str(), kCheckErrorColor, kCheckLevelError);
  return 1;
}
