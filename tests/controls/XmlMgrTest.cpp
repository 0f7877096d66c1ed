// The control XML manager: documents kept and their dialogs indexed in pre-order, dialogs built
// under a parent in document order with their properties, and hostile documents refused.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "controls/ZvButton.h"
#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvDialogEx.h"
#include "controls/ZvSkinCand.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinStatus.h"
#include "controls/ZvSkinUniteDlg.h"
#include "platform/WinString.h"

namespace {

// A "CONTROL" of class with a "Name" property and the given children.
std::string Ctrl(const std::string& cls, const std::string& name, const std::string& children = "",
                 const std::string& extra = "") {
  // The CTRL_PROPE section is written even when it ends up empty, and extra goes inside it after
  // the name, so extra must be whole MEMBER elements.
  std::string xml = "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>";
  // An empty name leaves out the whole MEMBER, so the control has no name property at all rather
  // than an empty one.
  if (!name.empty()) xml += "<MEMBER name=\"Name\"><ATTRIBUTE name=\"name\" value=\"" + name + "\"/></MEMBER>";
  xml += extra + "</CTRL_PROPE>";
  if (!children.empty()) xml += "<CTRL_CHILD>" + children + "</CTRL_CHILD>";
  return xml + "</CONTROL>";
}

// The single root lets body hold several controls side by side, as siblings of one document.
std::string Doc(const std::string& body) { return "<?xml version=\"1.0\"?><ROOT>" + body + "</ROOT>"; }

TEST(XmlMgr, DialogsAreIndexedInPreOrder) {
  CZvCtrlXmlMgr manager;
  // The walk goes through the button to reach "in button" before it moves on to "nested". The rest
  // must stay out of the index: a class that is no dialog, a class or a tag in lower case, a
  // dialog without a name, and a dialog below a control whose class is empty.
  manager.LoadDialogXmlDataToBuf(
      Doc(Ctrl("Dialog", "outer", Ctrl("Button", "b", Ctrl("Dialog", "in button")) + Ctrl("Dialog", "nested")) +
          Ctrl("Dialog", "second") + Ctrl("ImageBox", "not a dialog") + Ctrl("dialog", "lower case") +
          "<control class=\"Dialog\"><CTRL_PROPE><MEMBER name=\"Name\"><ATTRIBUTE name=\"name\" value=\"tag\"/>"
          "</MEMBER></CTRL_PROPE></control>" + Ctrl("Dialog", "") + Ctrl("", "no class", Ctrl("Dialog", "hidden")))
          .c_str());
  std::vector<std::u16string> names;
  for (const auto& entry : manager.GetDialogIndex()) names.push_back(entry->name.get());
  // Whole vectors are compared, so a change of order fails as much as a missing or extra name.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"outer", u"in button", u"nested", u"second"}));
  EXPECT_EQ(manager.HasDialog(u"nested"), 1);
  EXPECT_EQ(manager.HasDialog(u"Nested"), 0);
  // The document does hold a dialog without a name, yet an empty name must not find it.
  EXPECT_EQ(manager.HasDialog(u""), 0);
  EXPECT_EQ(manager.HasDialog(nullptr), 0);
  EXPECT_EQ(manager.FindDialogElement(nullptr), nullptr);
  ASSERT_NE(manager.FindDialogElement(u"second"), nullptr);
  EXPECT_EQ(manager.GetDocumentCount(), 1u);
}

TEST(XmlMgr, FirstDocumentWinsAndResetForgetsAll) {
  CZvCtrlXmlMgr manager;
  const std::string first = Doc(Ctrl("Dialog", "same", Ctrl("Button", "from first")));
  manager.LoadDialogXmlDataToBuf(first.c_str());
  manager.LoadDialogXmlDataToBuf(Doc(Ctrl("Dialog", "same", Ctrl("Button", "from second"))).c_str());
  manager.LoadDialogXmlDataToBuf(first.c_str());
  // Three loads of one dialog each give three entries: neither an equal name nor an identical text
  // is merged. Lookups by name therefore have to settle on the earliest entry.
  EXPECT_EQ(manager.GetDialogIndex().size(), 3u);
  CZvDesktop desktop;
  CZvDialog* dialog = manager.CteateDialog(u"same", &desktop);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->FindChildByName(u"from first"), nullptr);
  EXPECT_EQ(dialog->FindChildByName(u"from second"), nullptr);
  EXPECT_EQ(manager.CteateDialog(u"missing", &desktop), nullptr);

