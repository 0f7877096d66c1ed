// The seven functions a host calls. Each answers 0 (or nothing) and touches nothing while the
// library has no engine, and 0 for a null out-pointer or point; otherwise it hands over to the
// engine, which holds the library's lock.
//
// No exception leaves an export: the host is the input method itself and must go on. A load
// that throws part-way leaves the built-in skin in place, as a load that failed; a preview that
// throws answers 0 with no picture; either way the engine drops its half-built windows so that
// the next call rebuilds them.
#include <iterator>

#include "engine/LibraryMain.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"

namespace {

// Runs a preview body. When it throws, the pictures it made are deleted and the outputs
// cleared.
template <typename Body>
BOOL GuardPreview(CSkinEngine2* engine, CMemDIBSprite** const* outs, size_t outCount, int* skinOk,
                  Body body) noexcept {
  try {
    return body();
  } catch (...) {
  }
  for (size_t i = 0; i < outCount; ++i) {
    delete *outs[i];
    *outs[i] = nullptr;
  }
  *skinOk = 0;
  engine->RecoverFromFailedPreview();
  return 0;
}

// Runs a body that builds nothing lasting; when it throws, the answer is fallback.
template <typename Result, typename Body>
Result GuardQuery(Result fallback, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

SKNENG_EXPORT BOOL OndrixSknEng_GetCompCandPreview(CMemDIBSprite** composition, CMemDIBSprite** candidates,
                                                   CMemDIBSprite** combined, int* skinOk, BOOL forceRedraw,
                                                   BOOL useSample, DWORD background) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!composition || !candidates || !combined || !skinOk) return 0;
  CMemDIBSprite** const outs[] = {composition, candidates, combined};
  for (CMemDIBSprite** out : outs) *out = nullptr;
  return GuardPreview(engine, outs, std::size(outs), skinOk, [&] {
    return engine->GetCompCandPreview(composition, candidates, combined, skinOk, forceRedraw, useSample, background);
  });
}

SKNENG_EXPORT BOOL OndrixSknEng_GetPrimaryMonitorWorkArea(RECT* workArea) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  return GuardQuery<BOOL>(0, [&] { return engine->GetPrimaryMonitorWorkArea(workArea); });
}

SKNENG_EXPORT BOOL OndrixSknEng_GetSkinPreview(CMemDIBSprite** preview, int* skinOk, DWORD background,
                                               int candidateCount, BOOL withStatusBar) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!preview || !skinOk) return 0;
  *preview = nullptr;
  return GuardPreview(engine, &preview, 1, skinOk, [&] {
    return engine->GetSkinPreview(preview, skinOk, background, candidateCount, withStatusBar);
  });
}

SKNENG_EXPORT BOOL OndrixSknEng_GetStatusBarPreview(CMemDIBSprite** preview, int* skinOk, BOOL forceRedraw,
                                                    BOOL useSample, DWORD background) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!preview || !skinOk) return 0;
  *preview = nullptr;
  return GuardPreview(engine, &preview, 1, skinOk, [&] {
    return engine->GetStatusBarPreview(preview, skinOk, forceRedraw, useSample, background);
  });
}

SKNENG_EXPORT BOOL OndrixSknEng_GetVirtualWorkAreaContainPt(RECT* workArea, const POINT* point, int fallback) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  return GuardQuery<BOOL>(0, [&] { return engine->GetVirtualWorkAreaContainPt(workArea, point, fallback); });
}

SKNENG_EXPORT BOOL OndrixSknEng_LoadSkinFile(const WCHAR* path, int mode, int stamp, BOOL updateNow) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  try {
    const SkinPathParts parts = SplitHostSkinPath(path);
    return engine->LoadSkinFile(parts.Folder(), parts.File(), mode, stamp, updateNow);
  } catch (...) {
    return engine->RecoverFromFailedLoad(updateNow);
  }
}

SKNENG_EXPORT void OndrixSknEng_SetDisplayStyle(int style, int subStyle) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return;
  try {
    engine->SetDisplayStyle(style, subStyle);
  } catch (...) {
    // Nothing was built: the next call finds the style as this one left it.
  }
}
