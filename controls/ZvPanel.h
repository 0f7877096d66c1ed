// A control holding children in z-order (the first bottom-most, the last top-most, drawn last
// and asked first): it passes data updates, layout, drawing, the engine and rectangle changes
// down to them, finds children by name, id and type, removes and deletes them, and keeps a
// queue of children waiting to be deleted.
#pragma once

#include <vector>

#include "controls/ZvCtrlBase.h"

class CZvPanel : public CZvCtrlBase {
 public:
  CZvPanel();
  // Deletes children still in the list (an owner normally removes them first).
  ~CZvPanel() override;

  // ---- Overrides, in the base's slot order ----
  void FlushPendingDeletes() override;
  int DispatchEvent(int a, int b, int c) override;
  int CountSubtree() override;
  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int flag) override;
  int UpdateLayout(int value) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  int RecheckSkin() override;
  void SetLocationRecord(const CtrlLocation* location) override;
  void SetLocation(int x, int y, int align) override;
  void RecalcRect() override;
  BOOL CreatePreviewImage(CMemDIBSprite** out, int width, int height) override;
  // Registers the child with the desktop, sets its index and puts it on top. -> 0
  int AddChild(CZvCtrlBase* child) override;
  // Removes the child's subtree, unregisters and deletes it; 1 when it is not a child.
  int RemoveChild(CZvCtrlBase* child) override;
  int RemoveChildById(int id) override;
  int RemoveChildByName(const WCHAR* name) override;
  // Deletes the whole subtree. -> 0
  int RemoveAllChildren() override;
  // Unlinks every child without deleting or unregistering; the caller takes them over. -> 0
  int DetachAllChildren() override;
  CZvCtrlBase* GetFirstChild() override;
  CZvCtrlBase* GetNextChild(CZvCtrlBase* child) override;

  // ---- Added, in slot order ----
  // The topmost child that is hit, enabled and visible.
  virtual CZvCtrlBase* ChildFromPoint(int x, int y);
  virtual CZvCtrlBase* FindChildByNameAndType(const WCHAR* name, int type);
  // The first direct child (from the bottom) of exactly that name; an empty or null name finds
  // the first unnamed child.
  virtual CZvCtrlBase* FindChildByName(const WCHAR* name);
  virtual CZvCtrlBase* FindChildByIdAndType(int id, int type);
  virtual CZvCtrlBase* FindChildById(int id);
  virtual CZvCtrlBase* GetPrevChild(CZvCtrlBase* child);
  // Forwarded to the desktop above; 0 without one.
  virtual int RegisterCtrl(CZvCtrlBase* control);
  virtual int UnregisterCtrl(CZvCtrlBase* control);

  // Appends a child to the deletion queue (DeferDelete of the child).
  void QueueDelete(CZvCtrlBase* child) { pendingDeletes_.push_back(child); }
  const std::vector<CZvCtrlBase*>& GetChildren() const { return children_; }
  size_t GetPendingDeleteCount() const { return pendingDeletes_.size(); }

 protected:
  // Recalculates every child's rectangle.
  void RecalcChildren();
  // Index of child in the list, or -1.
  int FindChildSlot(const CZvCtrlBase* child) const;

  std::vector<CZvCtrlBase*> children_;  // owned
  std::vector<CZvCtrlBase*> pendingDeletes_;
};
