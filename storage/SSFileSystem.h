// The manager of one open skin package. The package is read into memory once; sub-storages are
// opened by folder path and shared through a list with reference counts, open streams through a
// second list, so that files of one folder use one open storage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class IStorage;
class IStream;
class CSSFiles;

// One open sub-storage: the folder path up to and including its level (segments joined by '\',
// no trailing '\'), the storage (one reference owned) and how many openers count on it.
struct SSStorageNode {
  std::u16string path;
  IStorage* storage = nullptr;
  int refs = 0;
};

// One open stream: the file's path as asked for, the stream (one reference owned), whether it
// is open and written to, and how many CSSFiles are bound to it.
struct SSStreamNode {
  std::u16string path;
  IStream* stream = nullptr;
  BYTE opened = 0;
  BYTE dirty = 0;
  int refs = 0;
};

class CSSFileSystem {
 public:
  CSSFileSystem() = default;
  ~CSSFileSystem();
  CSSFileSystem(const CSSFileSystem&) = delete;
  CSSFileSystem& operator=(const CSSFileSystem&) = delete;

  // Opens the package at path read-only, in memory. A package that does not open leaves the
  // root null, and each later OpenStream tries again.
  void OpenReadOnly(const WCHAR* path);
  // Binds file to the stream at path ("folder\...\name"). E_INVALIDARG for a null argument or a
  // package that does not open; E_FAIL for a folder or stream that does not open or an empty
  // name. Nothing stays counted after a failure.
  HRESULT OpenStream(const WCHAR* path, CSSFiles* file);

  BOOL OpenRoot(BOOL checkExists);
  // The storage of a folder path with one reference counted on every level; the root itself
  // (uncounted) for an empty folder; null when a level does not open.
  IStorage* OpenStorageChain(const std::u16string& folder, BOOL create);
  void ReleaseStorageChain(IStorage* storage);
  // Called when the last binding of a stream goes: releases it and its folder chain.
  void CloseStream(IStream* stream);
  IStorage* FindStorageByPath(const std::u16string& path);
  void AddStorageNode(const std::u16string& path, IStorage* storage);
  void ReleaseStorageNode(IStorage* storage);
  BOOL ReleaseStorageNodeByPath(const std::u16string& path);
  SSStreamNode* AddStreamNode(const SSStreamNode* node);
  void ReleaseIdleRoot();

  bool HasRoot() const { return root_ != nullptr; }
  size_t StorageNodeCount() const { return storages_.size(); }
  size_t StreamNodeCount() const { return streams_.size(); }

 private:
  std::u16string packagePath_;
  IStorage* root_ = nullptr;
  std::vector<std::unique_ptr<SSStorageNode>> storages_;
  std::vector<std::unique_ptr<SSStreamNode>> streams_;
  BOOL readOnly_ = 0;
  BOOL transient_ = 0;
};
