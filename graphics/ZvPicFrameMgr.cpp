/*
 * Keeps one reference-counted record per frame name and loads its photo when first asked for.
 * AddRef creates a record and the matching last Release frees it, while lookups in between return
 * borrowed pointers. Each record has its own allocation, so these pointers survive growth of the
 * vector but not the last Release or Clear.
 */
#include "graphics/ZvPicFrameMgr.h"

#include <algorithm>

#include "graphics/xImageSprite.h"
#include "platform/File.h"
#include "platform/WinString.h"

namespace {

constexpr DWORD kFormatPng = 4;

// The file's last-write time in 100-nanosecond steps since 1601-01-01; 0 when unknown.
ULONGLONG LastWriteTime(const std::u16string& path) {
  PlatformFile file;
  uint64_t time = 0;
  if (!file.Open(path.c_str(), FileAccess::Read) || !file.GetLastWriteTime(&time)) return 0;
  return time;
}

// The record's photo; none while it has no sprite or its file did not decode (an empty sprite
// would hide the default picture).
CxImageSprite* PhotoOf(const PicFramePhoto& record) {
  CxImageSprite* sprite = record.photoSprite.get();
  return sprite != nullptr && !sprite->IsEmpty() ? sprite : nullptr;
}

}  // namespace

// Both are defined here, where CxImageSprite is complete, as the unique_ptr member requires.
PicFramePhoto::PicFramePhoto() = default;
PicFramePhoto::~PicFramePhoto() = default;

void PicFramePhoto::Free(std::unique_ptr<PicFramePhoto>& record) {
  if (!record) return;
  record->photoPath.clear();
  record->photoSprite.reset();
  record->FreeName();
  record.reset();
}

CZvPicFrameMgr::CZvPicFrameMgr() = default;
CZvPicFrameMgr::~CZvPicFrameMgr() { Clear(); }

void CZvPicFrameMgr::AddRef(LPCWSTR name) {
  // A nameless frame has no record: none could be found or released again.
  if (WcsLen(name) == 0) return;
  PicFramePhoto* record = Find(name);
  if (!record) {
    auto created = std::make_unique<PicFramePhoto>();
    created->name = name;
    records_.push_back(std::move(created));
    record = records_.back().get();
  }
  // A new record starts at 0, so its first AddRef gives 1; after a second one, two Release calls
  // are needed to free it.
  ++record->refCount;
}

void CZvPicFrameMgr::Release(LPCWSTR name) {
  PicFramePhoto* record = Find(name);
  if (!record) return;
  if (record->refCount > 0) --record->refCount;
  if (record->refCount > 0) return;
  auto it = std::find_if(records_.begin(), records_.end(), [record](const auto& r) { return r.get() == record; });
  // Free leaves a null slot, which must be erased at once because Find dereferences every element.
  PicFramePhoto::Free(*it);
  records_.erase(it);
}

PicFramePhoto* CZvPicFrameMgr::Find(LPCWSTR name) {
  if (WcsLen(name) == 0) return nullptr;
  for (const auto& record : records_) {
    if (WcsEqual(record->name.c_str(), name)) return record.get();
  }
  return nullptr;
}

PicFramePhoto* CZvPicFrameMgr::SetRect(LPCWSTR name, const RECT& rect) {
  PicFramePhoto* record = Find(name);
  if (record) record->controlRect = rect;
  return record;
}

CxImageSprite* CZvPicFrameMgr::GetPhotoSprite(PicFramePhoto* record) {
  if (!record) return nullptr;
  // An existing sprite ends the search even when it is empty, so a photo that failed to decode is
  // not loaded again.
  if (record->photoSprite || record->photoPath.empty()) return PhotoOf(*record);
  PlatformFile file;
  // Returning before a sprite is stored is what lets the next call retry.
  if (!file.Open(record->photoPath.c_str(), FileAccess::Read)) return nullptr;
  record->lastWriteTime = LastWriteTime(record->photoPath);
  file.Close();
  // The sprite is stored before decoding and the result of Load is not checked; PhotoOf turns an
  // empty sprite into null.
  record->photoSprite = std::make_unique<CxImageSprite>();
  record->photoSprite->Load(record->photoPath.c_str(), kFormatPng, ColorAdjust{});
  // Counts decoding attempts, including those that leave the sprite empty.
  ++record->loadCount;
  return PhotoOf(*record);
}

void CZvPicFrameMgr::Clear() {
  for (auto& record : records_) PicFramePhoto::Free(record);
  records_.clear();
}