  // The built dialog is still under the desktop here, and it is read again after the documents are
  // gone.
  manager.Clear();
  EXPECT_EQ(manager.HasDialog(u"same"), 0);
  EXPECT_EQ(manager.GetDocumentCount(), 0u);
  // The tree holds no pointers into the documents.
  EXPECT_EQ(std::u16string(dialog->GetName()), u"same");
  // Loaded again so that Reset has a document to drop; after Clear alone the count would be 0
  // anyway.
  manager.LoadDialogXmlDataToBuf(first.c_str());
  EXPECT_EQ(manager.Reset(nullptr), 1);
  EXPECT_EQ(manager.GetDocumentCount(), 0u);
  desktop.RemoveAllChildren();
}

TEST(XmlMgr, DocumentsThatDoNotParseAreDropped) {
  CZvCtrlXmlMgr manager;
  const std::string cases[] = {
      "<ROOT><CONTROL class=\"Dialog\">",  // not closed
      "",
      "just text",
  };
  // One manager takes all the cases, so the single count below fails if any of them is kept.
  for (const std::string& text : cases) manager.LoadDialogXmlDataToBuf(text.c_str());
  manager.LoadDialogXmlDataToBuf(nullptr);
  EXPECT_EQ(manager.GetDocumentCount(), 0u);
  // A document with a root and nothing in it is kept, indexing nothing.
  manager.LoadDialogXmlDataToBuf("<ROOT/>");
  // The three bytes in front are the UTF-8 byte order mark, which must not stop the document from
  // parsing. The last hex escape ends at "<" because that is not a hex digit; a letter from a to f
  // there would be read into it.
  manager.LoadDialogXmlDataToBuf("\xEF\xBB\xBF<ROOT>text only</ROOT>");
  EXPECT_EQ(manager.GetDocumentCount(), 2u);
  EXPECT_TRUE(manager.GetDialogIndex().empty());
}

TEST(XmlMgr, BuildLinksBeforePropertiesAndSkipsUnknownSubtrees) {
  CZvCtrlXmlMgr manager;
  const std::string size = "<MEMBER name=\"Size\"><ATTRIBUTE name=\"w\" value=\"10\"/></MEMBER>";
  manager.LoadDialogXmlDataToBuf(
      Doc(Ctrl("Dialog", "top",
               Ctrl("Button", "b1", "", size) + Ctrl("Gadget", "unknown", Ctrl("Button", "lost")) +
                   Ctrl("ImageBox", "box", Ctrl("Dialog", "inner", Ctrl("Button", "deep")))))
          .c_str());
  CZvDesktop desktop;
  CZvDialog* top = manager.CteateDialog(u"top", &desktop);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetParent(), &desktop);
  // The two are "b1" and "box". The unknown "Gadget" between them is left out with its subtree,
  // but the sibling after it is still built.
  ASSERT_EQ(top->GetChildren().size(), 2u);
  CZvCtrlBase* button = top->FindChildByName(u"b1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetWidth(), 10);
  EXPECT_EQ(top->FindChildByName(u"lost"), nullptr);
  // Every control was registered with its name.
  std::vector<CZvCtrlBase*> all;
  desktop.GetAllCtrls(&all);
  // The five are "top", "b1", "box", "inner" and "deep"; the desktop itself is not among them.
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(std::u16string(desktop.GetCtrlListMgr()->GetRegisteredName(button)), u"b1");

  // A nested dialog can be built on its own: only its subtree.
  CZvDialog* inner = manager.CteateDialog(u"inner", &desktop);
  ASSERT_NE(inner, nullptr);
  // The one child is "deep", even though the first build already put an "inner" with the same
  // child under "box".
  EXPECT_EQ(inner->GetChildren().size(), 1u);
  desktop.RemoveAllChildren();
}

