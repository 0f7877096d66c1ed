// Root of a skin's controls. It owns the top-level dialogs built under it and keeps the list of
// every control registered under it.
#pragma once

#include <memory>
#include <vector>

#include "controls/ZvCtrlBase.h"
#include "platform/WinString.h"

class CZvCtrlListMgr {
 public:
  // Empties list and appends every registered control. -> 1
  int GetAllCtrls(std::vector<CZvCtrlBase*>* list) const {
    if (list == nullptr) return 0;
    list->assign(registered_.begin(), registered_.end());
    return 1;
  }

 protected:
  std::vector<CZvCtrlBase*> registered_;
};

class CZvDesktop : public CZvCtrlBase, public CZvCtrlListMgr {
 public:
  ~CZvDesktop() override { RemoveAllChildren(); }

  // Takes ownership of child. -> 0
  int AddChild(std::unique_ptr<CZvCtrlBase> child) {
    registered_.push_back(child.get());
    children_.push_back(std::move(child));
    return 0;
  }
  void RemoveAllChildren() {
    registered_.clear();
    children_.clear();
  }
  // The first child whose name equals name; null when none does.
  CZvCtrlBase* FindChildByName(const WCHAR* name) const {
    if (name == nullptr || *name == 0) return nullptr;
    for (const auto& child : children_) {
      if (WcsEqual(child->GetName().c_str(), name)) return child.get();
    }
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<CZvCtrlBase>> children_;
};
