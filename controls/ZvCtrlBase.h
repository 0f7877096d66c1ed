// Root of every skin control: identity (name, XML class, type, id), place in the control tree
// (parent and index), position (alignment, offsets and size turned into an absolute rectangle),
// flags, tooltip, text margins, per-state image names of each image member, nine-grid stretch
// settings, event scripts, the engine the control draws from, and the skin-authoring checks that
// report messages to the desktop's message list. It also defines the full virtual interface of
// the control tree; most container and drawing operations do nothing here.
#pragma once

#include <memory>
#include <vector>

#include "engine/SharedRecords.h"
#include "graphics/StretchSettings.h"
#include "platform/WinTypes.h"

class CSkinEngine2;
class CSkinEngGlobal;
class CMemDIBSprite;
class CxImageSprite;
class CZvSuEnMap;
class CZvXSpriteMgr;

// The concrete class of a control; set once by its constructor.
enum CtrlType : int {
  CTRL_TYPE_BASE = -1,
  CTRL_TYPE_PANEL = 0,
  CTRL_TYPE_BUTTON = 2,
  CTRL_TYPE_IMAGEBOX = 3,
  CTRL_TYPE_PICFRAME = 4,
  CTRL_TYPE_DIALOG = 5,
  CTRL_TYPE_DESKTOP = 6,
  CTRL_TYPE_DIALOGEX = 7,
  CTRL_TYPE_COMPDIALOG = 8,
  CTRL_TYPE_CANDDIALOG = 9,
  CTRL_TYPE_UNITEDIALOG = 10,
  CTRL_TYPE_DIVIDEDIALOG = 11,
  CTRL_TYPE_STATUSDIALOG = 12,
};

// A control's anchor inside its parent's rectangle.
enum CtrlAlign : int {
  CTRL_ALIGN_LEFT_TOP = 0,
  CTRL_ALIGN_LEFT_MIDDLE = 1,
  CTRL_ALIGN_LEFT_BOTTOM = 2,
  CTRL_ALIGN_CENTER_TOP = 3,
  CTRL_ALIGN_CENTER = 4,
  CTRL_ALIGN_CENTER_BOTTOM = 5,
  CTRL_ALIGN_RIGHT_TOP = 6,
  CTRL_ALIGN_RIGHT_MIDDLE = 7,
  CTRL_ALIGN_RIGHT_BOTTOM = 8,
};

// The record form of a control's location.
struct CtrlLocation {
  int align = CTRL_ALIGN_LEFT_TOP;
  int x = 0;
  int y = 0;
};

// The image file name of one state of an image member.
struct StateImageEntry {
  int state = 0;  // a CtrlStatus value
  OwnedText name;
};

// Check-message kinds.
constexpr int kCheckErrorColor = 255;       // red
constexpr int kCheckWarningColor = 0x7F7FE5;  // red 229, green 127, blue 127
constexpr int kCheckLevelError = 1;
constexpr int kCheckLevelWarning = 0;

// Length of the name and class-name buffers (at most one unit less is kept).
constexpr int kCtrlNameBufferLength = 32;

// Frame s (0..3) of a four-frame strip of width x height: x from width * s / 4 to
// width * (s + 1) / 4, the full height. false (and an empty rectangle) for a size below 1 or a
// state outside 0..3.
bool CalcFourStateFrame(int width, int height, int state, RECT* frame);

// A 64-bit value limited to the 32-bit range.
int SaturateToInt(long long value);

class CZvCtrlBase {
 public:
  CZvCtrlBase();
  // Frees tips, image tables and scripts, withdraws the control's check messages (while the
  // parent links still lead to the desktop). Children are not touched.
  virtual ~CZvCtrlBase();
  CZvCtrlBase(const CZvCtrlBase&) = delete;
  CZvCtrlBase& operator=(const CZvCtrlBase&) = delete;

