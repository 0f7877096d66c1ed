// The skin image cache: sprites named by their path inside the loaded skin, read through the
// skin file manager. Sprites stay owned by the cache until it is cleared.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CSkinFileMgr;
class CxImageSprite;

class CZvXSpriteMgr {
 public:
  CZvXSpriteMgr();
  virtual ~CZvXSpriteMgr();
  CZvXSpriteMgr(const CZvXSpriteMgr&) = delete;
  CZvXSpriteMgr& operator=(const CZvXSpriteMgr&) = delete;

  // Empties the cache and keeps the file manager (not owned). Returns 1.
  virtual BOOL SetFileMgr(CSkinFileMgr* fileMgr);
  // Deletes every cached sprite.
  virtual void Clear();

  // The cached sprite of that exact name, else a newly loaded one, else null. A name from a
  // skin is looked up inside the skin only.
  CxImageSprite* GetSprite(LPCWSTR fileName);
  // The first cached sprite whose name equals name exactly (case matters).
  CxImageSprite* FindSprite(LPCWSTR name);
  // Reads name (folder\file) through the file manager and decodes it.
  CxImageSprite* LoadSSFile(LPCWSTR name);
  // Decodes a file by its full path on disk (regular files only).
  CxImageSprite* LoadFromDisk(LPCWSTR name);

  CSkinFileMgr* GetFileMgr() const { return fileMgr_; }
  size_t GetCount() const { return sprites_.size(); }

 protected:
  // Whether GetSprite may open a name as a plain file by full path when the file manager
  // does not give it. Only the host's own paths may; names from a skin never do.
  bool openPlainPaths_ = false;

 private:
  CxImageSprite* Append(std::unique_ptr<CxImageSprite> sprite);

  std::vector<std::unique_ptr<CxImageSprite>> sprites_;
  CSkinFileMgr* fileMgr_ = nullptr;
};
