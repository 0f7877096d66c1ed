#include "graphics/ZvXSpriteMgr.h"

#include <string>
#include <string_view>

#include "graphics/xImageSprite.h"
#include "platform/File.h"
#include "platform/ImagePixelBudget.h"
#include "platform/WinString.h"
#include "storage/SkinFileMgr.h"

namespace {

constexpr DWORD kFormatDetect = 0;
constexpr DWORD kFormatPng = 4;

// Whether the file manager reads from an opened skin (a package or a folder). Only then does a
// skin's name reach it: an opened manager keeps every name inside the skin, a closed one
// would read it as a plain path.
bool IsSkinOpen(const CSkinFileMgr* fileMgr) {
  return fileMgr && (fileMgr->HasPackage() || !fileMgr->GetFolder().empty());
}

// Splits name into the folder and file parts that the skin is read with. Both stay empty when
// the name does not name a file (no dot in its last component, or a separator at an end).
void SplitSkinName(std::u16string_view name, std::u16string* folder, std::u16string* file) {
  folder->clear();
  file->clear();
  const size_t dot = name.rfind(u'.');
  const size_t slash = name.rfind(u'\\');
  if (dot == std::u16string_view::npos) return;
  if (slash == std::u16string_view::npos) {
    *file = name;
    return;
  }
  if (dot < slash) return;
  if (slash == 0 || slash + 1 == name.size()) return;
  *folder = name.substr(0, slash);
  *file = name.substr(slash + 1);
}

}  // namespace

CZvXSpriteMgr::CZvXSpriteMgr()
    : budget_(std::make_unique<ImagePixelBudget>(kSkinPixelBudget, CxImageSprite::kMaxPixels, CxImageSprite::kMaxSide)) {}

CZvXSpriteMgr::~CZvXSpriteMgr() = default;

BOOL CZvXSpriteMgr::SetFileMgr(CSkinFileMgr* fileMgr) {
  CZvXSpriteMgr::Clear();
  fileMgr_ = fileMgr;
  return 1;
}

void CZvXSpriteMgr::Clear() {
  sprites_.clear();
  undecodable_.clear();
  if (budget_) budget_->Reset();
}

CxImageSprite* CZvXSpriteMgr::GetSprite(LPCWSTR fileName) {
  if (!fileName) return nullptr;
  if (CxImageSprite* sprite = FindSprite(fileName)) return sprite;
  if (CxImageSprite* sprite = LoadSSFile(fileName)) return sprite;
  if (!openPlainPaths_) return nullptr;
  return LoadFromDisk(fileName);
}

CxImageSprite* CZvXSpriteMgr::FindSprite(LPCWSTR name) {
  const bool noName = WcsLen(name) == 0;
  for (const auto& sprite : sprites_) {
    LPCWSTR own = sprite->GetName();
    if (noName ? own == nullptr : (own && WcsEqual(own, name))) return sprite.get();
  }
  return nullptr;
}

CxImageSprite* CZvXSpriteMgr::LoadSSFile(LPCWSTR name) {
  if (!fileMgr_ || WcsLen(name) == 0) return nullptr;
  const std::u16string_view text(name);
  if (!openPlainPaths_ && !IsSkinOpen(fileMgr_)) return nullptr;
  if (undecodable_.count(std::u16string(text)) != 0) return nullptr;
  std::u16string folder;
  std::u16string file;
  SplitSkinName(text, &folder, &file);
  if (file.empty()) return nullptr;
  void* data = nullptr;
  int size = 0;
  if (!fileMgr_->AllocFile(folder.empty() ? nullptr : folder.c_str(), file.c_str(), &data, &size)) return nullptr;
  if (!data) return nullptr;
  if (size <= 0) {
    fileMgr_->FreeFile(&data);
    return nullptr;
  }
  auto sprite = std::make_unique<CxImageSprite>();
  const ColorAdjust none;
  const DWORD bytes = static_cast<DWORD>(size);
  if (!sprite->Load(name, data, bytes, kFormatPng, none, budget_.get()) &&
      !sprite->Load(name, data, bytes, kFormatDetect, none, budget_.get())) {
    // Give the buffer back so that repeated requests do not pile up buffers in the file manager.
    // A skin's picture that does not decode is not read again until the cache is emptied; the
    // host's pictures are read again on the next request.
    fileMgr_->FreeFile(&data);
    if (budget_) undecodable_.emplace(text);
    return nullptr;
  }
  return Append(std::move(sprite));
}

CxImageSprite* CZvXSpriteMgr::LoadFromDisk(LPCWSTR name) {
  if (WcsLen(name) == 0 || GetPathKind(name) != PathKind::File) return nullptr;
  auto sprite = std::make_unique<CxImageSprite>();
  const ColorAdjust none;
  if (!sprite->Load(name, kFormatPng, none, budget_.get()) && !sprite->Load(name, kFormatDetect, none, budget_.get())) {
    return nullptr;
  }
  return Append(std::move(sprite));
}

CxImageSprite* CZvXSpriteMgr::Append(std::unique_ptr<CxImageSprite> sprite) {
  sprites_.push_back(std::move(sprite));
  return sprites_.back().get();
}
