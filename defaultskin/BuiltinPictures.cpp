#include "defaultskin/BuiltinPictures.h"

CBuiltinPictures::CBuiltinPictures() = default;

CBuiltinPictures::~CBuiltinPictures() = default;

bool DecodePngResource(HMODULE module, int id, CxImageEx* image) {
  HRSRC resource = FindResource(module, id, "PNG");
  if (resource == nullptr) {
    image->Destroy();
    return false;
  }
  return image->LoadFromResource(module, resource, kImageFormatPng);
}

CBuiltinPictures::Entry* CBuiltinPictures::Find(HMODULE module, int id) {
  if (module != module_) {
    entries_.clear();
    module_ = module;
  }
  auto found = entries_.find(id);
  if (found != entries_.end()) return found->second.get();
  // Only a picture that decoded is kept: a failure (a missing resource, or memory running out
  // for a moment) is tried again next time.
  auto entry = std::make_unique<Entry>();
  if (!DecodePngResource(module, id, &entry->picture)) return nullptr;
  return entries_.emplace(id, std::move(entry)).first->second.get();
}

bool CBuiltinPictures::CopyPicture(HMODULE module, int id, CxImageEx* image) {
  if (image == nullptr) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  const Entry* entry = Find(module, id);
  if (entry == nullptr) {
    image->Destroy();
    return false;
  }
  return image->Copy(entry->picture);
}

bool CBuiltinPictures::CopyStateStrip(HMODULE module, int id, StateImageSet* set) {
  if (set == nullptr) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  Entry* entry = Find(module, id);
  if (entry == nullptr) return false;
  if (!entry->cut) {
    // The cut raises the picture's depth in place: it works on a copy, so that the decoded
    // picture stays as it was. A cut that lost a frame to a failed allocation is not kept.
    CxImageEx strip;
    if (!strip.Copy(entry->picture)) return false;
    SplitFourStateImage(&entry->strip, &strip);
    const bool framesHavePixels = entry->picture.GetWidth() >= 4;
    entry->cut = true;
    for (int k = 0; k < 4; ++k) {
      if (entry->strip.images[k] == nullptr) return false;
      if (entry->strip.images[k]->HasPixels() != framesHavePixels) entry->cut = false;
    }
  }
  for (int k = 0; k < 4; ++k) {
    auto frame = std::make_unique<CxImageEx>();
    if (!frame->Copy(*entry->strip.images[k])) return false;
    set->SetImage(k, std::move(frame));
  }
  return true;
}
