// The engine behind the exports: the window set of the current skin (the skin's desktop with
// its status, united and divided windows, or the built-in window pair, status bar and
// description), the input-method data cache, the stroke keypad and the screen device context.
// Before every redraw it asks the global whether the skin or the style changed, rebuilds or
// restyles its windows, turns data-cache version changes into window update flags and lets the
// windows redraw. Every window reaches the data cache, the keypad, the screen context, the
// display style and the global through it.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CSkinEngGlobal;
class CEngDataCache2;
class CMemDIBSprite;
class CUSprite;
class CZvDesktop;
class CZvSkinStatus;
class CZvSkinUniteDlg;
class CZvSkinDivideDlg;
class CZvDialogEx;
class CDefaultStatus;
class CDefaultCompCand;
class CDefaultXmlData;
class CriticalSection;

class CSkinEngine2 {
 public:
  // Takes over one counted reference of global (already taken by the creator).
  explicit CSkinEngine2(CSkinEngGlobal* global);
  // Deletes the windows, then the data cache, the composed canvas, the screen context and the
  // keypad, and drops the reference to the global.
  virtual ~CSkinEngine2();
  CSkinEngine2(const CSkinEngine2&) = delete;
  CSkinEngine2& operator=(const CSkinEngine2&) = delete;

  // Skin loading and window set.
  int LoadSkinFile(const WCHAR* folder, const WCHAR* file, int mode, int stamp, BOOL updateNow);
  int UpdateSkin();
  void CheckSkinChanged(int* skinChanged, int* styleChanged);
  int RebuildSkinFace();
  void CollectHotButtons();
  void ApplySkinFontsAndColors();

  // Redraws.
  int UpdateStatus();
  int UpdateCompCand();
  void SyncStatusFlags();
  void SyncCompCandFlags();

  // Window queries.
  BOOL GetStatusRect(RECT* out);
  BOOL GetCompRect(RECT* out);
  BOOL GetCandRect(RECT* out);
  CMemDIBSprite* GetStatusCanvas();
  CMemDIBSprite* GetCompCanvas();
  CMemDIBSprite* GetCandCanvas();

  // The screen device context used for all text measuring; the same handle on every call.
  HDC GetGlobalDC();

  // Display style: the global's flag (0 united, 1 divided), 2 without a global.
  int GetDisplayStyle();
  // Writes the flag and returns 1; 0 and out untouched without a global.
  BOOL QueryDisplayStyle(int* out);
  void SetDisplayStyle(int style, int subStyle);

  // Work areas.
  BOOL GetVirtualWorkAreaContainPt(RECT* workArea, const POINT* point, int fallback);
  BOOL GetPrimaryMonitorWorkArea(RECT* workArea);

  // Preview samples and composition.
  void SetSampleStatusButtons();
  void SetSampleCompCand(int count);
  CMemDIBSprite* ComposeCompCandCanvas();
  BOOL GetSkinPreview(CMemDIBSprite** preview, int* skinOk, DWORD background, int candidateCount,
                      BOOL withStatusBar);
  BOOL GetStatusBarPreview(CMemDIBSprite** preview, int* skinOk, BOOL forceRedraw, BOOL useSample,
                           DWORD background);
  BOOL GetCompCandPreview(CMemDIBSprite** composition, CMemDIBSprite** candidates, CMemDIBSprite** combined,
                          int* skinOk, BOOL forceRedraw, BOOL useSample, DWORD background);

  // Recovery after a call that threw (a failed allocation, say), so that the next call starts
  // clean. Both drop the window set, which may be half-built; the next update rebuilds it.
  // After a load: the built-in skin in place of whatever the load left, marked as a fallback
  // (and its windows built when updateNow is set); 0 when even that could not be done.
  BOOL RecoverFromFailedLoad(BOOL updateNow) noexcept;
  // After a preview: the windows, the composed canvas and the data cache's sample are dropped.
  void RecoverFromFailedPreview() noexcept;

  // Data-cache setters of the engine.
  int SetStatusButtonState(int index, int enabled, int visible);
  int SetCompCaret(int index);

  // What the windows reach through the engine.
  CSkinEngGlobal* GetGlobal() { return global_; }
  CEngDataCache2* GetDataCache() { return dataCache_.get(); }
  CUSprite* GetUSprite() { return uSprite_.get(); }
  // The library's lock (null without a global).
  CriticalSection* GetLock();
  // The global's skin kind, SKIN_KIND_NONE without a global.
  int GetSkinKind();

  // The window set (not owned by the caller).
  CZvDesktop* GetDesktop() { return desktop_.get(); }
  CZvSkinStatus* GetSkinStatus() { return skinStatus_; }
  CZvSkinUniteDlg* GetUniteDlg() { return uniteDlg_; }
  CZvSkinDivideDlg* GetDivideDlg() { return divideDlg_; }
  CDefaultStatus* GetDefaultStatus() { return defaultStatus_.get(); }
  CDefaultCompCand* GetDefaultCompCand() { return defaultCompCand_.get(); }
  CDefaultXmlData* GetDefaultXmlData() { return defaultXmlData_.get(); }

  // Redraw forcing, set by the preview bodies.
  void SetCompCandForce(int force) { compCandForce_ = force; }
  void SetStatusForce(int force) { statusForce_ = force; }

 private:
  // Takes a pending display-style change without marking the status bar changed, when that change
  // is all that is pending for a status bar already drawn: it shows nothing of the style.
  void KeepStatusOverStyleChange();
  // The united or divided window by display style (skin kinds 1 and 2), or null.
  CZvDialogEx* GetCompCandDialog();
  void DeleteWindows();
  void DropWindowSet() noexcept;

  int lastSkinGeneration_ = 0;
  int lastStyleGeneration_ = 0;
  int lastStatusVersion_ = 0;
  int lastStatusPlacementVersion_ = 0;
  int lastCompCandVersion_ = 0;
  int lastCompCandPlacementVersion_ = 0;
  int compCandChanged_ = 0;
  int statusChanged_ = 0;

  std::unique_ptr<CZvDesktop> desktop_;
  std::unique_ptr<CDefaultCompCand> defaultCompCand_;
  std::unique_ptr<CDefaultStatus> defaultStatus_;
  std::unique_ptr<CDefaultXmlData> defaultXmlData_;
  CZvSkinStatus* skinStatus_ = nullptr;  // children of the desktop
  CZvSkinUniteDlg* uniteDlg_ = nullptr;
  CZvSkinDivideDlg* divideDlg_ = nullptr;

  std::unique_ptr<CEngDataCache2> dataCache_;
  std::unique_ptr<CMemDIBSprite> composedCanvas_;
  std::unique_ptr<CUSprite> uSprite_;
  CSkinEngGlobal* global_ = nullptr;  // counted reference
  HDC globalDC_ = nullptr;
  int compCandForce_ = 0;
  int statusForce_ = 0;
};
