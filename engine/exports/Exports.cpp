// The seven functions a host calls. Each answers 0 (or nothing) and touches nothing while the
// library has no engine, and 0 for a null out-pointer or point; otherwise it hands over to the
// engine, which holds the library's lock.
#include "engine/LibraryMain.h"
#include "engine/SkinEngine2.h"

SKNENG_EXPORT BOOL OndrixSknEng_GetCompCandPreview(CMemDIBSprite** composition, CMemDIBSprite** candidates,
                                                   CMemDIBSprite** combined, int* skinOk, BOOL forceRedraw,
                                                   BOOL useSample, DWORD background) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!composition || !candidates || !combined || !skinOk) return 0;
  return engine->GetCompCandPreview(composition, candidates, combined, skinOk, forceRedraw, useSample, background);
}

SKNENG_EXPORT BOOL OndrixSknEng_GetPrimaryMonitorWorkArea(RECT* workArea) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  return engine->GetPrimaryMonitorWorkArea(workArea);
}

SKNENG_EXPORT BOOL OndrixSknEng_GetSkinPreview(CMemDIBSprite** preview, int* skinOk, DWORD background,
                                               int candidateCount, BOOL withStatusBar) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!preview || !skinOk) return 0;
  return engine->GetSkinPreview(preview, skinOk, background, candidateCount, withStatusBar);
}

SKNENG_EXPORT BOOL OndrixSknEng_GetStatusBarPreview(CMemDIBSprite** preview, int* skinOk, BOOL forceRedraw,
                                                    BOOL useSample, DWORD background) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  if (!preview || !skinOk) return 0;
  return engine->GetStatusBarPreview(preview, skinOk, forceRedraw, useSample, background);
}

SKNENG_EXPORT BOOL OndrixSknEng_GetVirtualWorkAreaContainPt(RECT* workArea, const POINT* point, int fallback) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  return engine->GetVirtualWorkAreaContainPt(workArea, point, fallback);
}

SKNENG_EXPORT BOOL OndrixSknEng_LoadSkinFile(const WCHAR* path, int mode, int stamp, BOOL updateNow) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return 0;
  const SkinPathParts parts = SplitHostSkinPath(path);
  return engine->LoadSkinFile(parts.Folder(), parts.File(), mode, stamp, updateNow);
}

SKNENG_EXPORT void OndrixSknEng_SetDisplayStyle(int style, int subStyle) {
  CSkinEngine2* engine = GetSkinEngine();
  if (engine == nullptr) return;
  engine->SetDisplayStyle(style, subStyle);
}
