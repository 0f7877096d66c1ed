// The photo records of the photo-frame controls, shared by name between the frame controls
// and the drawing of the frame buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CxImageSprite;

// Which window a photo frame sits in.
enum PicFrameWindowKind {
  PICFRAME_IN_STATUS = 0,
  PICFRAME_IN_UNITE = 1,
  PICFRAME_IN_COMP = 2,
  PICFRAME_IN_CAND = 3,
  PICFRAME_IN_OTHER = 4,
};

struct PicFramePhoto {
  PicFramePhoto();
  ~PicFramePhoto();

  // Deletes the record with its path, sprite and name.
  static void Free(std::unique_ptr<PicFramePhoto>& record);
  void FreeName() { name.clear(); }

  std::u16string name;  // the frame control's name, the key
  int windowKind = PICFRAME_IN_OTHER;
  int contentWidth = 0;   // size of the mask's non-white box
  int contentHeight = 0;
  RECT controlRect{};  // the frame control in its window
  RECT photoRect{};    // the content box placed in the window; right/bottom: the button corner
  int shown = 0;
  std::u16string photoPath;  // empty: no photo
  std::unique_ptr<CxImageSprite> photoSprite;
  ULONGLONG lastWriteTime = 0;  // of the photo file when it was last opened
  int loadCount = 0;
  int refCount = 0;
};

class CZvPicFrameMgr {
 public:
  CZvPicFrameMgr();
  virtual ~CZvPicFrameMgr();
  CZvPicFrameMgr(const CZvPicFrameMgr&) = delete;
  CZvPicFrameMgr& operator=(const CZvPicFrameMgr&) = delete;

  // Finds or appends the record of name and counts one more reference; nothing for a null or
  // empty name.
  void AddRef(LPCWSTR name);
  // One reference less; a record left without references is freed.
  void Release(LPCWSTR name);
  // Exact, case-sensitive; null for a null or empty name.
  PicFramePhoto* Find(LPCWSTR name);
  PicFramePhoto* SetRect(LPCWSTR name, const RECT& rect);
  // The record's photo, loaded on first use from its path; null while the file cannot be
  // opened (tried again on the next call). A photo that opens but does not decode is kept as an
  // empty sprite and answered with null: the frame shows its default picture.
  CxImageSprite* GetPhotoSprite(PicFramePhoto* record);
  void Clear();

  size_t GetCount() const { return records_.size(); }

 private:
  std::vector<std::unique_ptr<PicFramePhoto>> records_;
};
