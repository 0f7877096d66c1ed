/*
 * Keeps one set of skin windows in step with a shared global object and hands out their rectangles
 * and canvases. A redraw enters through UpdateStatus() or UpdateCompCand(): UpdateSkin() compares
 * the global's skin and style generations with the ones last seen and rebuilds or restyles the
 * windows, a Sync method turns data-cache versions into window flags, and the window's
 * UpdateData() does the rest. That order matters, because the first step can replace the windows
 * the later ones use. Methods call each other while holding the global's lock, so it has to be
 * re-entrant on one thread.
 */
#include "engine/SkinEngine2.h"

#include <vector>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinStatus.h"
#include "controls/ZvSkinUniteDlg.h"
#include "defaultskin/DefaultCand.h"
#include "defaultskin/DefaultComp.h"
#include "defaultskin/DefaultCompCand.h"
#include "defaultskin/DefaultStatus.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/MonitorWorkAreas.h"
#include "engine/SharedRecords.h"
#include "engine/SkinEngGlobal.h"
#include "graphics/MemDIBSprite.h"
#include "platform/Gdi.h"
#include "platform/TextBackend.h"

namespace {

constexpr int kKeypadFontSize = 9;
// Differs from both real styles, so GetCompCandDialog() treats it like the united one.
constexpr int kNoGlobalDisplayStyle = 2;
constexpr COLORREF kDefaultGroundColor = 0xFF00FF;

// Which update flags a window group gets from the counters the engine saw last.
struct UpdateFlags {
  int data;
  int placement;
};

// Compares and consumes in one step: the pending marks are cleared and the versions stored, so a
// change is reported once and the caller must pass the flags on. New data implies new placement.
// With version 5 against last 4 the result is data 1, placement 1; an immediate second call gives
// 0, 0. If only the placement version moved, it is 0, 1.
UpdateFlags TakeUpdateFlags(int version, int* lastVersion, int placementVersion, int* lastPlacementVersion,
                            int* changed, int* force) {
  UpdateFlags flags{};
  flags.data = (version != *lastVersion || *changed || *force) ? 1 : 0;
  flags.placement = (flags.data || placementVersion != *lastPlacementVersion) ? 1 : 0;
  *changed = 0;
  *force = 0;
  *lastVersion = version;
  *lastPlacementVersion = placementVersion;
  return flags;
}

RECT WindowRect(const CDefaultDialog& window) { return window.GetWindowRect(); }

}  // namespace

CSkinEngine2::CSkinEngine2(CSkinEngGlobal* global)
    : dataCache_(std::make_unique<CEngDataCache2>()), uSprite_(std::make_unique<CUSprite>()), global_(global) {
  uSprite_->Reset();
  uSprite_->SetFontSize(kKeypadFontSize);
}

CSkinEngine2::~CSkinEngine2() {
  // The windows use the data cache and the screen context until they are gone.
  DeleteWindows();
  dataCache_.reset();
  composedCanvas_.reset();
  if (globalDC_) ReleaseDC(nullptr, globalDC_);
  globalDC_ = nullptr;
  uSprite_.reset();
  // GetLock() and GetSkinKind() go through global_, so the member is cleared before the object may
  // be deleted. Whoever drops the last reference deletes it.
  CSkinEngGlobal* global = global_;
  global_ = nullptr;
  if (global && global->ReleaseRef() <= 0) delete global;
}

CriticalSection* CSkinEngine2::GetLock() { return global_ ? global_->GetLock() : nullptr; }

int CSkinEngine2::GetSkinKind() { return global_ ? global_->GetSkinKind() : SKIN_KIND_NONE; }

// The three raw pointers refer to children of the desktop and dangle once it is gone, so they are
// cleared with it. The hot-button list in the data cache also points at those children and is not
// touched here; a caller that keeps the cache must clear it first.
void CSkinEngine2::DeleteWindows() {
  if (desktop_) desktop_->RemoveAllChildren();
  desktop_.reset();
  defaultCompCand_.reset();
  defaultStatus_.reset();
  defaultXmlData_.reset();
  skinStatus_ = nullptr;
  uniteDlg_ = nullptr;
  divideDlg_ = nullptr;
}

int CSkinEngine2::LoadSkinFile(const WCHAR* folder, const WCHAR* file, int mode, int stamp, BOOL updateNow) {
  ScopedLock guard(GetLock());
  // The skin's windows will draw text: the text layer starts while the skin is read.
  PrepareTextBackend();
  const int result = global_ ? global_->LoadSkinFile(folder, file, mode, stamp) : 0;
  // Without updateNow the old windows stay until a later UpdateSkin(). The return value is that of
  // the load, whatever the update gives.
  if (updateNow) UpdateSkin();
  return result;
}

