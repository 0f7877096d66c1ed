/*
 * Holds the state of the current skin behind one lock and switches between a skin opened through
 * the file manager and the built-in one. Initialize comes first, because it supplies the module
 * and resets the state. LoadSkinFile then clears the old skin, opens the new one or falls back,
 * copies the initial fonts, colours and button flags, and raises the generation counters.
 * CreateSkinFace builds the windows for whichever kind was selected. Locked methods call each
 * other, so the lock must allow re-entry by the same thread.
 */
#include "engine/SkinEngGlobal.h"

#include <tinyxml.h>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvScriptSys.h"
#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinStatus.h"
#include "controls/ZvSkinUniteDlg.h"
#include "defaultskin/BuiltinPictures.h"
#include "defaultskin/DefaultCompCand.h"
#include "defaultskin/DefaultStatus.h"
#include "defaultskin/DefaultSkinXml.h"
#include "defaultskin/DefaultXmlData.h"
#include "defaultskin/SkinXmlDfuInfo.h"
#include "engine/MonitorWorkAreas.h"
#include "engine/SharedRecords.h"
#include "engine/StatusButtons.h"
#include "graphics/BriskoIcoMgr.h"
#include "graphics/FaceSpriteMgr.h"
#include "graphics/GroundCanvasCache.h"
#include "graphics/ZvPicFrameHelper.h"
#include "graphics/ZvPicFrameMgr.h"
#include "graphics/ZvXSpriteMgr.h"
#include "platform/WinString.h"
#include "storage/SkinFileInfoXml.h"
#include "storage/SkinFileMgr.h"

const WCHAR kStatusDialogName[] = u"输入法状态栏";
const WCHAR kUniteDialogName[] = u"同窗口的主窗体";
const WCHAR kDivideDialogName[] = u"分窗口的主窗体";

namespace {

const WCHAR kCurrentSkinFile[] = u"CurrentSkin.skn";
const WCHAR kSingleDialogDocument[] = u"skinConfig2.0.xml";
const WCHAR* const kWindowDialogDocuments[] = {
    u"skinConfig-status-ver2.0.xml",
    u"skinConfig-unite-ver2.0.xml",
    u"skinConfig-divide-ver2.0.xml",
};
const WCHAR kDefaultSkinGuid[] = u"10000000-0000-0000-0000-000000000001";
const WCHAR kDefaultSkinName[] = u"默认皮肤";
constexpr int kRequiredMajorVersion = 2;
constexpr COLORREF kDefaultGroundColor = 0xFF00FF;

// The three top-level dialogs with the control class each must be built from.
struct TopDialog {
  const WCHAR* name;
  const char* controlClass;
};
const TopDialog kTopDialogs[] = {
    {kStatusDialogName, "StatusDialog"},
    {kUniteDialogName, "UniteDialog"},
    {kDivideDialogName, "DivideDialog"},
};

bool IsEmpty(const WCHAR* text) { return text == nullptr || *text == 0; }

// Going through Set copies the face texts and drops the target's cached fonts, so the two records
// never share a font handle.
int CopyFont(const ZV_DLG_FONT_T& from, ZV_DLG_FONT_T* to) {
  if (to == nullptr) return 0;
  to->Set(from.chineseFace.get(), from.latinFace.get(), from.chineseSize, from.latinSize, from.chineseBold,
          from.latinBold, from.color1, from.color2);
  return 1;
}

template <typename Window>
Window* CreateTopWindow(CZvCtrlXmlMgr* xml, CZvDesktop* desktop, const WCHAR* name) {
  xml->CteateDialog(name, desktop);
  // The cast gives null both when no child of that name exists and when it has another type. The
  // returned pointer is borrowed and must not outlive the desktop's child.
  return dynamic_cast<Window*>(desktop->FindChildByName(name));
}

}  // namespace

