// Containers and the root: z-order, finders, removal and deferred deletion, the name registry
// of the desktop and its message list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ZvButton.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvImageBox.h"

namespace {

// A control that counts the events offered to it and deletes nothing.
class Probe : public CZvImageBox {
 public:
  // The answer decides whether an event stops at this control. The counter belongs to the test and
  // must outlive the probe, because the destructor writes to it.
  explicit Probe(int answer = 0, int* deletions = nullptr) : answer_(answer), deletions_(deletions) {}
  ~Probe() override {
    if (deletions_) ++*deletions_;
  }
  int DispatchEvent(int a, int b, int c) override {
    (void)a, (void)b, (void)c;
    // Counts the offer before answering, so a test can tell a control that was asked and declined
    // from one that was not asked.
    ++offered;
    return answer_;
  }
  int offered = 0;

 private:
  int answer_;
  int* deletions_;
};

// Attaches a control made with new, and the parent takes charge of it. The name comes last because
// under a desktop it has to pass the registry, which knows the control only once it is attached.
// With a null name SetName is not called.
template <class T>
T* AddTo(CZvCtrlBase* parent, T* child, const char16_t* name = nullptr) {
  child->SetParent(parent);
  parent->AddChild(child);
  if (name) child->SetName(name);
  return child;
}

TEST(Panel, ChildrenKeepZOrderAndTheirIndex) {
  CZvPanel panel;
  panel.SetSize(100, 100);
  auto* a = AddTo(&panel, new CZvImageBox(), u"A");
  auto* b = AddTo(&panel, new CZvImageBox(), u"B");
  auto* c = AddTo(&panel, new CZvImageBox(), u"C");
  for (CZvCtrlBase* child : {static_cast<CZvCtrlBase*>(a), static_cast<CZvCtrlBase*>(b), static_cast<CZvCtrlBase*>(c)}) {
    child->SetSize(10, 10);
  }
  EXPECT_EQ(panel.ChildFromPoint(5, 5), c);  // the top-most is asked first
  // A hidden or disabled control does not block the point; the search goes on to the one beneath.
  // At 50, 50 the panel itself is hit but no child is, which gives null.
  c->SetVisible(0);
  EXPECT_EQ(panel.ChildFromPoint(5, 5), b);
  b->SetEnabled(0);
  EXPECT_EQ(panel.ChildFromPoint(5, 5), a);
  EXPECT_EQ(panel.ChildFromPoint(50, 50), nullptr);

  EXPECT_EQ(panel.GetFirstChild(), a);
  EXPECT_EQ(panel.GetNextChild(a), b);
  EXPECT_EQ(panel.GetNextChild(c), nullptr);
  EXPECT_EQ(panel.GetPrevChild(a), nullptr);
  EXPECT_EQ(panel.GetPrevChild(c), b);
  CZvImageBox stranger;
  EXPECT_EQ(panel.GetNextChild(&stranger), nullptr);
  // RemoveChild and RemoveChildByName return 0 when they remove something and 1 when there is
  // nothing to remove, the reverse of many other calls in these tests.
  EXPECT_EQ(panel.RemoveChild(&stranger), 1);

  EXPECT_EQ(panel.RemoveChild(b), 0);
  // The indexes are now 0 and 2, so stepping to the next child must not simply add one to the
  // index. From A the next child is C.
  EXPECT_EQ(c->GetIndex(), 2);  // not renumbered
  EXPECT_EQ(panel.GetNextChild(a), c);
  EXPECT_EQ(panel.RemoveChildByName(u"missing"), 1);
  EXPECT_EQ(panel.RemoveChildByName(u"A"), 0);
  EXPECT_EQ(panel.GetChildren().size(), 1u);
  panel.RemoveAllChildren();
}

TEST(Panel, FindersSearchDirectChildrenOnly) {
  CZvPanel panel;
  auto* named = AddTo(&panel, new CZvPanel(), u"outer");
  auto* unnamed = AddTo(&panel, new CZvButton());
  AddTo(named, new CZvImageBox(), u"inner");
  EXPECT_EQ(panel.FindChildByName(u"outer"), named);
  EXPECT_EQ(panel.FindChildByName(u"Outer"), nullptr);
  EXPECT_EQ(panel.FindChildByName(u"inner"), nullptr);
  // Empty and null both mean "without a name", so they find the first child that was not given
  // one.
  EXPECT_EQ(panel.FindChildByName(u""), unnamed);
  EXPECT_EQ(panel.FindChildByName(nullptr), unnamed);
  EXPECT_EQ(panel.FindChildByNameAndType(u"", CTRL_TYPE_BUTTON), unnamed);
  EXPECT_EQ(panel.FindChildByNameAndType(u"outer", CTRL_TYPE_BUTTON), nullptr);
  // The search by id starts with the child added first, not with the top-most one, so it finds the
  // outer panel although the button matches too.
  EXPECT_EQ(panel.FindChildById(0), named);  // every id is 0
  EXPECT_EQ(panel.FindChildByIdAndType(0, CTRL_TYPE_BUTTON), unnamed);
  panel.RemoveAllChildren();
}

TEST(Panel, EventsGoTopmostFirstWhileEnabledAndVisible) {
  CZvPanel panel;
  auto* bottom = AddTo(&panel, new Probe(1));
  auto* top = AddTo(&panel, new Probe(0));
  EXPECT_EQ(panel.DispatchEvent(1, 2, 3), 1);
  // The lower probe answers 1, which would have ended the round if it had been asked first. The
  // count of 1 here therefore proves that the top one came before it.
  EXPECT_EQ(top->offered, 1);
  EXPECT_EQ(bottom->offered, 1);
  panel.SetEnabled(0);
  EXPECT_EQ(panel.DispatchEvent(1, 2, 3), 0);
  // The count is unchanged, so a disabled panel returns without asking its children.
  EXPECT_EQ(top->offered, 1);
  panel.RemoveAllChildren();
}

TEST(Panel, DeferredDeletionWaitsForTheFlush) {
  int deletions = 0;
  CZvPanel panel;
  auto* child = AddTo(&panel, new Probe(0, &deletions));
  auto* inner = AddTo(&panel, new CZvPanel());
  auto* grandchild = AddTo(inner, new Probe(0, &deletions));
  // Returns 1 for a request that was queued with the parent. The control stays alive, so it can
  // still finish what it was doing when it asked to be deleted.
  EXPECT_EQ(child->DeferDelete(), 1);
  EXPECT_EQ(grandchild->DeferDelete(), 1);
  EXPECT_EQ(deletions, 0);
  // The two probes wait in different queues, one in the panel and one in the inner panel. A single
  // flush at the top reaches both, and the inner panel itself stays.
  panel.FlushPendingDeletes();  // its own queue, then every child's
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(panel.GetChildren().size(), 1u);
  EXPECT_TRUE(inner->GetChildren().empty());

  auto* lone = new Probe(0, &deletions);
  EXPECT_EQ(lone->DeferDelete(), 1);  // no parent: deleted at once
  EXPECT_EQ(deletions, 3);
  panel.RemoveAllChildren();
}

TEST(Panel, DetachHandsTheChildrenOver) {
  CZvPanel panel;
  panel.SetLocation(10, 10, 0);
  auto* child = AddTo(&panel, new CZvPanel());
  auto* grandchild = AddTo(child, new CZvImageBox());
  panel.DetachAllChildren();
  EXPECT_TRUE(panel.GetChildren().empty());
  EXPECT_EQ(child->GetParent(), nullptr);
  // The detaching goes down through the tree, so the grandchild is on its own as well. The test
  // now owns both controls and has to delete each of them.
  EXPECT_EQ(grandchild->GetParent(), nullptr);
  // The rectangle included the panel's offset of 10 while the child was attached, and without a
  // parent it starts at 0.
  EXPECT_EQ(child->GetRect().left, 0);
  delete grandchild;
  delete child;
}

TEST(Desktop, RegistryAllowsANameTwice) {
  CZvDesktop desktop;
  EXPECT_EQ(std::u16string(desktop.GetName()), u"DeskTop");
  EXPECT_EQ(desktop.GetDesktop(0), &desktop);
  auto* dialog = AddTo(&desktop, new CZvDialog());
  std::vector<CZvCtrlBase*> controls;
  for (int i = 0; i < 3; ++i) controls.push_back(AddTo(dialog, new CZvImageBox()));
  EXPECT_EQ(controls[0]->SetName(u"same"), 1);
  EXPECT_EQ(controls[1]->SetName(u"same"), 1);
  // Two controls may share a name and the third is refused. The refusal concerns the registry,
  // where the control is then left without a name.
  EXPECT_EQ(controls[2]->SetName(u"same"), 0);
  EXPECT_EQ(std::u16string(controls[2]->GetName()), u"same");  // the field keeps it
  CZvCtrlListMgr* registry = desktop.GetCtrlListMgr();
  EXPECT_EQ(registry->GetRegisteredName(controls[2]), nullptr);

  // Renaming one of the first two frees the name for the third.
  EXPECT_EQ(controls[0]->SetName(u"other"), 1);
  EXPECT_EQ(controls[2]->SetName(u"same"), 1);

  // The unchecked name is accepted any number of times.
  for (CZvCtrlBase* control : controls) EXPECT_EQ(control->SetName(u"_-_"), 1);

  // The vector still holds three pointers from above. The call replaces them instead of adding to
  // them, which is why the count is 4 and not 7.
  EXPECT_TRUE(desktop.GetAllCtrls(&controls));
  ASSERT_EQ(controls.size(), 4u);  // registration order: the dialog, then its children
  EXPECT_EQ(controls[0], dialog);
  EXPECT_EQ(desktop.SetName(u"root"), 0);
  desktop.RemoveAllChildren();
  EXPECT_EQ(registry->GetCount(), 0u);
  EXPECT_FALSE(desktop.GetAllCtrls(&controls));
  // The vector is emptied even though the call reports false, so no pointers to removed controls
  // stay behind in it.
  EXPECT_TRUE(controls.empty());
}

TEST(Desktop, ThirdUnnamedControlKeepsNoName) {
  CZvDesktop desktop;
  auto* a = AddTo(&desktop, new CZvDialog());
  auto* b = AddTo(&desktop, new CZvDialog());
  auto* c = AddTo(&desktop, new CZvDialog());
  CZvCtrlListMgr* registry = desktop.GetCtrlListMgr();
  EXPECT_EQ(registry->GetCount(), 3u);  // all registered, the third without its empty name
  EXPECT_EQ(c->SetName(u"named"), 1);
  // Calling the registry directly shows its answer without the control's own name field. After the
  // refusal the earlier name stays registered.
  EXPECT_EQ(registry->SetCtrlName(c, u""), 0);  // a and b hold the empty name
  EXPECT_EQ(std::u16string(registry->GetRegisteredName(c)), u"named");
  EXPECT_EQ(a->SetName(u"a"), 1);
  EXPECT_EQ(registry->SetCtrlName(c, nullptr), 1);  // null equals the empty name; only b holds it
  EXPECT_EQ(registry->GetRegisteredName(c), nullptr);
  (void)b;
  CZvImageBox unregistered;
  EXPECT_EQ(desktop.GetCtrlListMgr()->SetCtrlName(&unregistered, u"x"), 0);
  EXPECT_EQ(desktop.GetCtrlListMgr()->RemoveCtrl(&unregistered), 0);
  desktop.RemoveAllChildren();
}

TEST(Desktop, MessageSlotsStayWhenMessagesAreRemoved) {
  CZvDesktop desktop;
  // A message with empty text gets -1 and uses up no slot, so the first real message still
  // receives index 0.
  EXPECT_EQ(desktop.AppendCheckMessage(u"c", u"", 255, 1), -1);
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 0);
  EXPECT_EQ(desktop.AddCheckMessage(u"c", u"first", 255, 1), 0);
  EXPECT_EQ(desktop.AddCheckMessage(u"d", u"second", 0x7F7FE5, 0), 1);
  EXPECT_EQ(desktop.RemoveCheckMessage(0), 1);
  // The result says whether the index lies within the list, not whether a message was there. Index
  // 2 and index -1 lie outside and give 0.
  EXPECT_EQ(desktop.RemoveCheckMessage(0), 1);  // already empty
  EXPECT_EQ(desktop.RemoveCheckMessage(2), 0);
  EXPECT_EQ(desktop.RemoveCheckMessage(-1), 0);
  ASSERT_NE(desktop.GetCheckMessage(1), nullptr);
  EXPECT_EQ(desktop.GetCheckMessage(1)->text, u"second");
  EXPECT_EQ(desktop.GetCheckMessage(1)->level, 0);
  desktop.ClearCheckMessageList();
  // Clearing drops the messages but keeps the slots, so indexes handed out earlier stay within
  // range and read as null. After freeing the list, adding fails with -1.
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 2);
  EXPECT_EQ(desktop.GetCheckMessage(1), nullptr);
  desktop.FreeCheckMessageList();
  EXPECT_EQ(desktop.AddCheckMessage(u"c", u"lost", 255, 1), -1);
}