int CSkinEngine2::UpdateSkin() {
  ScopedLock guard(GetLock());
  // Sampled before anything is rebuilt. It forces a build on the first call, and again after a
  // failed build that left no window, even though the generations no longer differ by then.
  const bool noWindow = !desktop_ && !defaultCompCand_ && !defaultStatus_;
  int skinChanged = 0;
  int styleChanged = 0;
  CheckSkinChanged(&skinChanged, &styleChanged);
  if (noWindow || skinChanged) {
    const int result = RebuildSkinFace();
    // New windows have no skin fonts or colours yet, so a successful rebuild needs them even when
    // the style generation stood still.
    if (result || styleChanged) ApplySkinFontsAndColors();
    return result;
  }
  if (styleChanged) ApplySkinFontsAndColors();
  return 1;
}

// Reports each generation change once, since the new values are stored at once: last 3 against 4
// gives 1, and the next call gives 0. What must outlive this call is kept in compCandChanged_ and
// statusChanged_ until the Sync methods clear them. Both out pointers must be valid.
void CSkinEngine2::CheckSkinChanged(int* skinChanged, int* styleChanged) {
  ScopedLock guard(GetLock());
  // Without a global each value is compared with itself, so no change is reported.
  const int skinGeneration = global_ ? global_->GetSkinGeneration() : lastSkinGeneration_;
  const int styleGeneration = global_ ? global_->GetStyleGeneration() : lastStyleGeneration_;
  *skinChanged = skinGeneration != lastSkinGeneration_ ? 1 : 0;
  *styleChanged = styleGeneration != lastStyleGeneration_ ? 1 : 0;
  lastSkinGeneration_ = skinGeneration;
  lastStyleGeneration_ = styleGeneration;
  if (*skinChanged || *styleChanged) {
    compCandChanged_ = 1;
    statusChanged_ = 1;
  }
  // A flag not yet turned into window flags bumps again.
  if (compCandChanged_) dataCache_->BumpCompCandVersion();
  if (statusChanged_) dataCache_->BumpStatusVersion();
}

int CSkinEngine2::RebuildSkinFace() {
  ScopedLock guard(GetLock());
  // The list holds pointers to controls that DeleteWindows() is about to destroy, so it is emptied
  // first.
  dataCache_->hotButtons.clear();
  DeleteWindows();
  if (global_ == nullptr) return 0;
  // Fills the window members by reference; they must be empty at this point, which DeleteWindows()
  // has seen to.
  if (!global_->CreateSkinFace(desktop_, skinStatus_, uniteDlg_, divideDlg_, defaultStatus_, defaultCompCand_,
                               defaultXmlData_)) {
    return 0;
  }
  const int kind = global_->GetSkinKind();
  // Windows reach the data cache and the global through the engine, so they are given it before
  // any redraw.
  if (kind == SKIN_KIND_DEFAULT && defaultXmlData_) {
    if (defaultCompCand_) defaultCompCand_->Attach(this);
    if (defaultStatus_) defaultStatus_->Attach(this);
  } else if (kind == SKIN_KIND_FILE) {
    if (skinStatus_) skinStatus_->SetSkinEngine(this);
    if (uniteDlg_) uniteDlg_->SetSkinEngine(this);
    if (divideDlg_) divideDlg_->SetSkinEngine(this);
    CollectHotButtons();
  }
  return 1;
}

// Stores borrowed pointers to the desktop's controls; they are good only as long as this desktop
// lives.
void CSkinEngine2::CollectHotButtons() {
  if (!dataCache_ || !desktop_) return;
  std::vector<CZvCtrlBase*> controls;
  desktop_->GetAllCtrls(&controls);
  for (CZvCtrlBase* control : controls) {
    if (IsHotButton(control)) dataCache_->AddHotButton(control);
  }
}