CSkinEngGlobal::CSkinEngGlobal() : lock_(std::make_unique<CriticalSection>()) {
  ScopedLock guard(lock_.get());
  skinFileMgr_ = std::make_unique<CSkinFileMgr>();
  ctrlXmlMgr_ = std::make_unique<CZvCtrlXmlMgr>();
  xSpriteMgr_ = std::make_unique<CZvXSpriteMgr>();
  groundCanvasCache_ = std::make_unique<CGroundCanvasCache>();
  workAreas_ = std::make_unique<MonitorWorkAreas>();
  picFrameMgr_ = std::make_unique<CZvPicFrameMgr>();
  picFrameHelper_ = std::make_unique<CZvPicFrameHelper>();
  scriptSys_ = std::make_unique<CZvScriptSys>();
  faceSpriteMgr_ = std::make_unique<CFaceSpriteMgr>();
  icoMgr_ = std::make_unique<CBriskoIcoMgr>();
  defaultSkinXml_ = std::make_unique<CDefaultSkinXml>();
  skinFileInfoXml_ = std::make_unique<CSkinFileInfoXml>();
  skinXmlDfuInfo_ = std::make_unique<CSkinXmlDfuInfo>();
  builtinPictures_ = std::make_unique<CBuiltinPictures>();

  skinInfo_ = std::make_unique<SkinFileInfo>();
  compFont_ = std::make_unique<ZV_DLG_FONT_T>();
  candFont_ = std::make_unique<ZV_DLG_FONT_T>();
  initialCfg_ = std::make_unique<SkinInitialCfg>();
  // Gives the flag list its full length, all zeros, before anyone reads or updates it.
  ResetStatusButtonFlags();
}

CSkinEngGlobal::~CSkinEngGlobal() {
  {
    // The inner block makes the guard release the lock before lock_ is destroyed; otherwise the
    // guard would leave a lock that no longer exists.
    ScopedLock guard(lock_.get());
    ctrlXmlMgr_.reset();
    skinFileMgr_.reset();
    xSpriteMgr_.reset();
    groundCanvasCache_.reset();
    workAreas_.reset();
    picFrameMgr_.reset();
    picFrameHelper_.reset();
    scriptSys_.reset();
    faceSpriteMgr_.reset();
    icoMgr_.reset();
    defaultSkinXml_.reset();
    skinXmlDfuInfo_.reset();
    skinFileInfoXml_.reset();
    // This can run after the managers are gone because it touches only the records, lists and
    // plain fields.
    ResetSkinState();
  }
  lock_.reset();
}

int CSkinEngGlobal::Initialize(HMODULE module) {
  ScopedLock guard(lock_.get());
  // A repeated call changes nothing, even when it passes a different module.
  if (initialized_) return 1;
  module_ = module;
  initialized_ = 1;
  xSpriteMgr_->SetFileMgr(skinFileMgr_.get());
  ctrlXmlMgr_->Reset(module);
  defaultSkinXml_->SetModuleHandle(module);
  groundCanvasCache_->Reset();
  workAreas_->Refresh(1);
  picFrameMgr_->Clear();
  picFrameHelper_->SetModule(module);
  picFrameHelper_->LoadImages();
  faceSpriteMgr_->SetFileMgr(faceSpriteMgr_->GetOwnFileMgr());
  icoMgr_->Clear();
  icoMgr_->SetModule(module);
  ResetSkinState();
  // ResetSkinState leaves both counters alone, so they are zeroed here. The flag update below may
  // already raise the style counter again.
  skinGeneration_ = 0;
  styleGeneration_ = 0;
  UpdateStatusButtonFlags(initialCfg_->shownButtons);
  return 1;
}

bool SkinRequestNeedsReload(const WCHAR* folder, const WCHAR* file, int stamp, const WCHAR* loadedFolder,
                            const WCHAR* loadedFile, int storedStamp) {
  if (!WcsEqual(folder, loadedFolder) || !WcsEqual(file, loadedFile)) return true;
  // The current skin saved again under the same name is told apart by the caller's stamp.
  if (IsEmpty(folder) || IsEmpty(file) || !WcsEqual(file, kCurrentSkinFile)) return false;
  // With the folder unchanged, CurrentSkin.skn loaded at stamp 3 and requested at stamp 4 reloads;
  // other file names returned above whatever their stamp.
  return stamp != storedStamp;
}

// Besides answering, this records the new stamp when it gets as far as comparing paths. The early
// returns leave the stamp to the load that follows them.
bool CSkinEngGlobal::NeedsReload(const WCHAR* folder, const WCHAR* file, int mode, int stamp) {
  if (!loadedOnce_ || !skinFileMgr_ || !ctrlXmlMgr_ || !xSpriteMgr_) return true;
  // A load that fell back is tried again by any request: what stands in its place is not what
  // was asked for, so no request repeats it (an empty path fails again, a null one selects the
  // built-in skin without a failure).
  if (fellBack_) return true;
  // The same path opened another way is another skin; without a path the mode is not used.
  const bool pathGiven = !IsEmpty(folder) || !IsEmpty(file);
  const bool modeChanged = pathGiven && mode != loadedMode_;
  const bool reload = SkinRequestNeedsReload(folder, file, stamp, loadedFolder_.c_str(), loadedFile_.c_str(), stamp_);
  // Must stay below the comparison, which needs the stamp of the previous request.
  stamp_ = stamp;
  return reload || modeChanged;
}

