// A photo frame: a picture of the user (or a default picture) cut to the shape of a mask and
// placed under a frame picture. Members: "ZV_PICFRAME_FRAME" 0 (drawn over the whole control),
// "ZV_PICFRAME_MASK" 1 (pure white is outside the shape; the box of its other pixels is the
// mask window) and "ZV_PICFRAME_DEFAULTPIC" 2. The frame is tied by its name to a photo record
// of the global's photo-frame manager, which receives its geometry.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/ZvImageBox.h"

struct PicFramePhoto;
class CZvPicFrameMgr;

class CZvPicFrame : public CZvImageBox {
 public:
  // The pixels the composites of all picture frames of one skin may hold together: one
  // 3840 x 2160 screen, as much as all its windows together show (a real frame's composite is a
  // photo's size). A composite past it is not made, and its frame draws no picture under it.
  static constexpr int64_t kMaxSkinCompositePixels = int64_t{3840} * 2160;

  CZvPicFrame();
  // Releases the photo record, deletes both composites.
  ~CZvPicFrame() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  void RecalcRect() override;
  int SetName(const WCHAR* name) override;
  int SetStateImage(const WCHAR* fileName, int memberIndex, int state) override;
  int SetStateImageByName(const WCHAR* fileName, int memberIndex, const WCHAR* stateName) override;
  int SetMemberImage(const WCHAR* fileName, const WCHAR* memberName, const WCHAR* stateName) override;
  // Clears the stretch settings: the frame picture is always stretched whole. -> 0
  int SetStretch(int mode, int left, int top, int right, int bottom) override;
  int GetImageMemberIndex(const WCHAR* memberName) override;
  // Errors when the mask window and the default picture differ in size. -> 1
  int CheckImage() override;

  void InvalidateComposites();
  void UpdateOwnerKind();
  void CalcMaskRect();
  BOOL GetMaskSize(SIZE* out);
  BOOL GetDefaultPicSize(SIZE* out);
  BOOL BuildDefaultComposite();
  BOOL BuildPhotoComposite(CxImageSprite* photo);
  // Clears the alpha of composite pixels under pure white mask pixels and scales it by the
  // mask's alpha elsewhere. -> 1
  int ApplyMask(CMemDIBSprite* composite, CxImageSprite* mask);
  // The largest centred part of a sw x sh picture with the aspect ratio of a w x h target.
  static RECT CalcCenterCropRect(int w, int h, int sw, int sh);

  int GetOwnerKind() const { return ownerKind_; }
  const RECT& GetMaskWindow() const { return maskRect_; }
  BOOL IsMaskReady() const { return maskReady_; }
  CMemDIBSprite* GetDefaultComposite() const { return defaultComposite_.get(); }
  CMemDIBSprite* GetPhotoComposite() const { return photoComposite_.get(); }

 private:
  CZvPicFrameMgr* GetPicFrameMgr() const;
  PicFramePhoto* FindRecord() const;
  // The composite size for a picture of the given size; false for a zero size.
  bool CompositeSize(int pictureWidth, int pictureHeight, int* width, int* height);
  // The pixels of this frame's composites, and of those the other frames of its skin hold.
  int64_t CompositePixels() const;
  int64_t OtherCompositePixels();
  // A new canvas of the size with the source part of picture stretched over it, masked; null
  // when it would pass kMaxSkinCompositePixels.
  std::unique_ptr<CMemDIBSprite> BuildComposite(CxImageSprite* picture, int width, int height, const RECT& source);

  std::unique_ptr<CMemDIBSprite> defaultComposite_;
  std::unique_ptr<CMemDIBSprite> photoComposite_;
  int seenLoadCount_ = 0;
  RECT maskRect_{};
  BOOL maskReady_ = 0;
  int ownerKind_ = 4;
};