TEST(XmlMgr, LastUnknownSiblingMakesTheResultNone) {
  CZvCtrlXmlMgr manager;
  manager.LoadDialogXmlDataToBuf(Doc(Ctrl("Button", "a") + Ctrl("Gadget", "b")).c_str());
  manager.LoadDialogXmlDataToBuf(Doc(Ctrl("Gadget", "b") + Ctrl("Button", "a")).c_str());
  CZvDesktop desktop;
  // The root's first child, with its siblings.
  TiXmlDocument first;
  // The document has to outlive the build, since the elements passed to CteateCtrl belong to it.
  first.Parse(Doc(Ctrl("Button", "a") + Ctrl("Gadget", "b")).c_str());
  // With 1 as the last argument the following siblings are handled too, and the result is that of
  // the last one. "Gadget" comes last here, so the result is null although a button was built:
  // null does not mean that nothing was added.
  EXPECT_EQ(manager.CteateCtrl(first.RootElement()->FirstChildElement(), &desktop, 1), nullptr);
  EXPECT_EQ(desktop.GetChildren().size(), 1u);  // the button stays
  TiXmlDocument second;
  second.Parse(Doc(Ctrl("Gadget", "b") + Ctrl("Button", "a")).c_str());
  // In the opposite order the unknown element comes first; it does not end the run, and the button
  // after it becomes the result.
  CZvCtrlBase* created = manager.CteateCtrl(second.RootElement()->FirstChildElement(), &desktop, 1);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetCtrlType(), CTRL_TYPE_BUTTON);
  // Without siblings only the first element is handled.
  EXPECT_EQ(manager.CteateCtrl(second.RootElement()->FirstChildElement(), &desktop, 0), nullptr);
  // One button came from each of the two sibling runs; the call for "Gadget" alone added nothing.
  EXPECT_EQ(desktop.GetChildren().size(), 2u);
  desktop.RemoveAllChildren();
}

// Every dialog class is indexed by its name and builds its own window class.
TEST(XmlMgr, EveryDialogClassIsIndexedAndBuildsItsWindow) {
  struct Case {
    const char* cls;
    const char16_t* name;
    int type;
    // For "Dialog" the check is negative: CteateDialog already returns a CZvDialog, so what is
    // left to show is that it is not a CZvDialogEx. The lambdas capture nothing, which is what
    // lets them convert to this plain function pointer.
    bool (*isClass)(CZvCtrlBase*);
  } cases[] = {
      {"Dialog", u"plain", 5, [](CZvCtrlBase* c) { return dynamic_cast<CZvDialogEx*>(c) == nullptr; }},
      {"CompDialog", u"comp", 8, [](CZvCtrlBase* c) { return dynamic_cast<CZvSkinComp*>(c) != nullptr; }},
      {"CandDialog", u"cand", 9, [](CZvCtrlBase* c) { return dynamic_cast<CZvSkinCand*>(c) != nullptr; }},
      {"UniteDialog", u"unite", 10, [](CZvCtrlBase* c) { return dynamic_cast<CZvSkinUniteDlg*>(c) != nullptr; }},
      {"DivideDialog", u"divide", 11, [](CZvCtrlBase* c) { return dynamic_cast<CZvSkinDivideDlg*>(c) != nullptr; }},
      {"StatusDialog", u"status", 12, [](CZvCtrlBase* c) { return dynamic_cast<CZvSkinStatus*>(c) != nullptr; }},
  };
  std::string body;
  // Documents are UTF-8 while lookups take UTF-16, so the one name in each row is converted for
  // the text.
  for (const Case& c : cases) body += Ctrl(c.cls, Utf16ToUtf8(c.name));
  CZvCtrlXmlMgr manager;
  manager.LoadDialogXmlDataToBuf(Doc(body).c_str());
  ASSERT_EQ(manager.GetDialogIndex().size(), std::size(cases));
  CZvDesktop desktop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    EXPECT_EQ(manager.HasDialog(c.name), 1);
    CZvDialog* dialog = manager.CteateDialog(c.name, &desktop);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCtrlType(), c.type);
    EXPECT_TRUE(c.isClass(dialog));
    EXPECT_EQ(std::u16string(dialog->GetName()), c.name);
  }
  desktop.RemoveAllChildren();
}

}  // namespace

