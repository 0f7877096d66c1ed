/*
 * A container that owns its child controls and passes calls down to them. Children are kept in the
 * order they were added: drawing runs forwards, events and hit tests backwards, so the child drawn
 * last is asked first. Removal unregisters a control, takes it off the list and then deletes it,
 * while controls in pendingDeletes_ wait for FlushPendingDeletes. Registration is handed to the
 * desktop panel.
 */
#include "controls/ZvPanel.h"

#include "controls/ZvDialogEx.h"
#include "platform/WinString.h"

CZvPanel::CZvPanel() { SetCtrlType(CTRL_TYPE_PANEL); }

CZvPanel::~CZvPanel() { RemoveAllChildren(); }

void CZvPanel::FlushPendingDeletes() {
  std::vector<CZvCtrlBase*> queue;
  // Swapped out first, so that anything queued during the removals waits for the next flush
  // instead of disturbing this loop.
  queue.swap(pendingDeletes_);
  // A control queued twice is deleted once, since the second search finds no slot.
  for (CZvCtrlBase* control : queue) RemoveChild(control);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->FlushPendingDeletes();
}

int CZvPanel::DispatchEvent(int a, int b, int c) {
  if (!IsEnabled() || !IsVisible()) return 0;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if ((*it)->DispatchEvent(a, b, c)) return 1;
  }
  return 0;
}

int CZvPanel::CountSubtree() {
  // The panel does not count itself: three children that return 1 each give 3.
  int sum = 0;
  for (CZvCtrlBase* child : children_) sum += child->CountSubtree();
  return sum;
}

int CZvPanel::SetSkinEngine(CSkinEngine2* engine) {
  for (CZvCtrlBase* child : children_) child->SetSkinEngine(engine);
  engine_ = engine;
  return 1;
}

int CZvPanel::UpdateData(int flag) {
  for (CZvCtrlBase* child : children_) child->UpdateData(flag);
  return 1;
}

int CZvPanel::UpdateLayout(int value) {
  for (CZvCtrlBase* child : children_) child->UpdateLayout(value);
  return 1;
}

int CZvPanel::UpdateCanvas(CMemDIBSprite* canvas) {
  for (CZvCtrlBase* child : children_) {
    // A hidden control draws nothing, and a dialog draws only its children (charged themselves).
    const bool draws = child->IsVisible() && child->GetCtrlType() != CTRL_TYPE_DIALOG;
    // Only a child that draws is charged. A refused charge skips that child with its subtree, and
    // the next sibling still gets its turn.
    if (draws && !CZvDialogEx::ChargeDrawing(child, canvas)) continue;
    child->UpdateCanvas(canvas);
  }
  return 1;
}

int CZvPanel::RecheckSkin() {
  for (CZvCtrlBase* child : children_) child->RecheckSkin();
  WithdrawCheckMessages();
  CheckSkin();
  return 1;
}

void CZvPanel::SetLocationRecord(const CtrlLocation* location) {
  CZvCtrlBase::SetLocationRecord(location);
  // Runs after the base call so that the children compute from the new position. Child panels do
  // the same in RecalcRect, which carries the change down the tree.
  RecalcChildren();
}

void CZvPanel::SetLocation(int x, int y, int align) {
  CZvCtrlBase::SetLocation(x, y, align);
  RecalcChildren();
}

void CZvPanel::RecalcRect() {
  CZvCtrlBase::RecalcRect();
  RecalcChildren();
}

void CZvPanel::RecalcChildren() {
  for (CZvCtrlBase* child : children_) child->RecalcRect();
}

BOOL CZvPanel::CreatePreviewImage(CMemDIBSprite** out, int width, int height) {
  (void)width, (void)height;
  if (out) *out = nullptr;
  return 0;
}

int CZvPanel::AddChild(CZvCtrlBase* child) {
  if (child == nullptr) return 0;
  RegisterCtrl(child);
  // The size before the push is the index, so the first child gets 0.
  child->SetIndex(static_cast<int>(children_.size()));
  children_.push_back(child);
  return 0;
}

int CZvPanel::FindChildSlot(const CZvCtrlBase* child) const {
  if (child == nullptr) return -1;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i] == child) return static_cast<int>(i);
  }
  return -1;
}

