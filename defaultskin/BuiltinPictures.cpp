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

CBuiltinPictures::Entry& CBuiltinPictures::Find(HMODULE module, int id) {
  if (module != module_) {
    entries_.clear();
    module_ = module;
  }
  std::unique_ptr<Entry>& slot = entries_[id];
  if (!slot) {
    slot = std::make_unique<Entry>();
    slot->decoded = DecodePngResource(module, id, &slot->picture);
  }
  return *slot;
}

bool CBuiltinPictures::CopyPicture(HMODULE module, int id, CxImageEx* image) {
  if (image == nullptr) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  const Entry& entry = Find(module, id);
  if (!entry.decoded) {
    image->Destroy();
    return false;
  }
  return image->Copy(entry.picture);
}

bool CBuiltinPictures::CopyStateStrip(HMODULE module, int id, StateImageSet* set) {
  if (set == nullptr) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  Entry& entry = Find(module, id);
  if (!entry.decoded) return false;
  if (!entry.cut) {
    // The cut raises the picture's depth in place; it works on a copy so that the decoded
    // picture stays as it was.
    CxImageEx strip;
    if (!strip.Copy(entry.picture)) return false;
    SplitFourStateImage(&entry.strip, &strip);
    entry.cut = true;
  }
  for (int k = 0; k < 4; ++k) {
    auto frame = std::make_unique<CxImageEx>();
    if (!frame->Copy(*entry.strip.images[k])) return false;
    set->SetImage(k, std::move(frame));
  }
  return true;
}
