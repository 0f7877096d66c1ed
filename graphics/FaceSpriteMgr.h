// The image cache for pictures the host names by full path (image candidates, the highlight
// image). It owns a file manager that is never opened on a skin, so every name is read as a
// plain file.
#pragma once

#include <memory>

#include "graphics/ZvXSpriteMgr.h"

class CFaceSpriteMgr : public CZvXSpriteMgr {
 public:
  CFaceSpriteMgr();
  ~CFaceSpriteMgr() override;

  BOOL SetFileMgr(CSkinFileMgr* fileMgr) override;

  // The cache's own file manager, which the engine global hands back to SetFileMgr.
  CSkinFileMgr* GetOwnFileMgr() const { return ownFileMgr_.get(); }

 private:
  std::unique_ptr<CSkinFileMgr> ownFileMgr_;
};