int CZvPanel::RemoveChild(CZvCtrlBase* child) {
  const int slot = FindChildSlot(child);
  if (slot < 0) return 1;
  // Grandchildren go first, while the child can still be asked for the desktop that unregisters
  // them.
  child->RemoveAllChildren();
  UnregisterCtrl(child);
  // Out of the list before it is deleted, so that nothing reaches a half-deleted control.
  children_.erase(children_.begin() + slot);
  delete child;
  return 0;
}

int CZvPanel::RemoveChildById(int id) { return RemoveChild(FindChildById(id)); }

int CZvPanel::RemoveChildByName(const WCHAR* name) { return RemoveChild(FindChildByName(name)); }

int CZvPanel::RemoveAllChildren() {
  std::vector<CZvCtrlBase*> children;
  // Emptied before the deletes, so that a call arriving meanwhile finds no half-deleted child.
  children.swap(children_);
  for (CZvCtrlBase* child : children) {
    child->RemoveAllChildren();
    UnregisterCtrl(child);
    delete child;
  }
  // Queued entries may point to controls just deleted, so a later flush must not see them.
  pendingDeletes_.clear();
  return 0;
}

// Gives up ownership without deleting: the controls live on without a parent, and someone else
// must free them.
int CZvPanel::DetachAllChildren() {
  for (CZvCtrlBase* child : children_) {
    child->DetachAllChildren();
    child->SetParent(nullptr);
  }
  children_.clear();
  pendingDeletes_.clear();
  return 0;
}

CZvCtrlBase* CZvPanel::GetFirstChild() { return children_.empty() ? nullptr : children_.front(); }

CZvCtrlBase* CZvPanel::GetNextChild(CZvCtrlBase* child) {
  const int slot = FindChildSlot(child);
  if (slot < 0 || static_cast<size_t>(slot) + 1 >= children_.size()) return nullptr;
  return children_[slot + 1];
}

CZvCtrlBase* CZvPanel::GetPrevChild(CZvCtrlBase* child) {
  const int slot = FindChildSlot(child);
  // Covers both an unknown child (-1) and the first one (0).
  if (slot <= 0) return nullptr;
  return children_[slot - 1];
}

CZvCtrlBase* CZvPanel::ChildFromPoint(int x, int y) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    // A hidden or disabled child is passed over, so one beneath it can be hit.
    if ((*it)->HitTest(x, y) && (*it)->IsEnabled() && (*it)->IsVisible()) return *it;
  }
  return nullptr;
}

CZvCtrlBase* CZvPanel::FindChildByNameAndType(const WCHAR* name, int type) {
  for (CZvCtrlBase* child : children_) {
    if (child->GetCtrlType() == type && WcsEqual(child->GetName(), name)) return child;
  }
  return nullptr;
}

CZvCtrlBase* CZvPanel::FindChildByName(const WCHAR* name) {
  for (CZvCtrlBase* child : children_) {
    if (WcsEqual(child->GetName(), name)) return child;
  }
  return nullptr;
}

CZvCtrlBase* CZvPanel::FindChildByIdAndType(int id, int type) {
  for (CZvCtrlBase* child : children_) {
    if (child->GetId() == id && child->GetCtrlType() == type) return child;
  }
  return nullptr;
}

CZvCtrlBase* CZvPanel::FindChildById(int id) {
  for (CZvCtrlBase* child : children_) {
    if (child->GetId() == id) return child;
  }
  return nullptr;
}

int CZvPanel::RegisterCtrl(CZvCtrlBase* control) {
  auto* desktop = dynamic_cast<CZvPanel*>(GetDesktop(1));
  // When this panel is itself the desktop, returning here keeps the call from recursing without
  // end.
  if (desktop == nullptr || desktop == this) return 0;
  return desktop->RegisterCtrl(control);
}

int CZvPanel::UnregisterCtrl(CZvCtrlBase* control) {
  auto* desktop = dynamic_cast<CZvPanel*>(GetDesktop(1));
  if (desktop == nullptr || desktop == this) return 0;
  return desktop->UnregisterCtrl(control);
}
