/*
 * Cuts the four-state strip into two picture sets and paints one of them at the bottom-right
 * corner of a photo frame. The module must be set and LoadImages run before DrawFrame, which gives
 * up when the chosen set has no image size. DrawFrame takes the frame's name from the data cache,
 * looks up its record in the shared manager, and writes the button's rectangle and visibility back
 * to the cache.
 */
#include "graphics/ZvPicFrameHelper.h"

#include "engine/EngDataCache2.h"
#include "engine/SharedRecords.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/xImageEx.h"
#include "platform/WinString.h"

namespace {

// Decodes the frame-button strip of module and cuts it into set; -1 when it does not load.
int LoadButtonSet(HMODULE module, StateImageSet* set) {
  HRSRC resource = FindResource(module, kPicFrameButtonResourceId, "PNG");
  if (!resource) return -1;
  CxImageEx strip;
  if (!strip.LoadFromResource(module, resource, kImageFormatPng)) return -1;
  return SplitFourStateImage(set, &strip);
}

}  // namespace

CZvPicFrameHelper::CZvPicFrameHelper()
    : photoSet_(std::make_unique<StateImageSet>()), noPhotoSet_(std::make_unique<StateImageSet>()) {}

// Defined here because the header only forward-declares StateImageSet, and unique_ptr needs the
// complete type to delete it.
CZvPicFrameHelper::~CZvPicFrameHelper() {
  photoSet_->FreeImages();
  noPhotoSet_->FreeImages();
}

BOOL CZvPicFrameHelper::LoadImages() {
  BOOL result = 0;
  for (StateImageSet* set : {photoSet_.get(), noPhotoSet_.get()}) {
    const int cut = LoadButtonSet(module_, set);
    // A failed load gives -1 and leaves result alone, so a success of the first set survives a
    // failure of the second.
    if (cut >= 0) result = cut;
  }
  return result;
}

void CZvPicFrameHelper::DrawFrame(CMemDIBSprite* canvas, CSkinEngine2* engine) {
  if (!engine || !canvas) return;
  CEngDataCache2* data = engine->GetDataCache();
  CSkinEngGlobal* global = engine->GetGlobal();
  if (!data || !global || !global->GetPicFrameMgr() || WcsLen(data->photoName.get()) == 0) return;
  CZvPicFrameMgr* mgr = global->GetPicFrameMgr();
  PicFramePhoto* record = mgr->Find(data->photoName.get());
  if (!record || !record->shown) return;

  // This may read the photo from disk on the first draw; a file that cannot be opened selects the
  // no-photo set.
  const bool withPhoto = mgr->GetPhotoSprite(record) != nullptr;
  StateImageSet* set = withPhoto ? photoSet_.get() : noPhotoSet_.get();
  const int shownIndex = withPhoto ? 1 : 0;
  const ElementStateEntry& entry = data->picFrameEntries[shownIndex];
  SIZE size{};
  if (!set->GetImageSize(&size)) return;

  // The corner stays fixed and the size is subtracted from it: corner (200, 150) with a 24 by 20
  // picture gives 176, 130, 200, 150. The 64-bit values keep the subtraction from overflowing.
  const int64_t right = record->photoRect.right;
  const int64_t bottom = record->photoRect.bottom;
  set->position = RECT{static_cast<LONG>(right - size.cx), static_cast<LONG>(bottom - size.cy),
                       static_cast<LONG>(right), static_cast<LONG>(bottom)};
  // A state outside the set draws nothing, yet the button is still reported below with its
  // rectangle.
  if (entry.state >= 0 && entry.state < StateImageSet::kImageCount) {
    if (CxImageEx* image = set->images[entry.state].get()) {
      const RECT whole{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
      const StretchSettings none{};
      CMemDIBSprite::DrawAlpah(canvas, image, set->position.left, set->position.top, size.cx, size.cy, &whole, &none,
                               1, 0);
    }
  }
  const RECT empty{};
  // Exactly one of the two frame buttons is visible afterwards.
  if (withPhoto) {
    data->SetPicFrameEntry(1, &set->position, 1, 1);
    data->SetPicFrameEntry(0, &empty, 0, 0);
  } else {
    data->SetPicFrameEntry(1, &empty, 0, 0);
    data->SetPicFrameEntry(0, &set->position, 1, 1);
  }
}
