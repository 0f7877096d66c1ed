// The photo-frame button: its pictures cut from the library's four-state strip, its drawing
// at the photo's bottom-right corner and its report to the data cache.
#pragma once

#include <memory>

#include "platform/Module.h"
#include "platform/WinTypes.h"

class CMemDIBSprite;
class CSkinEngine2;
struct StateImageSet;

// Resource id (type "PNG") of the frame-button strip.
constexpr int kPicFrameButtonResourceId = 8603;

class CZvPicFrameHelper {
 public:
  CZvPicFrameHelper();
  virtual ~CZvPicFrameHelper();
  CZvPicFrameHelper(const CZvPicFrameHelper&) = delete;
  CZvPicFrameHelper& operator=(const CZvPicFrameHelper&) = delete;

  void SetModule(HMODULE module) { module_ = module; }
  HMODULE GetModule() const { return module_; }

  // Cuts the strip into both sets; the result of the last cut (0 when no strip loaded).
  BOOL LoadImages();
  // Draws the button of the data cache's photo frame on canvas and reports it to the cache.
  void DrawFrame(CMemDIBSprite* canvas, CSkinEngine2* engine);

  // Set 1 is used while a photo is shown, set 2 otherwise.
  StateImageSet* GetPhotoSet() const { return photoSet_.get(); }
  StateImageSet* GetNoPhotoSet() const { return noPhotoSet_.get(); }

 private:
  std::unique_ptr<StateImageSet> photoSet_;
  std::unique_ptr<StateImageSet> noPhotoSet_;
  HMODULE module_ = nullptr;
};
