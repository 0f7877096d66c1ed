#include "graphics/FaceSpriteMgr.h"

#include "platform/ImagePixelBudget.h"
#include "storage/SkinFileMgr.h"

CFaceSpriteMgr::CFaceSpriteMgr() : ownFileMgr_(std::make_unique<CSkinFileMgr>()) {
  openPlainPaths_ = true;
  budget_.reset();  // the host's pictures are no skin's
}

CFaceSpriteMgr::~CFaceSpriteMgr() {
  // The sprites go before the file manager whose buffers they were decoded from.
  Clear();
}

BOOL CFaceSpriteMgr::SetFileMgr(CSkinFileMgr* fileMgr) { return CZvXSpriteMgr::SetFileMgr(fileMgr); }
