// Library entry: the two process-wide singletons, their creation at process attach and deletion
// at process detach, and the split of a skin path into folder and file.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CSkinEngine2;
class CSkinEngGlobal;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The two singletons, both null while the library is not attached.
CSkinEngine2* GetSkinEngine();
CSkinEngGlobal* GetSkinEngGlobal();

// Process attach creates the global and the engine; process detach deletes both. Always TRUE.
BOOL DllMain(HMODULE module, DWORD reason, void* reserved);
// Creates the global once and takes the library's reference. -> 1 (throws when it cannot)
int CreateEngineGlobal(HMODULE module);
// A new engine holding its own reference to the global; null without a global.
CSkinEngine2* CreateSkinEngine();

// Folder and file of a skin path. Null path: both null. Otherwise both are copies: the parts
// before and after the last '\' when the path has a '.' after its last '\' and that '\' is
// neither the first nor the last character; the whole path for both in every other case.
struct SkinPathParts {
  bool isNull = true;
  std::u16string folder;
  std::u16string file;
  const WCHAR* Folder() const { return isNull ? nullptr : folder.c_str(); }
  const WCHAR* File() const { return isNull ? nullptr : file.c_str(); }
};
SkinPathParts SplitSkinPath(const WCHAR* path);
// A host's path: each '/' becomes '\', then SplitSkinPath.
SkinPathParts SplitHostSkinPath(const WCHAR* path);