// Pushes the global's current fonts and colours into the existing windows without redrawing them.
// global_ needs no check in the branches: without it the kind is SKIN_KIND_NONE and neither one
// runs.
void CSkinEngine2::ApplySkinFontsAndColors() {
  ScopedLock guard(GetLock());
  const int kind = GetSkinKind();
  if (kind == SKIN_KIND_DEFAULT && defaultXmlData_ && defaultCompCand_) {
    ColorList borders;
    // Stays in effect if GetBorderColors() leaves ground unwritten.
    COLORREF ground = kDefaultGroundColor;
    global_->GetBorderColors(&borders, &ground);
    ColorList carets;
    global_->GetCursorColors(&carets);
    ZV_DLG_FONT_T comp;
    ZV_DLG_FONT_T cand;
    global_->GetCompFont(&comp);
    global_->GetCandFont(&cand);
    CDefaultCompCand& pair = *defaultCompCand_;
    pair.SetCompFont(comp.chineseFace.get(), comp.latinFace.get(), comp.chineseSize, comp.latinSize, comp.chineseBold,
                     comp.latinBold, comp.color1, comp.color2);
    pair.SetCandFont(cand.chineseFace.get(), cand.chineseSize, cand.chineseBold, cand.color1, cand.color2);
    pair.SetBorderColors(borders, ColorItem(ground, 255));
    pair.SetCursorColors(carets);
    return;
  }
  if (kind != SKIN_KIND_FILE) return;
  ZV_DLG_FONT_T comp;
  ZV_DLG_FONT_T cand;
  ColorList carets;
  global_->GetCompFont(&comp);
  global_->GetCandFont(&cand);
  global_->GetCursorColors(&carets);
  // Both windows are styled, not just the one in use, so that a switch of display style finds the
  // other one ready.
  CZvDialogEx* windows[] = {uniteDlg_, divideDlg_};
  for (CZvDialogEx* window : windows) {
    if (window == nullptr) continue;
    window->SetCursorColors(carets);
    window->SetCompFont(comp.chineseFace.get(), comp.latinFace.get(), comp.chineseSize, comp.latinSize,
                        comp.chineseBold, comp.latinBold, comp.color1, comp.color2);
    window->SetCandFont(cand.chineseFace.get(), cand.latinFace.get(), cand.chineseSize, cand.latinSize,
                        cand.chineseBold, cand.latinBold, cand.color1, cand.color2);
  }
}

// Any style other than DISPLAY_STYLE_DIVIDE selects the united window. Null means the built-in
// kind or a skin without that window, so callers check the result.
CZvDialogEx* CSkinEngine2::GetCompCandDialog() {
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return nullptr;
  if (GetDisplayStyle() == DISPLAY_STYLE_DIVIDE) return divideDlg_;
  return uniteDlg_;
}

// Returns 0 when there is no status window, otherwise the window's own result. UpdateSkin() runs
// first because it may replace the window and bump the version that SyncStatusFlags() reads.
int CSkinEngine2::UpdateStatus() {
  ScopedLock guard(GetLock());
  UpdateSkin();
  SyncStatusFlags();
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return defaultStatus_ ? defaultStatus_->UpdateData() : 0;
  return skinStatus_ ? skinStatus_->UpdateData(1) : 0;
}

int CSkinEngine2::UpdateCompCand() {
  ScopedLock guard(GetLock());
  UpdateSkin();
  SyncCompCandFlags();
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return defaultCompCand_ ? defaultCompCand_->UpdateData() : 0;
  CZvDialogEx* window = GetCompCandDialog();
  return window ? window->UpdateData(1) : 0;
}

void CSkinEngine2::SyncStatusFlags() {
  ScopedLock guard(GetLock());
  // Flags are assigned, not added up: a second sync before the redraw would overwrite a 1 with 0.
  const UpdateFlags flags =
      TakeUpdateFlags(dataCache_->statusVersion, &lastStatusVersion_, dataCache_->statusPlacementVersion,
                      &lastStatusPlacementVersion_, &statusChanged_, &statusForce_);
  if (GetSkinKind() == SKIN_KIND_DEFAULT) {
    if (defaultStatus_) defaultStatus_->SetUpdateFlags(flags.data, flags.placement);
  } else if (skinStatus_) {
    skinStatus_->dataChanged = flags.data;
    skinStatus_->placementChanged = flags.placement;
  }
}

void CSkinEngine2::SyncCompCandFlags() {
  ScopedLock guard(GetLock());
  const UpdateFlags flags =
      TakeUpdateFlags(dataCache_->compCandVersion, &lastCompCandVersion_, dataCache_->compCandPlacementVersion,
                      &lastCompCandPlacementVersion_, &compCandChanged_, &compCandForce_);
  if (GetSkinKind() == SKIN_KIND_DEFAULT) {
    // One data version covers composition and candidates, so both data arguments get the same
    // flag.
    if (defaultCompCand_) defaultCompCand_->SetUpdateFlags(flags.data, flags.data, flags.placement);
    return;
  }
  // The window is looked up after the flags are taken, and only the one for the current display
  // style receives them.
  CZvDialogEx* window = GetCompCandDialog();
  if (window) window->SetUpdateFlags(flags.data, flags.data, flags.placement);
}

