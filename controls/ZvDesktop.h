// Root of one loaded skin's control tree. It keeps a registry of every control in the tree
// with its name (CZvCtrlListMgr), which refuses a name that two other controls carry already,
// and the list of skin-check messages the controls report.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/ZvPanel.h"

// One skin-authoring message: errors in red (level 1), warnings in RGB(229, 127, 127) (level 0).
struct SkinCheckMessage {
  std::u16string ctrlName;
  std::u16string text;
  int colour = kCheckErrorColor;
  int level = kCheckLevelWarning;
};

// The registry of a desktop's controls, in registration order.
class CZvCtrlListMgr {
 public:
  CZvCtrlListMgr() = default;
  virtual ~CZvCtrlListMgr();
  CZvCtrlListMgr(const CZvCtrlListMgr&) = delete;
  CZvCtrlListMgr& operator=(const CZvCtrlListMgr&) = delete;

  // Appends control (once), then SetCtrlName with its current name.
  int AddCtrl(CZvCtrlBase* control);
  // The name "_-_" is never checked; any other name already held by two other controls is
  // refused (0, the entry keeps its name). 0 for a control not registered, else 1.
  int SetCtrlName(CZvCtrlBase* control, const WCHAR* name);
  // 0 when the control is not registered, else 1.
  int RemoveCtrl(CZvCtrlBase* control);
  // Empties list and appends every registered control; whether the list is non-empty.
  BOOL GetAllCtrls(std::vector<CZvCtrlBase*>* list) const;
  void Clear();

  size_t GetCount() const { return entries_.size(); }
  // The name registered for control (null when none or not registered).
  const WCHAR* GetRegisteredName(const CZvCtrlBase* control) const;

 private:
  struct Entry {
    CZvCtrlBase* control = nullptr;  // not owned
    bool hasName = false;
    std::u16string name;
  };
  void CountName(const Entry& entry, int delta);

  std::list<Entry> entries_;
  std::unordered_map<const CZvCtrlBase*, std::list<Entry>::iterator> byControl_;
  // Entries per stored name (no name counts as the empty name).
  std::unordered_map<std::u16string, int> nameCounts_;
};

class CZvDesktop : public CZvPanel {
 public:
  CZvDesktop();
  // Deletes the children still in the tree, the messages and the registry.
  ~CZvDesktop() override;

  void FlushPendingDeletes() override;
  int DispatchEvent(int a, int b, int c) override;
  // Stores at most 31 characters; registers nothing. -> 0
  int SetName(const WCHAR* name) override;
  CZvCtrlBase* GetDesktop(BOOL search) override;
  int CheckDrawRange() override { return 1; }
  int RegisterCtrl(CZvCtrlBase* control) override;
  int UnregisterCtrl(CZvCtrlBase* control) override;

  // Added after the panel's operations.
  virtual int RegisterCtrlName(CZvCtrlBase* control);

  // -1 without a message list; else AppendCheckMessage.
  int AddCheckMessage(const WCHAR* ctrlName, const WCHAR* text, int colour, int level);
  // Appends a message when the text is not empty and answers its index; -1 otherwise.
  int AppendCheckMessage(const WCHAR* ctrlName, const WCHAR* text, int colour, int level);
  // Deletes the message of a slot, keeping the slot; 0 for an index outside the list.
  int RemoveCheckMessage(int index);
  void ClearCheckMessageList();
  void FreeCheckMessageList();
  // The message of a slot (null for an empty slot or an index outside).
  const SkinCheckMessage* GetCheckMessage(int index) const;
  int GetCheckMessageSlotCount() const;

  CZvCtrlListMgr* GetCtrlListMgr() { return registry_.get(); }
  // Every registered control (the registry's list); whether there is any.
  BOOL GetAllCtrls(std::vector<CZvCtrlBase*>* list) const;

  BOOL GetEventsEnabled() const { return eventsEnabled_; }
  void SetEventsEnabled(BOOL enabled) { eventsEnabled_ = enabled; }

  // The areas of the skin windows in this tree, which share one budget: a window records its
  // area whenever it is sized and is forgotten when it leaves the registry or is deleted.
  void SetWindowArea(const CZvCtrlBase* window, int64_t area);
  void ForgetWindow(const CZvCtrlBase* window);
  // The sum of the recorded areas of every window other than window.
  int64_t GetOtherWindowsArea(const CZvCtrlBase* window) const;

 private:
  using MessageList = std::vector<std::unique_ptr<SkinCheckMessage>>;

  BOOL eventsEnabled_ = 0;
  std::unordered_map<const CZvCtrlBase*, int64_t> windowAreas_;
  int64_t windowsArea_ = 0;  // their sum
  std::unique_ptr<CZvCtrlListMgr> registry_;
  std::unique_ptr<MessageList> messages_;
};