namespace {

// Registering, naming and reading properties stay linear in the size of the document: a
// quadratic step would take minutes here. The document is built in memory (the parser is not
// what is measured).
TEST(XmlMgr, LargeDocumentsBuildInLinearTime) {
  constexpr int kControls = 40000;
  constexpr int kMembers = 40000;
  // InsertEndChild stores a copy of the node it is given, so the local element may go out of scope
  // afterwards.
  const auto attribute = [](TiXmlElement* member, const char* name, const std::string& value) {
    TiXmlElement a("ATTRIBUTE");
    a.SetAttribute("name", name);
    a.SetAttribute("value", value.c_str());
    member->InsertEndChild(a);
  };
  TiXmlElement dialog("CONTROL");
  dialog.SetAttribute("class", "Dialog");
  TiXmlElement section("CTRL_PROPE");
  for (int i = 0; i < kMembers; ++i) {
    TiXmlElement member("MEMBER");
    // Every member has the same name and values run from "0" up, so the tip that is read back
    // tells which duplicate won.
    member.SetAttribute("name", "Tips");
    attribute(&member, "t", std::to_string(i));
    section.InsertEndChild(member);
  }
  // The section must be complete before this line, as later changes to it would not reach the copy
  // in the dialog.
  dialog.InsertEndChild(section);
  // The returned pointer is to the copy inside the dialog, so the buttons can be added there in
  // place.
  TiXmlElement* children = dialog.InsertEndChild(TiXmlElement("CTRL_CHILD"))->ToElement();
  for (int i = 0; i < kControls; ++i) {
    TiXmlElement button("CONTROL");
    button.SetAttribute("class", "Button");
    TiXmlElement* prope = button.InsertEndChild(TiXmlElement("CTRL_PROPE"))->ToElement();
    TiXmlElement* name = prope->InsertEndChild(TiXmlElement("MEMBER"))->ToElement();
    name->SetAttribute("name", "Name");
    // Odd controls share one name and even ones get their own ("b0", "b2"), so 20000 duplicates
    // and 20000 distinct names are registered.
    attribute(name, "name", i % 2 ? "same" : "b" + std::to_string(i));
    children->InsertEndChild(button);
  }
  CZvCtrlXmlMgr manager;
  CZvDesktop desktop;
  const auto start = std::chrono::steady_clock::now();
  // The element is passed straight to CteateCtrl. Loading it as a document would be refused, as
  // its 40001 controls are far over the limit of 2048.
  CZvCtrlBase* built = manager.CteateCtrl(&dialog, &desktop, 0);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(built, nullptr);
  auto* panel = dynamic_cast<CZvPanel*>(built);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetChildren().size(), static_cast<size_t>(kControls));
  EXPECT_EQ(std::u16string(built->GetTips()), u"0");  // the first member of the name
  // Comparing each new control with all earlier ones would already take about 800 million steps
  // (40000 * 40000 / 2).
  EXPECT_LT(seconds, 60.0);
  desktop.RemoveAllChildren();
}

}  // namespace