  // ---- Virtual interface, in slot order ----
  virtual void FlushPendingDeletes() {}
  virtual int DispatchEvent(int a, int b, int c);
  virtual int CountSubtree() { return 0; }
  virtual int SpareHookA() { return 1; }
  virtual int SetSkinEngine(CSkinEngine2* engine);
  virtual int UpdateData(int flag);
  virtual int UpdateLayout(int value);
  virtual int UpdateCanvas(CMemDIBSprite* canvas);
  virtual int SpareHookB() { return 1; }
  // Writes the natural size of the control's image; the base has none (0, 0).
  virtual CxImageSprite* GetImageSize(SIZE* out);
  virtual int IsPointTransparent(const POINT* point);
  virtual int RecheckSkin();
  virtual void SetParent(CZvCtrlBase* parent);
  virtual int HitTestPoint(POINT point) { return HitTest(point.x, point.y); }
  // 1 when left <= x < right and top <= y < bottom.
  virtual int HitTest(int x, int y);
  virtual void SetEnabled(BOOL enabled) { enabled_ = enabled; }
  virtual BOOL IsEnabled() { return enabled_; }
  virtual void SetVisible(BOOL visible) { visible_ = visible; }
  virtual BOOL IsVisible() { return visible_; }
  virtual void SetLocationRecord(const CtrlLocation* location);
  virtual void SetLocation(int x, int y, int align);
  virtual void SetSize(int w, int h);
  virtual void RecalcRect();
  // Keeps at most 31 characters; then registers the name with the desktop above, if any
  // (its answer; 0 without a desktop).
  virtual int SetName(const WCHAR* name);
  virtual int SpareHookC() { return 1; }
  virtual void SetTips(const WCHAR* tips);
  virtual const WCHAR* GetTips() { return tips_.get(); }
  // Each value below 1 is stored as 0.
  virtual void SetTextOutMargin(int left, int top, int right, int bottom);
  virtual int GetTextOutMargin(int* left, int* top, int* right, int* bottom);
  // Stores the file name of (member, state); 0 for a state outside 0..7, a negative member or
  // an empty name, else 1.
  virtual int SetStateImage(const WCHAR* fileName, int memberIndex, int state);
  // The same with a state name; an unknown name is ignored (0).
  virtual int SetStateImageByName(const WCHAR* fileName, int memberIndex, const WCHAR* stateName);
  // The same with an XML member name; -1 when the class has no such member.
  virtual int SetMemberImage(const WCHAR* fileName, const WCHAR* memberName, const WCHAR* stateName);
  // A preview picture of the control's image; the result says whether *out holds a sprite.
  virtual BOOL CreatePreviewImage(CMemDIBSprite** out, int width, int height) = 0;
  // Draws the image of (member, state) scaled down to fit width x height (-1: the image's own),
  // centred, onto *out (a new opaque white canvas when *out is null; the caller owns it).
  virtual BOOL DrawPreviewImage(CMemDIBSprite** out, int width, int height, int memberIndex, int state);
  // Mode 0 or 1 (other values 0), margins at least 0. -> 1
  virtual int SetStretch(int mode, int left, int top, int right, int bottom);
  virtual int GetImageMemberIndex(const WCHAR* memberName);
  virtual void SetText(const WCHAR* text) { (void)text; }
  virtual const WCHAR* GetText() { return nullptr; }
  virtual int AddChild(CZvCtrlBase* child);
  virtual int SpareHookD(void* argument);
  virtual int SpareHookE(void* argument);
  virtual int RemoveChild(CZvCtrlBase* child);
  virtual int RemoveChildById(int id);
  virtual int RemoveChildByName(const WCHAR* name);
  virtual int RemoveAllChildren() { return 0; }
  virtual int DetachAllChildren() { return 0; }
  virtual CZvCtrlBase* GetFirstChild() { return nullptr; }
  virtual CZvCtrlBase* GetNextChild(CZvCtrlBase* child);
  // With a parent: queued for deletion by the parent (a panel or the desktop; else 0). Without
  // one: deleted at once. -> 1
  virtual int DeferDelete();
  // The nearest ancestor desktop (search set); none when search is 0.
  virtual CZvCtrlBase* GetDesktop(BOOL search);
  virtual int CheckSkin();
  virtual int CheckDrawRange();
  virtual int CheckImage() { return 1; }
  virtual int CheckStretchArea() { return 1; }
  virtual int CheckChildImages() { return 1; }

