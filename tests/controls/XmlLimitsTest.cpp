// The control XML manager under hostile documents: the deepest accepted document is parsed,
// indexed, built and freed on a small stack; documents over the size, nesting, attribute or
// control limits are refused whole with a skin-check message.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "platform/WinString.h"
#include "storage/XmlDepthGuard.h"
#include "tests/storage/SmallStack.h"

namespace {

using storagetest::RunOnSmallStack;

std::string Named(const std::string& cls, const std::string& name, const std::string& children = "",
                  const std::string& inside = "") {
  std::string xml = "<CONTROL class=\"" + cls + "\"><CTRL_PROPE><MEMBER name=\"Name\"><ATTRIBUTE name=\"name\" value=\"" +
                    name + "\">" + inside + "</ATTRIBUTE></MEMBER></CTRL_PROPE>";
  if (!children.empty()) xml += "<CTRL_CHILD>" + children + "</CTRL_CHILD>";
  return xml + "</CONTROL>";
}

// Dialogs "d1" (outermost) to "d<levels>", each in the one before; the innermost name's
// "ATTRIBUTE" holds extra levels of empty elements. Its nesting: the root, two elements per
// dialog ("CONTROL" and "CTRL_CHILD", none for the innermost), three for the innermost's
// name, and the extra levels.
std::string NestedDialogs(int levels, int extra) {
  std::string inside;
  for (int i = 0; i < extra; ++i) inside = "<x>" + inside + "</x>";
  std::string xml = Named("Dialog", "d" + std::to_string(levels), "", inside);
  for (int i = levels - 1; i >= 1; --i) xml = Named("Dialog", "d" + std::to_string(i), xml);
  return "<SKIN>" + xml + "</SKIN>";
}

int Depth(int levels, int extra) { return 1 + 2 * levels - 1 + 3 + extra; }

TEST(XmlLimits, DeepestAcceptedDocumentIsBuiltOnASmallStack) {
  constexpr int kLevels = (kMaxXmlDepth - 3) / 2;
  const int extra = kMaxXmlDepth - Depth(kLevels, 0);
  const std::string deepest = NestedDialogs(kLevels, extra);
  ASSERT_EQ(Depth(kLevels, extra), kMaxXmlDepth);
  ASSERT_EQ(MeasureXmlText(deepest.c_str()).depth, kMaxXmlDepth);
  int built = 0;
  size_t indexed = 0;
  std::u16string innermost;
  ASSERT_TRUE(RunOnSmallStack([&] {
    CZvCtrlXmlMgr manager;
    manager.LoadDialogXmlDataToBuf(deepest.c_str());
    indexed = manager.GetDialogIndex().size();
    CZvDesktop desktop;
    // Down the chain of first children to the innermost dialog.
    const CZvPanel* panel = manager.CteateDialog(u"d1", &desktop);
    for (; panel != nullptr; ++built) {
      innermost = panel->GetName();
      panel = panel->GetChildren().empty() ? nullptr : dynamic_cast<const CZvPanel*>(panel->GetChildren().front());
    }
    desktop.RemoveAllChildren();
  }));
  EXPECT_EQ(indexed, static_cast<size_t>(kLevels));
  EXPECT_EQ(built, kLevels);
  EXPECT_EQ(innermost, u"d" + Utf8ToUtf16(std::to_string(kLevels)));

  // One level more is refused, although it is well-formed.
  const std::string deeper = NestedDialogs(kLevels, extra + 1);
  TiXmlDocument parsed;
  parsed.Parse(deeper.c_str(), nullptr, TIXML_ENCODING_UTF8);
  EXPECT_FALSE(parsed.Error());
  CZvCtrlXmlMgr manager;
  manager.LoadDialogXmlDataToBuf(deeper.c_str());
  EXPECT_EQ(manager.GetDocumentCount(), 0u);
  EXPECT_FALSE(manager.HasDialog(u"d1"));
}

std::string Buttons(int count) {
  std::string xml;
  for (int i = 0; i < count; ++i) xml += "<CONTROL class=\"Button\"/>";
  return xml;
}

// A button with count attributes, its class among them.
std::string WithAttributes(int count) {
  std::string xml = "<CONTROL class=\"Button\"";
  for (int i = 1; i < count; ++i) xml += " a" + std::to_string(i) + "=\"\"";
  return xml + "/>";
}

TEST(XmlLimits, DocumentsOverALimitAreRefusedWhole) {
  constexpr int kControls = kMaxSkinControls;
  const char16_t* const kTooManyControls = u"控件数超过上限{2048}个";
  struct Case {
    const char* what;
    std::string body;         // inside the root, after the dialog "first"
    const char16_t* message;  // null: the document is kept
  } cases[] = {
      {"most controls", Named("Dialog", "second", Buttons(kControls - 2)), nullptr},
      {"one control more", Named("Dialog", "second", Buttons(kControls - 1)), kTooManyControls},
      {"controls counted through the tree",
       Named("Button", "b", Named("Dialog", "second", Buttons(kControls / 2)) + Buttons(kControls / 2)),
       kTooManyControls},
      {"most attributes", Named("Dialog", "second", WithAttributes(kMaxXmlAttributes)), nullptr},
      {"one attribute more", Named("Dialog", "second", WithAttributes(kMaxXmlAttributes + 1)),
       u"元素属性超过上限{256}个"},
      {"too deep", Named("Dialog", "second") + "<?x>" + NestedDialogs(200, 0), u"元素嵌套超过上限{256}层"},
      {"too large", Named("Dialog", "second") + std::string(kMaxXmlBytes, ' '), u"文档大小超过上限{1048576}字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CZvCtrlXmlMgr manager;
    manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "first") + c.body + "</SKIN>").c_str());
    const bool kept = c.message == nullptr;
    EXPECT_EQ(manager.GetDocumentCount(), kept ? 1u : 0u);
    EXPECT_EQ(manager.HasDialog(u"first"), kept ? 1 : 0);
    EXPECT_EQ(manager.HasDialog(u"second"), kept ? 1 : 0);
    ASSERT_EQ(manager.GetCheckMessages().size(), kept ? 0u : 1u);
    if (kept) continue;
    const SkinCheckMessage& message = *manager.GetCheckMessages().front();
    EXPECT_EQ(message.text, c.message);
    EXPECT_EQ(message.level, kCheckLevelError);
    EXPECT_EQ(message.colour, kCheckErrorColor);
  }
}

