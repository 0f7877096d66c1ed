// The skin image cache: sprites named by their path inside the loaded skin, read through the
// skin file manager. Sprites stay owned by the cache until it is cleared.
//
// The skin's pictures share a pixel budget: every picture decoded for the skin is charged its
// pixels, whether it decodes or not, and a picture over what is left is refused as a picture
// that does not decode. Emptying the cache (a skin closed or loaded) gives the whole budget back.
// A skin's file that was read and did not decode is not read again until then: a skin of many
// controls naming large files the budget refuses would otherwise read them all on every redraw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/WinTypes.h"

class CSkinFileMgr;
class CxImageSprite;
class ImagePixelBudget;

class CZvXSpriteMgr {
 public:
  // The pixels a skin's pictures may be decoded into together: twice the largest single picture
  // (as sprites, 24-bit pixels and an alpha plane: 64 MB); the pictures of a real skin take a
  // few million.
  static constexpr uint64_t kSkinPixelBudget = 16777216;

  CZvXSpriteMgr();
  virtual ~CZvXSpriteMgr();
  CZvXSpriteMgr(const CZvXSpriteMgr&) = delete;
  CZvXSpriteMgr& operator=(const CZvXSpriteMgr&) = delete;

  // Empties the cache (and refills the budget) and keeps the file manager (not owned). Returns 1.
  virtual BOOL SetFileMgr(CSkinFileMgr* fileMgr);
  // Deletes every cached sprite and refills the budget.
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
  // The skin's pixel budget; null for a cache of the host's own pictures.
  const ImagePixelBudget* GetPixelBudget() const { return budget_.get(); }

 protected:
  // Whether GetSprite may open a name as a plain file by full path when the file manager
  // does not give it. Only the host's own paths may; names from a skin never do.
  bool openPlainPaths_ = false;
  // What the skin's pictures are charged to. A cache of the host's pictures has none: those are
  // only held to the limits of one sprite.
  std::unique_ptr<ImagePixelBudget> budget_;

 private:
  CxImageSprite* Append(std::unique_ptr<CxImageSprite> sprite);

  std::vector<std::unique_ptr<CxImageSprite>> sprites_;
  // Names of the skin's files that were read and did not decode (a cache with a budget only).
  std::unordered_set<std::u16string> undecodable_;
  CSkinFileMgr* fileMgr_ = nullptr;
};
