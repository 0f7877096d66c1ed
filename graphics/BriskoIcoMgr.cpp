/*
 * Finds icons by resource id in a linear list and decodes a PNG resource the first time its id is
 * asked for. GetIcon searches with Find, then appends an entry only if Load succeeds, so a failed
 * id is tried again on the next call. The cache owns the returned sprites, and Clear deletes them.
 */
#include "graphics/BriskoIcoMgr.h"

#include "graphics/xImageSprite.h"

IconEntry::IconEntry() = default;
IconEntry::~IconEntry() = default;

BOOL IconEntry::Load(HMODULE module, int resourceId) {
  sprite.reset();
  id = 0;
  if (!module || resourceId == 0) return 0;
  // Decoded into a local, so a failed load leaves the entry without a sprite and with id 0.
  auto loaded = std::make_unique<CxImageSprite>();
  HRSRC resource = FindResource(module, resourceId, "PNG");
  if (!loaded->LoadResourceDefault(resource, module) || loaded->IsEmpty()) return 0;
  sprite = std::move(loaded);
  id = resourceId;
  return 1;
}

void IconEntry::Free(std::unique_ptr<IconEntry>& entry) { entry.reset(); }

CBriskoIcoMgr::CBriskoIcoMgr() = default;
CBriskoIcoMgr::~CBriskoIcoMgr() = default;

CxImageSprite* CBriskoIcoMgr::GetIcon(int id) {
  if (IconEntry* entry = Find(id)) return entry->sprite.get();
  if (id == 0 || !module_) return nullptr;
  auto entry = std::make_unique<IconEntry>();
  if (!entry->Load(module_, id)) {
    IconEntry::Free(entry);
    return nullptr;
  }
  entries_.push_back(std::move(entry));
  return entries_.back()->sprite.get();
}

IconEntry* CBriskoIcoMgr::Find(int id) {
  if (id == 0) return nullptr;
  for (const auto& entry : entries_) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

void CBriskoIcoMgr::Clear() { entries_.clear(); }