// The size and control limits hold for the kept documents together: a second document that
// fits alone is refused when it would bring the skin over either.
TEST(XmlLimits, SizeAndControlsAreLimitedForTheDocumentsTogether) {
  const std::string half = std::string(kMaxXmlBytes / 2, ' ');
  struct Case {
    const char* what;
    std::string first, second;
    const char16_t* message;  // null: both are kept
  } cases[] = {
      {"controls that fit together", Buttons(kMaxSkinControls / 2 - 1), Buttons(kMaxSkinControls / 2 - 1), nullptr},
      {"controls over the limit together", Buttons(kMaxSkinControls / 2), Buttons(kMaxSkinControls / 2 - 1),
       u"控件数超过上限{2048}个"},
      {"bytes that fit together", half.substr(1000), half.substr(1000), nullptr},
      {"bytes over the limit together", half, half, u"文档大小超过上限{1048576}字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CZvCtrlXmlMgr manager;
    manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "first", c.first) + "</SKIN>").c_str());
    manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "second", c.second) + "</SKIN>").c_str());
    EXPECT_EQ(manager.HasDialog(u"first"), 1);
    EXPECT_EQ(manager.HasDialog(u"second"), c.message ? 0 : 1);
    ASSERT_EQ(manager.GetCheckMessages().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(manager.GetCheckMessages().front()->text, c.message);
    }
    // Clearing gives the whole allowance back.
    manager.Clear();
    manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "second", c.second) + "</SKIN>").c_str());
    EXPECT_EQ(manager.HasDialog(u"second"), 1);
  }
}

// A refused document leaves those before it; a document that merely does not parse gives no
// message; Clear and Reset drop the messages.
TEST(XmlLimits, RefusalsLeaveTheOtherDocuments) {
  CZvCtrlXmlMgr manager;
  manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "kept") + "</SKIN>").c_str());
  manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "refused", Buttons(kMaxSkinControls)) + "</SKIN>").c_str());
  manager.LoadDialogXmlDataToBuf("<SKIN><CONTROL class=\"Dialog\">");
  EXPECT_EQ(manager.GetDocumentCount(), 1u);
  EXPECT_EQ(manager.HasDialog(u"kept"), 1);
  EXPECT_EQ(manager.HasDialog(u"refused"), 0);
  EXPECT_EQ(manager.GetCheckMessages().size(), 1u);
  manager.Clear();
  EXPECT_TRUE(manager.GetCheckMessages().empty());
  manager.LoadDialogXmlDataToBuf(("<SKIN>" + Named("Dialog", "refused", Buttons(kMaxSkinControls)) + "</SKIN>").c_str());
  EXPECT_EQ(manager.GetCheckMessages().size(), 1u);
  manager.Reset(nullptr);
  EXPECT_TRUE(manager.GetCheckMessages().empty());
}

}  // namespace
