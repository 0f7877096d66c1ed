// The one shared object of the library: the lock, the reference count, the shared managers and
// everything that describes the current skin (where it came from, its kind, whether loading
// fell back to the built-in skin, its initial fonts and colours, the display style and the two
// generation counters from which the engine learns that it must rebuild or restyle).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

class CSkinFileMgr;
class CZvXSpriteMgr;
class CZvCtrlXmlMgr;
class CDefaultSkinXml;
class CGroundCanvasCache;
class MonitorWorkAreas;
class CZvPicFrameMgr;
class CZvPicFrameHelper;
class CZvScriptSys;
class CFaceSpriteMgr;
class CBriskoIcoMgr;
class CSkinXmlDfuInfo;
class CSkinFileInfoXml;
struct SkinFileInfo;
struct SkinInitialCfg;
struct ZV_DLG_FONT_T;
struct ColorItem;
class CZvDesktop;
class CZvSkinStatus;
class CZvSkinUniteDlg;
class CZvSkinDivideDlg;
class CDefaultStatus;
class CDefaultCompCand;
class CDefaultXmlData;
class CBuiltinPictures;

// What the current skin is.
enum SkinKind : int {
  SKIN_KIND_DEFAULT = 0,  // the built-in default skin
  SKIN_KIND_FILE = 1,     // a skin package or an unpacked skin folder
  SKIN_KIND_NONE = 2,     // nothing loaded yet
};

// The composition/candidate style flag.
enum DisplayStyle : int {
  DISPLAY_STYLE_UNITE = 0,   // one window
  DISPLAY_STYLE_DIVIDE = 1,  // two windows
};

// The three top-level dialogs a skin must carry, in the order they are tested and created.
extern const WCHAR kStatusDialogName[];  // "输入法状态栏"
extern const WCHAR kUniteDialogName[];   // "同窗口的主窗体"
extern const WCHAR kDivideDialogName[];  // "分窗口的主窗体"

// Whether a request for (folder, file, stamp) must reload when (loadedFolder, loadedFile,
// storedStamp) is loaded: any difference of the texts (null and empty equal) reloads; the same
// texts reload only for a non-empty folder with the file "CurrentSkin.skn" and a new stamp.
bool SkinRequestNeedsReload(const WCHAR* folder, const WCHAR* file, int stamp, const WCHAR* loadedFolder,
                            const WCHAR* loadedFile, int storedStamp);

class CSkinEngGlobal {
 public:
  // Creates the lock and, holding it, every manager; then the skin state defaults.
  CSkinEngGlobal();
  virtual ~CSkinEngGlobal();
  CSkinEngGlobal(const CSkinEngGlobal&) = delete;
  CSkinEngGlobal& operator=(const CSkinEngGlobal&) = delete;

  // Once per process: hands the module to the managers and resets the skin state. -> 1
  int Initialize(HMODULE module);

  // Loads a skin (folder and file as SplitSkinPath gives them, either may be null), falling
  // back to the built-in skin on any failure. Always 1. A request that repeats the last load
  // (same texts, same mode when a path is given, see SkinRequestNeedsReload for the stamp) is
  // not reloaded and keeps that load's outcome; after a fallback every request loads again.
  int LoadSkinFile(const WCHAR* folder, const WCHAR* file, int mode, int stamp);
  void SetDisplayStyle(int style, int subStyle);
  // After a load that threw part-way: the built-in skin loaded afresh and marked as a fallback,
  // as after a load that failed.
  void FallBackToDefaultSkin();

  // Replaces the engine's window set in place by the windows of the current skin.
  BOOL CreateSkinFace(std::unique_ptr<CZvDesktop>& desktop, CZvSkinStatus*& status, CZvSkinUniteDlg*& unite,
                      CZvSkinDivideDlg*& divide, std::unique_ptr<CDefaultStatus>& defaultStatus,
                      std::unique_ptr<CDefaultCompCand>& defaultCompCand,
                      std::unique_ptr<CDefaultXmlData>& defaultXmlData);

  void ApplyLoadedSkinInitialCfg();
  void ClearSkinResources();
  void ResetSkinState();

  // Copies of the skin's fonts and colours for the windows.
  int GetCompFont(ZV_DLG_FONT_T* font);
  int GetCandFont(ZV_DLG_FONT_T* font);
  int GetCursorColors(std::vector<std::unique_ptr<ColorItem>>* list);
  // Only for the built-in skin; 0 and nothing touched for any other kind.
  BOOL GetBorderColors(std::vector<std::unique_ptr<ColorItem>>* list, COLORREF* groundColor);

  // Status-button group flags (one int per status-button group).
  void UpdateStatusButtonFlags(const std::vector<int>& shownButtons);
  int GetStatusButtonFlags(std::vector<int>* flags);

  // The lock and the reference count. The count changes only through these two; whoever
  // brings it to 0 or below deletes the global.
  CriticalSection* GetLock() { return lock_.get(); }
  int32_t AddRef() { return InterlockedIncrement(refCount_); }
  int32_t ReleaseRef() { return InterlockedDecrement(refCount_); }
  int32_t GetRefCount() const { return refCount_.load(); }