TEST(Desktop, EventsAndFlushesWaitForTheEventsFlag) {
  int deletions = 0;
  CZvDesktop desktop;
  auto* dialog = AddTo(&desktop, new CZvDialog());
  auto* inDialog = AddTo(dialog, new Probe(1));
  auto* loose = AddTo(&desktop, new Probe(1, &deletions));
  EXPECT_EQ(desktop.DispatchEvent(0, 0, 0), 0);
  EXPECT_EQ(inDialog->offered, 0);
  loose->DeferDelete();
  // The flag is off until it is set, so this flush deletes nothing. The request is not lost and is
  // carried out by the flush after the flag has been turned on.
  desktop.FlushPendingDeletes();
  EXPECT_EQ(deletions, 0);

  desktop.SetEventsEnabled(1);
  desktop.SetVisible(0);  // not consulted by the desktop
  EXPECT_EQ(desktop.DispatchEvent(0, 0, 0), 1);
  // Read before the next flush, which deletes this probe.
  EXPECT_EQ(loose->offered, 0);  // only dialogs are asked
  EXPECT_EQ(inDialog->offered, 1);
  desktop.FlushPendingDeletes();
  EXPECT_EQ(deletions, 1);
  desktop.RemoveAllChildren();
}

TEST(Desktop, DeletingTheDesktopDeletesItsTree) {
  int deletions = 0;
  {
    // The inner scope makes the desktop's destructor run before the check. The tree holds
    // registered names and a reported message at that point, so the destructor has to cope with
    // both while deleting the controls.
    CZvDesktop desktop;
    auto* dialog = AddTo(&desktop, new CZvDialog(), u"d");
    AddTo(dialog, new Probe(0, &deletions), u"p");
    dialog->ReportCheckMessage(u"text", 255, 1);
  }
  EXPECT_EQ(deletions, 1);
}

}  // namespace