int CSkinEngGlobal::LoadSkinFile(const WCHAR* folder, const WCHAR* file, int mode, int stamp) {
  ScopedLock guard(lock_.get());
  // A request that repeats the last one keeps that load's outcome, the fell-back flag included.
  if (!NeedsReload(folder, file, mode, stamp)) {
    stamp_ = stamp;
    loadedOnce_ = 1;
    return 1;
  }
  fellBack_ = 0;
  // This also wipes the stored path, stamp and loaded flag, so the new values have to be written
  // afterwards. The arguments must not point into the stored path strings, which are cleared here
  // before the arguments are read.
  ClearSkinResources();
  loadedFolder_ = folder ? folder : u"";
  loadedFile_ = file ? file : u"";
  loadedMode_ = mode;
  // Tests the raw pointers because the stored strings no longer tell null from empty. Only two
  // nulls ask for the built-in skin; two empty strings go through OpenSkin.
  if (folder == nullptr && file == nullptr) {
    SelectDefaultSkin();
  } else if (OpenSkin(folder, file, mode)) {
    skinKind_ = SKIN_KIND_FILE;
  } else {
    fellBack_ = 1;
    SelectDefaultSkin();
    // Forget the path so that the next request for it tries again.
    loadedFolder_.clear();
    loadedFile_.clear();
  }
  // Has to follow the choice of skin, since it reads the skin kind and the guid set by that
  // choice.
  ApplyLoadedSkinInitialCfg();
  picFrameMgr_->Clear();
  // ClearSkinResources has already raised both counters, so one load moves the skin counter by
  // two. Readers should test for a different value, not for a step of one.
  BumpSkinGeneration();
  BumpStyleGeneration();
  stamp_ = stamp;
  // Set last: if a step above throws, the flag is still 0 from the clearing and the next request
  // loads again.
  loadedOnce_ = 1;
  return 1;
}

// Stops at the first step that fails and undoes nothing itself. The caller then selects the
// default skin, which replaces whatever was read into the skin information.
bool CSkinEngGlobal::OpenSkin(const WCHAR* folder, const WCHAR* file, int mode) {
  xSpriteMgr_->SetFileMgr(skinFileMgr_.get());
  ctrlXmlMgr_->Reset(module_);
  picFrameMgr_->Clear();
  if (!skinFileMgr_->Open(mode, folder, file)) return false;
  if (!skinFileInfoXml_->GetSkinFileInformation(skinInfo_.get(), skinFileMgr_.get())) return false;
  // Only the major number decides: any 2.x skin goes on, while 1.x and 3.x fall back.
  if (skinInfo_->major != kRequiredMajorVersion) return false;
  LoadDialogDocuments();
  return HasAllDialogs();
}

// Reports no result; a missing or incomplete document shows up only when HasAllDialogs checks the
// index. Once the single document is found, the per-window documents are not tried, even if its
// data is null.
void CSkinEngGlobal::LoadDialogDocuments() {
  void* data = nullptr;
  // The single document's buffer stays with the file manager until it closes.
  if (skinFileMgr_->AllocFile(nullptr, kSingleDialogDocument, &data)) {
    if (data) ctrlXmlMgr_->LoadDialogXmlDataToBuf(static_cast<const char*>(data));
    return;
  }
  for (const WCHAR* name : kWindowDialogDocuments) {
    data = nullptr;
    if (!skinFileMgr_->AllocFile(nullptr, name, &data)) continue;
    if (data) ctrlXmlMgr_->LoadDialogXmlDataToBuf(static_cast<const char*>(data));
    // The buffer is released right after loading, so the XML manager must not go on pointing into
    // it.
    skinFileMgr_->FreeFile(&data);
  }
}

