/*
 * Creates and deletes the library's two singletons and splits skin paths. Process attach builds
 * the global first and then the engine, which needs it; DetachProcess takes them down in reverse
 * and also cleans up after a failed attach. The path functions are independent of that state.
 */
#include "engine/LibraryMain.h"

#include <memory>

#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "platform/PixelBlockPool.h"

namespace {

CSkinEngine2* g_skinEngine = nullptr;
CSkinEngGlobal* g_skinEngGlobal = nullptr;

void DetachProcess() {
  // The engine goes first because it was built on the global and holds a reference to it.
  if (g_skinEngine) {
    delete g_skinEngine;
    g_skinEngine = nullptr;
  }
  // The pointer is cleared before the release, so GetSkinEngGlobal already answers null while the
  // global is being deleted. Another holder's reference keeps the object alive past this point.
  CSkinEngGlobal* global = g_skinEngGlobal;
  g_skinEngGlobal = nullptr;
  if (global && global->ReleaseRef() <= 0) delete global;
  // The blocks the windows' canvases left for later ones go with the library.
  PixelBlockPool::Instance().FreeKept();
}

void AttachProcess(HMODULE module) noexcept {
  try {
    CreateEngineGlobal(module);
    if (g_skinEngine == nullptr) g_skinEngine = CreateSkinEngine();
  } catch (...) {
    // Without the memory for both singletons the library stays without an engine, and every
    // export answers as without one.
    DetachProcess();
  }
}

}  // namespace

CSkinEngine2* GetSkinEngine() { return g_skinEngine; }

CSkinEngGlobal* GetSkinEngGlobal() { return g_skinEngGlobal; }

BOOL DllMain(HMODULE module, DWORD reason, void* reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    AttachProcess(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    DetachProcess();
  }
  // Returning FALSE at attach would make the load of the library fail, so a missing engine is not
  // reported here.
  return TRUE;
}

int CreateEngineGlobal(HMODULE module) {
  if (g_skinEngGlobal) return 1;
  // The unique_ptr deletes the global if Initialize throws, and g_skinEngGlobal stays null because
  // it is set only afterwards.
  auto global = std::make_unique<CSkinEngGlobal>();
  global->AddRef();
  global->Initialize(module);
  g_skinEngGlobal = global.release();
  return 1;
}

CSkinEngine2* CreateSkinEngine() {
  CSkinEngGlobal* global = g_skinEngGlobal;
  if (global == nullptr) return nullptr;
  // This reference is meant for the engine, so it is given back if construction throws. By then
  // the guard has already been destroyed, so the lock is free when the handler runs.
  global->AddRef();
  try {
    ScopedLock guard(global->GetLock());
    return new CSkinEngine2(global);
  } catch (...) {
    global->ReleaseRef();  // the library's own reference remains
    throw;
  }
}

SkinPathParts SplitSkinPath(const WCHAR* path) {
  SkinPathParts parts;
  if (path == nullptr) return parts;
  parts.isNull = false;
  const std::u16string_view whole(path);
  parts.folder = whole;
  parts.file = whole;
  const size_t dot = whole.rfind(u'.');
  const size_t slash = whole.rfind(u'\\');
  // "skins\blue.xml" splits into "skins" and "blue.xml". In "a.b\c" the dot at 1 lies before the
  // slash at 3, so both parts stay the whole path.
  if (dot == std::u16string_view::npos || slash == std::u16string_view::npos || dot < slash) return parts;
  if (slash == 0 || slash + 1 == whole.size()) return parts;
  parts.folder = whole.substr(0, slash);
  parts.file = whole.substr(slash + 1);
  return parts;
}

SkinPathParts SplitHostSkinPath(const WCHAR* path) {
  if (path == nullptr) return SplitSkinPath(nullptr);
  // The host's text is const, so the slashes are changed in a copy. The result owns its strings
  // and outlives that copy.
  std::u16string enginePath(path);
  for (WCHAR& c : enginePath) {
    if (c == u'/') c = u'\\';
  }
  return SplitSkinPath(enginePath.c_str());
}