  HMODULE GetModule() const { return module_; }
  int GetSkinKind() const { return skinKind_; }
  int IsFellBack() const { return fellBack_; }
  int GetStamp() const { return stamp_; }
  int IsLoadedOnce() const { return loadedOnce_; }
  int IsInitialized() const { return initialized_; }
  int GetSkinGeneration() const { return skinGeneration_; }
  int GetStyleGeneration() const { return styleGeneration_; }
  void BumpSkinGeneration() { ++skinGeneration_; }
  void BumpStyleGeneration() { ++styleGeneration_; }
  int GetDisplayStyle() const { return displayStyle_; }
  int GetCandPlacement() const { return candPlacement_; }
  int GetStatusVisibleGroup() const { return statusVisibleGroup_; }
  int GetOtherVisibleGroup() const { return otherVisibleGroup_; }
  int GetMinCandRows() const { return minCandRows_; }
  COLORREF GetGroundColor() const { return groundColor_; }
  const std::u16string& GetLoadedFolder() const { return loadedFolder_; }
  const std::u16string& GetLoadedFile() const { return loadedFile_; }

  CSkinFileMgr* GetSkinFileMgr() { return skinFileMgr_.get(); }
  CZvXSpriteMgr* GetXSpriteMgr() { return xSpriteMgr_.get(); }
  CZvCtrlXmlMgr* GetCtrlXmlMgr() { return ctrlXmlMgr_.get(); }
  CDefaultSkinXml* GetDefaultSkinXml() { return defaultSkinXml_.get(); }
  CGroundCanvasCache* GetGroundCanvasCache() { return groundCanvasCache_.get(); }
  MonitorWorkAreas* GetWorkAreas() { return workAreas_.get(); }
  CZvPicFrameMgr* GetPicFrameMgr() { return picFrameMgr_.get(); }
  CZvPicFrameHelper* GetPicFrameHelper() { return picFrameHelper_.get(); }
  CZvScriptSys* GetScriptSys() { return scriptSys_.get(); }
  CFaceSpriteMgr* GetFaceSpriteMgr() { return faceSpriteMgr_.get(); }
  CBriskoIcoMgr* GetIcoMgr() { return icoMgr_.get(); }
  CSkinXmlDfuInfo* GetSkinXmlDfuInfo() { return skinXmlDfuInfo_.get(); }
  CSkinFileInfoXml* GetSkinFileInfoXml() { return skinFileInfoXml_.get(); }
  // The built-in skin's pictures, decoded once for the life of the global.
  CBuiltinPictures* GetBuiltinPictures() { return builtinPictures_.get(); }
  SkinFileInfo* GetSkinInfo() { return skinInfo_.get(); }
  SkinInitialCfg* GetInitialCfg() { return initialCfg_.get(); }
  ZV_DLG_FONT_T* GetCompFontRecord() { return compFont_.get(); }
  ZV_DLG_FONT_T* GetCandFontRecord() { return candFont_.get(); }
  const std::vector<std::unique_ptr<ColorItem>>& GetCaretColorList() const { return caretColors_; }
  const std::vector<std::unique_ptr<ColorItem>>& GetBorderColorList() const { return borderColors_; }
  const std::vector<int>& GetStatusButtonFlagList() const { return statusButtonFlags_; }

 private:
  bool NeedsReload(const WCHAR* folder, const WCHAR* file, int mode, int stamp);
  bool OpenSkin(const WCHAR* folder, const WCHAR* file, int mode);
  void LoadDialogDocuments();
  bool HasAllDialogs();
  void SelectDefaultSkin();
  void SetDefaultSkinInfo();
  void ClearColorLists();
  void ResetStatusButtonFlags();

  std::unique_ptr<CriticalSection> lock_;
  std::atomic<int32_t> refCount_{0};
  HMODULE module_ = nullptr;

  std::unique_ptr<CSkinFileMgr> skinFileMgr_;
  std::unique_ptr<CZvCtrlXmlMgr> ctrlXmlMgr_;
  std::unique_ptr<CZvXSpriteMgr> xSpriteMgr_;
  std::unique_ptr<CGroundCanvasCache> groundCanvasCache_;
  std::unique_ptr<MonitorWorkAreas> workAreas_;
  std::unique_ptr<CZvPicFrameMgr> picFrameMgr_;
  std::unique_ptr<CZvPicFrameHelper> picFrameHelper_;
  std::unique_ptr<CZvScriptSys> scriptSys_;
  std::unique_ptr<CFaceSpriteMgr> faceSpriteMgr_;
  std::unique_ptr<CBriskoIcoMgr> icoMgr_;
  std::unique_ptr<CDefaultSkinXml> defaultSkinXml_;
  std::unique_ptr<CSkinFileInfoXml> skinFileInfoXml_;
  std::unique_ptr<CSkinXmlDfuInfo> skinXmlDfuInfo_;
  std::unique_ptr<CBuiltinPictures> builtinPictures_;

  std::unique_ptr<SkinFileInfo> skinInfo_;
  int skinKind_ = SKIN_KIND_NONE;
  int candPlacement_ = 0;  // sub-style of the divided style: 0 below, 1 right
  std::u16string loadedFolder_;
  std::u16string loadedFile_;
  int loadedMode_ = 0;  // the open mode of the last load
  int fellBack_ = 0;
  int stamp_ = 0;
  int statusVisibleGroup_ = 0;
  int otherVisibleGroup_ = 0;
  int loadedOnce_ = 0;
  int initialized_ = 0;
  int skinGeneration_ = 0;
  int styleGeneration_ = 0;
  int displayStyle_ = DISPLAY_STYLE_UNITE;
  int minCandRows_ = 0;
  std::unique_ptr<ZV_DLG_FONT_T> compFont_;
  std::unique_ptr<ZV_DLG_FONT_T> candFont_;
  std::vector<std::unique_ptr<ColorItem>> caretColors_;
  COLORREF groundColor_ = 0xFF00FF;
  std::vector<std::unique_ptr<ColorItem>> borderColors_;  // outermost first
  std::vector<int> statusButtonFlags_;    // one per status-button group
  std::unique_ptr<SkinInitialCfg> initialCfg_;
};