// Every top-level dialog must be indexed and declared with the class of its window; a dialog of
// another class would build no window, leaving the skin with nothing to show.
bool CSkinEngGlobal::HasAllDialogs() {
  for (const TopDialog& dialog : kTopDialogs) {
    if (!ctrlXmlMgr_->HasDialog(dialog.name)) return false;
    const TiXmlElement* element = ctrlXmlMgr_->FindDialogElement(dialog.name);
    const char* controlClass = element ? element->Attribute("class") : nullptr;
    // The null test must come first, because a string_view cannot be built from a null pointer.
    // The class must match exactly, including case.
    if (controlClass == nullptr || std::string_view(controlClass) != dialog.controlClass) return false;
  }
  return true;
}

// Serves both the plain request for the built-in skin and a failed load. It leaves the fell-back
// flag alone, so the caller has to set it in the second case.
void CSkinEngGlobal::SelectDefaultSkin() {
  skinKind_ = SKIN_KIND_DEFAULT;
  defaultSkinXml_->SetModuleHandle(module_);
  SetDefaultSkinInfo();
}

void CSkinEngGlobal::SetDefaultSkinInfo() {
  // Removes anything a rejected skin left in the record before the default identity goes in.
  skinInfo_->Clear();
  ReplaceWideText(kDefaultSkinGuid, &skinInfo_->guid);
  ReplaceWideText(kDefaultSkinName, &skinInfo_->name);
  skinInfo_->major = 2;
  skinInfo_->minor = 0;
}

// When no configuration is obtained, the fonts, colours and flags stay as they were; during a load
// these are the defaults from ResetSkinState.
void CSkinEngGlobal::ApplyLoadedSkinInitialCfg() {
  ScopedLock guard(lock_.get());
  SkinInitialCfg& cfg = *initialCfg_;
  if (!skinXmlDfuInfo_->GetLoadedSkinInitialCfg(&cfg, module_, skinKind_ == SKIN_KIND_FILE ? 1 : 0,
                                                skinInfo_->guid.get(), ctrlXmlMgr_.get(), defaultSkinXml_.get())) {
    return;
  }
  compFont_->Reset();
  CopyFont(cfg.compFont, compFont_.get());
  candFont_->Reset();
  CopyFont(cfg.candFont, candFont_.get());
  CopyColorList(&caretColors_, cfg.cursorColors);
  CopyColorList(&borderColors_, cfg.borderColors);
  groundColor_ = cfg.groundColor;
  UpdateStatusButtonFlags(cfg.shownButtons);
}

// Reduces the request to a valid pair. Style 1 with sub-style 1 gives divided, placement 1; style
// 1 with sub-style 4 or 7 gives divided, placement 0; any other style gives united, placement 0.
void CSkinEngGlobal::SetDisplayStyle(int style, int subStyle) {
  ScopedLock guard(lock_.get());
  int sub = style != 0 ? subStyle : 0;
  if (sub == 4) sub = 0;
  const int flag = style == 1 ? DISPLAY_STYLE_DIVIDE : DISPLAY_STYLE_UNITE;
  const int placement = (flag == DISPLAY_STYLE_DIVIDE && (sub == 0 || sub == 1)) ? sub : 0;
  if (flag != displayStyle_ || placement != candPlacement_) {
    BumpStyleGeneration();
    // Needs the old pair as well as the new one, so it must run before the members are overwritten
    // below.
    groundCanvasCache_->ChangeStyle(displayStyle_, candPlacement_, flag, placement);
  }
  displayStyle_ = flag;
  candPlacement_ = placement;
}

