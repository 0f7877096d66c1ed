// The built-in icon cache: PNG resources of the library, by resource id.
#pragma once

#include <memory>
#include <vector>

#include "platform/Module.h"
#include "platform/WinTypes.h"

class CxImageSprite;

struct IconEntry {
  IconEntry();
  ~IconEntry();

  // Loads PNG resource id of module; kept only when it decodes to a non-empty sprite.
  BOOL Load(HMODULE module, int id);
  // Deletes the sprite and the entry.
  static void Free(std::unique_ptr<IconEntry>& entry);

  int id = 0;  // 0 while not loaded
  std::unique_ptr<CxImageSprite> sprite;
};

class CBriskoIcoMgr {
 public:
  CBriskoIcoMgr();
  virtual ~CBriskoIcoMgr();
  CBriskoIcoMgr(const CBriskoIcoMgr&) = delete;
  CBriskoIcoMgr& operator=(const CBriskoIcoMgr&) = delete;

  // The icon of resource id, loaded on first use; null for id 0 or a missing resource.
  CxImageSprite* GetIcon(int id);
  IconEntry* Find(int id);
  void Clear();

  void SetModule(HMODULE module) { module_ = module; }
  HMODULE GetModule() const { return module_; }
  size_t GetCount() const { return entries_.size(); }

 private:
  std::vector<std::unique_ptr<IconEntry>> entries_;
  HMODULE module_ = nullptr;
};
