// The built-in skin's PNG resources, decoded once and handed out as copies. They come from the
// library's own resources and never change, so every fallback to the built-in skin copies the
// same pictures instead of decoding them again. The global holds one of these.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "engine/SharedRecords.h"
#include "graphics/xImageEx.h"
#include "platform/Module.h"

class CBuiltinPictures {
 public:
  CBuiltinPictures();
  ~CBuiltinPictures();
  CBuiltinPictures(const CBuiltinPictures&) = delete;
  CBuiltinPictures& operator=(const CBuiltinPictures&) = delete;

  // image := PNG resource id of module; false (image empty) when missing or undecodable.
  bool CopyPicture(HMODULE module, int id, CxImageEx* image);
  // Slots 0 to 3 of set := the four-state strip of PNG resource id of module, cut as
  // SplitFourStateImage cuts it; false (set untouched) when the strip does not decode.
  bool CopyStateStrip(HMODULE module, int id, StateImageSet* set);

 private:
  struct Entry {
    CxImageEx picture;
    StateImageSet strip;  // cut on first use
    bool cut = false;
  };

  // The entry of id, decoded on first use (null when it does not decode); the entries of
  // another module are dropped first.
  Entry* Find(HMODULE module, int id);

  std::mutex mutex_;
  HMODULE module_ = nullptr;
  std::map<int, std::unique_ptr<Entry>> entries_;
};

// The plain decodes, without a cache.
bool DecodePngResource(HMODULE module, int id, CxImageEx* image);