BOOL CSkinEngine2::GetStatusRect(RECT* out) {
  ScopedLock guard(GetLock());
  if (out == nullptr) return 0;
  if (GetSkinKind() == SKIN_KIND_DEFAULT) {
    if (!defaultStatus_) return 0;
    *out = WindowRect(*defaultStatus_);
    return 1;
  }
  if (!skinStatus_) return 0;
  skinStatus_->GetWindowRect(out);
  return 1;
}

BOOL CSkinEngine2::GetCompRect(RECT* out) {
  ScopedLock guard(GetLock());
  if (out == nullptr) return 0;
  if (GetSkinKind() == SKIN_KIND_DEFAULT) {
    if (!defaultCompCand_) return 0;
    // Without a composition dialog the result is still 1 and *out keeps its old contents, so
    // callers set the rectangle beforehand. GetCandRect() behaves the same way.
    if (const CDefaultDialog* comp = defaultCompCand_->GetComp()) *out = WindowRect(*comp);
    return 1;
  }
  CZvDialogEx* window = GetCompCandDialog();
  return window ? window->GetCompRect(out) : 0;
}

BOOL CSkinEngine2::GetCandRect(RECT* out) {
  ScopedLock guard(GetLock());
  if (out == nullptr) return 0;
  if (GetSkinKind() == SKIN_KIND_DEFAULT) {
    if (!defaultCompCand_) return 0;
    if (const CDefaultDialog* cand = defaultCompCand_->GetCand()) *out = WindowRect(*cand);
    return 1;
  }
  CZvDialogEx* window = GetCompCandDialog();
  return window ? window->GetCandRect(out) : 0;
}

// The canvas comes from a window that RebuildSkinFace() may delete, so fetch it again after every
// update.
CMemDIBSprite* CSkinEngine2::GetStatusCanvas() {
  ScopedLock guard(GetLock());
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return defaultStatus_ ? defaultStatus_->GetCanvas() : nullptr;
  return skinStatus_ ? skinStatus_->GetCanvas() : nullptr;
}

CMemDIBSprite* CSkinEngine2::GetCompCanvas() {
  ScopedLock guard(GetLock());
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return defaultCompCand_ ? defaultCompCand_->GetCompCanvas() : nullptr;
  CZvDialogEx* window = GetCompCandDialog();
  return window ? window->GetCompSprite(1) : nullptr;
}

CMemDIBSprite* CSkinEngine2::GetCandCanvas() {
  ScopedLock guard(GetLock());
  if (GetSkinKind() == SKIN_KIND_DEFAULT) return defaultCompCand_ ? defaultCompCand_->GetCandCanvas() : nullptr;
  CZvDialogEx* window = GetCompCandDialog();
  return window ? window->GetCandSprite(1) : nullptr;
}

HDC CSkinEngine2::GetGlobalDC() {
  ScopedLock guard(GetLock());
  // Obtained on first use and held until the destructor releases it; callers must not release it.
  // If GetDC() fails, the next call tries again.
  if (globalDC_ == nullptr) globalDC_ = GetDC(nullptr);
  return globalDC_;
}

int CSkinEngine2::GetDisplayStyle() {
  ScopedLock guard(GetLock());
  return global_ ? global_->GetDisplayStyle() : kNoGlobalDisplayStyle;
}

BOOL CSkinEngine2::QueryDisplayStyle(int* out) {
  ScopedLock guard(GetLock());
  if (global_ == nullptr || out == nullptr) return 0;
  *out = global_->GetDisplayStyle();
  return 1;
}

void CSkinEngine2::SetDisplayStyle(int style, int subStyle) {
  ScopedLock guard(GetLock());
  // Only the global is written; the engine's windows stay as they are until a later update.
  if (global_) global_->SetDisplayStyle(style, subStyle);
}

BOOL CSkinEngine2::GetVirtualWorkAreaContainPt(RECT* workArea, const POINT* point, int fallback) {
  ScopedLock guard(GetLock());
  if (workArea == nullptr || point == nullptr) return 0;
  // The result is 0 and workArea stays unwritten when there is no global or it has no work areas.
  MonitorWorkAreas* areas = global_ ? global_->GetWorkAreas() : nullptr;
  return areas ? areas->FromPoint(workArea, fallback, *point) : 0;
}

BOOL CSkinEngine2::GetPrimaryMonitorWorkArea(RECT* workArea) {
  ScopedLock guard(GetLock());
  if (workArea == nullptr) return 0;
  MonitorWorkAreas* areas = global_ ? global_->GetWorkAreas() : nullptr;
  return areas ? areas->GetPrimary(workArea) : 0;
}