  // ---- Non-virtual interface ----
  // The file name of (member, state), with state 0's as the fallback when asked. 1 when an
  // entry was found; *out then receives a new copy of its text (untouched for an empty entry).
  BOOL GetStateImageName(OwnedText* out, int memberIndex, int state, BOOL fallback) const;
  // Negative numbers are ignored; an empty or null text leaves the slot empty.
  void SetEventScript(int event, const WCHAR* script);
  const WCHAR* GetEventScript(int event) const;
  void SetCtrlClassName(const WCHAR* className);
  // The absolute rectangle from the parent's rectangle, the alignment, offsets and size.
  RECT CalcCtrlRect() const;
  static void CalcAlignedOffset(const RECT& parent, int x, int y, int w, int h, int align, int* dx, int* dy);
  // Adds a message to the desktop's list and keeps its index. -> 1
  int ReportCheckMessage(const WCHAR* text, int colour, int level);
  // Removes every message this control added (only when a desktop is found). -> 1
  int WithdrawCheckMessages();

  // ---- Fields ----
  const WCHAR* GetName() const { return name_; }
  const WCHAR* GetCtrlClassName() const { return className_; }
  int GetCtrlType() const { return type_; }
  int GetState() const { return state_; }
  void SetState(int state) { state_ = state; }
  int GetAlign() const { return align_; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetWidth() const { return w_; }
  int GetHeight() const { return h_; }
  int GetId() const { return id_; }
  const RECT& GetRect() const { return rect_; }
  const StretchSettings& GetStretch() const { return stretch_; }
  CZvCtrlBase* GetParent() const { return parent_; }
  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  CSkinEngine2* GetSkinEngine() const { return engine_; }
  int GetColorize() const { return colorize_; }
  void SetColorize(int colorize) { colorize_ = colorize; }
  int GetVisibleGroup() const { return visibleGroup_; }
  void SetVisibleGroup(int group) { visibleGroup_ = group; }
  CtrlTextFont* GetTextFontRecord() { return &textFont_; }
  CZvSuEnMap* GetSuEnMap() const { return suEnMap_.get(); }
  const std::vector<int>& GetCheckMessageIndices() const { return checkMessages_; }

 protected:
  // The engine's global and its sprite manager; null along a missing link.
  CSkinEngGlobal* GetGlobal() const;
  CZvXSpriteMgr* GetSpriteMgr() const;
  // The sprite of (member, state) from the sprite manager, or null.
  CxImageSprite* GetStateSprite(int memberIndex, int state, BOOL fallback) const;
  // Stores the name into the name buffer (at most 31 characters) without registering it.
  void StoreName(const WCHAR* name);
  void SetCtrlType(int type) { type_ = type; }
  // DrawPreviewImage of member 0, state 0; on failure the sprite in *out (also one passed in)
  // is deleted and *out set to none. Whether *out holds a sprite.
  BOOL CreatePreviewOfFirstMember(CMemDIBSprite** out, int width, int height);
  // Reports the stretch-area error when an image part of width x height is narrower than the
  // left and right stretch margins together or lower than the top and bottom ones. -> 1
  int ReportStretchAreaMismatch(int width, int height);

  CZvCtrlBase* parent_ = nullptr;
  int index_ = 0;
  BOOL visible_ = 1;
  BOOL enabled_ = 1;
  WCHAR name_[kCtrlNameBufferLength] = {};
  WCHAR className_[kCtrlNameBufferLength] = {};
  int type_ = CTRL_TYPE_BASE;
  int state_ = 0;
  int align_ = CTRL_ALIGN_LEFT_TOP;
  int x_ = 0;
  int y_ = 0;
  int w_ = 0;
  int h_ = 0;
  int id_ = 0;
  OwnedText tips_;
  RECT rect_{};
  StretchSettings stretch_{};
  // Per member index, a table of entries indexed by state (empty slots are null).
  std::vector<std::unique_ptr<std::vector<std::unique_ptr<StateImageEntry>>>> imageMembers_;
  std::vector<OwnedText> eventScripts_;
  int colorize_ = 0;
  int visibleGroup_ = 0;
  int textMarginLeft_ = 3;
  int textMarginTop_ = 3;
  int textMarginRight_ = 3;
  int textMarginBottom_ = 3;
  CtrlTextFont textFont_;
  CSkinEngine2* engine_ = nullptr;
  std::vector<int> checkMessages_;
  std::unique_ptr<CZvSuEnMap> suEnMap_;
};