BOOL CSkinEngGlobal::CreateSkinFace(std::unique_ptr<CZvDesktop>& desktop, CZvSkinStatus*& status,
                                    CZvSkinUniteDlg*& unite, CZvSkinDivideDlg*& divide,
                                    std::unique_ptr<CDefaultStatus>& defaultStatus,
                                    std::unique_ptr<CDefaultCompCand>& defaultCompCand,
                                    std::unique_ptr<CDefaultXmlData>& defaultXmlData) {
  ScopedLock guard(lock_.get());
  // The old set is torn down before anything is checked, so the caller loses its windows even when
  // this returns 0. The three raw window pointers are nulled along with the desktop they were
  // found in.
  if (desktop) desktop->RemoveAllChildren();
  desktop.reset();
  status = nullptr;
  unite = nullptr;
  divide = nullptr;
  defaultCompCand.reset();
  defaultStatus.reset();
  defaultXmlData.reset();

  // For the built-in skin only the three default objects are filled. The desktop and the window
  // pointers stay null, so callers must tell the two kinds apart.
  if (skinKind_ == SKIN_KIND_DEFAULT) {
    defaultCompCand = std::make_unique<CDefaultCompCand>();
    defaultStatus = std::make_unique<CDefaultStatus>();
    defaultXmlData = std::make_unique<CDefaultXmlData>();
    defaultXmlData->LoadDefaultSkin(defaultSkinXml_.get());
    return 1;
  }
  if (!HasAllDialogs()) return 0;
  desktop = std::make_unique<CZvDesktop>();
  status = CreateTopWindow<CZvSkinStatus>(ctrlXmlMgr_.get(), desktop.get(), kStatusDialogName);
  unite = CreateTopWindow<CZvSkinUniteDlg>(ctrlXmlMgr_.get(), desktop.get(), kUniteDialogName);
  divide = CreateTopWindow<CZvSkinDivideDlg>(ctrlXmlMgr_.get(), desktop.get(), kDivideDialogName);
  // If one window is missing, the result is 0 but the desktop and the windows already built stay
  // in the caller's variables.
  return (status && unite && divide) ? 1 : 0;
}

// Leaves the kind at none and the loaded flag at 0, so the next load request cannot be skipped as
// a repeat. Raising the counters here makes the change visible even if no load follows.
void CSkinEngGlobal::ClearSkinResources() {
  ScopedLock guard(lock_.get());
  xSpriteMgr_->Clear();
  skinFileMgr_->Close();
  ctrlXmlMgr_->Clear();
  groundCanvasCache_->Reset();
  workAreas_->Clear();
  picFrameMgr_->Clear();
  ResetSkinState();
  BumpSkinGeneration();
  BumpStyleGeneration();
}

// Takes no lock itself; the callers in this file hold it. The display style, the candidate
// placement, the last open mode and the generation counters survive.
void CSkinEngGlobal::ResetSkinState() {
  fellBack_ = 0;
  skinKind_ = SKIN_KIND_NONE;
  stamp_ = 0;
  loadedOnce_ = 0;
  loadedFolder_.clear();
  loadedFile_.clear();
  if (skinInfo_) skinInfo_->Clear();
  if (initialCfg_) initialCfg_->Reset();
  if (compFont_) compFont_->Reset();
  if (candFont_) candFont_->Reset();
  ClearColorLists();
  groundColor_ = kDefaultGroundColor;
  ResetStatusButtonFlags();
}

void CSkinEngGlobal::ClearColorLists() {
  caretColors_.clear();
  borderColors_.clear();
}

// Unlike UpdateStatusButtonFlags, this does not raise the style generation.
void CSkinEngGlobal::ResetStatusButtonFlags() { statusButtonFlags_.assign(kStatusButtonGroupCount, 0); }

// The copy is made under the lock, and the caller's record creates its own font handles from it.
int CSkinEngGlobal::GetCompFont(ZV_DLG_FONT_T* font) {
  ScopedLock guard(lock_.get());
  return CopyFont(*compFont_, font);
}

int CSkinEngGlobal::GetCandFont(ZV_DLG_FONT_T* font) {
  ScopedLock guard(lock_.get());
  return CopyFont(*candFont_, font);
}

int CSkinEngGlobal::GetCursorColors(std::vector<std::unique_ptr<ColorItem>>* list) {
  ScopedLock guard(lock_.get());
  if (list == nullptr) return 0;
  // Replaces the caller's list with new items, so later skin changes do not affect them.
  CopyColorList(list, caretColors_);
  return 1;
}

BOOL CSkinEngGlobal::GetBorderColors(std::vector<std::unique_ptr<ColorItem>>* list, COLORREF* groundColor) {
  ScopedLock guard(lock_.get());
  if (skinKind_ != SKIN_KIND_DEFAULT || list == nullptr) return 0;
  CopyColorList(list, borderColors_);
  if (groundColor) *groundColor = groundColor_;
  return 1;
}

void CSkinEngGlobal::FallBackToDefaultSkin() {
  ScopedLock guard(lock_.get());
  loadedOnce_ = 0;  // reloads whatever is loaded
  LoadSkinFile(nullptr, nullptr, 0, 0);
  // Must come after the load, which clears the flag and treats two null paths as a normal request.
  // With the flag set, the next request loads again whatever it asks for.
  fellBack_ = 1;
}
