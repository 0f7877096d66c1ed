// The class table, the control factory and the property readers, applied through the builder
// as a skin's dialog document gives them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "controls/ZvButton.h"
#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvCtrlXmlTemplate.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialogEx.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvPicFrame.h"
#include "controls/ZvSkinCand.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinStatus.h"
#include "controls/ZvSkinUniteDlg.h"
#include "controls/ZvSuEnMap.h"
#include "controls/ZvXmlLookup.h"
#include "platform/WinString.h"

namespace {

// Builds one control of class from a "CTRL_PROPE" body under a desktop.
class Built {
 public:
  // Wraps the members in a single CTRL_PROPE section and lets the XML manager create the control
  // with the desktop as its parent. The properties have therefore been applied by the time the
  // constructor returns.
  Built(const std::string& cls, const std::string& members) {
    document_.Parse(("<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + members + "</CTRL_PROPE></CONTROL>").c_str());
    control = manager_.CteateCtrl(document_.RootElement(), &desktop_, 0);
  }
  // The body runs before the members are destroyed, so the control is removed while the desktop,
  // the manager and the document still exist.
  ~Built() { desktop_.RemoveAllChildren(); }
  // Stays null if the manager makes no control, so tests check it before use. It goes away with
  // this object and must not be deleted by a test.
  CZvCtrlBase* control = nullptr;

 private:
  TiXmlDocument document_;
  CZvCtrlXmlMgr manager_;
  CZvDesktop desktop_;
};

// Joins plain text without escaping, so names and values must not contain quotes, ampersands or
// angle brackets.
std::string Member(const std::string& name, const std::string& attributes) {
  return "<MEMBER name=\"" + name + "\">" + attributes + "</MEMBER>";
}
std::string Attr(const std::string& name, const std::string& value) {
  return "<ATTRIBUTE name=\"" + name + "\" value=\"" + value + "\"/>";
}
// An attribute without a value is a case of its own, different from one with an empty value and
// from one that is absent. Visible and Colorize, for instance, read as 1 when it is given.
std::string AttrNoValue(const std::string& name) { return "<ATTRIBUTE name=\"" + name + "\"/>"; }

template <class T>
bool IsA(const CZvCtrlBase* control) {
  // The cast also accepts classes derived from T. An exact check therefore needs a second test
  // that rules out the derived class, as the Dialog row does with CZvDialogEx.
  return dynamic_cast<const T*>(control) != nullptr;
}

TEST(Mapping, ClassTableIsExact) {
  struct Case {
    const char16_t* cls;
    int type;
    bool (*isClass)(const CZvCtrlBase*);  // the class the factory makes
  } cases[] = {{u"Dialog", 5, [](const CZvCtrlBase* c) { return IsA<CZvDialog>(c) && !IsA<CZvDialogEx>(c); }},
               {u"ImageBox", 3, IsA<CZvImageBox>},
               {u"Button", 2, IsA<CZvButton>},
               {u"PicFrame", 4, IsA<CZvPicFrame>},
               {u"CompDialog", 8, IsA<CZvSkinComp>},
               {u"CandDialog", 9, IsA<CZvSkinCand>},
               {u"DivideDialog", 11, IsA<CZvSkinDivideDlg>},
               {u"UniteDialog", 10, IsA<CZvSkinUniteDlg>},
               {u"StatusDialog", 12, IsA<CZvSkinStatus>},
               {u"button", -1, nullptr},
               {u"", -1, nullptr},
               {nullptr, -1, nullptr},
               {u"Panel", -1, nullptr}};
  // Type number and factory are checked from the same row, so the two mappings cannot drift apart.
  // The lower-case "button" row shows that class names are case-sensitive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls ? Utf16ToUtf8(c.cls) : "null");
    EXPECT_EQ(CZvMappingTable::CtrlClassMappedToCtrlType(c.cls), c.type);
    // The control made here has no parent, so the test owns it and the pointer frees it at the end
    // of the round.
    std::unique_ptr<CZvCtrlBase> control(CZvMappingTable::CreateCtrlByClassName(c.cls));
    // Unknown, empty and null names must give no control. The loop moves on here because those
    // rows have no class check to call.
    if (c.type < 0) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCtrlType(), c.type);
    EXPECT_TRUE(c.isClass(control.get()));
  }
}

TEST(Mapping, CommonPropertiesAndTheirDefaults) {
  // The members mix good values with odd ones: an attribute that is not listed, a repeated Size, a
  // lower-case "size", numbers out of range and attributes without a value. The checks below show
  // what each comes to.
  Built b("Button", Member("Class", Attr("c", "MyClass")) + Member("Name", Attr("name", "btn")) +
                        Member("Location", Attr("x", "5") + AttrNoValue("unlisted")) +
                        Member("Size", Attr("w", "10")) + Member("Size", Attr("w", "20") + Attr("h", "7")) +
                        Member("Visible", AttrNoValue("visible")) + Member("Tips", Attr("tips", "说明")) +
                        Member("Stretch", Attr("mode", "2") + Attr("left", "-3") + Attr("top", " 4x")) +
                        Member("Colorize", AttrNoValue("c")) + Member("VisibleGroup", Attr("g", "-2")) +
                        Member("TextOutMargin", Attr("left", "9")) + Member("size", Attr("w", "99")));
  CZvCtrlBase* c = b.control;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::u16string(c->GetCtrlClassName()), u"MyClass");
  EXPECT_EQ(std::u16string(c->GetName()), u"btn");
  EXPECT_EQ(c->GetX(), 5);
  EXPECT_EQ(c->GetY(), 0);
  EXPECT_EQ(c->GetAlign(), 0);
  EXPECT_EQ(c->GetWidth(), 10);  // values come from the first member of a name
  // The second Size gives a height of 7, but the search stops at the first one. That has no h, so
  // the height is 0 and is not filled in from the later member.
  EXPECT_EQ(c->GetHeight(), 0);
  EXPECT_EQ(c->IsVisible(), 1);
  EXPECT_EQ(std::u16string(c->GetTips()), u"说明");
  // The mode of 2 and the left of -3 both end up as 0, while the top of " 4x" gives 4: the leading
  // blank is skipped and reading stops at the first character that is not a digit.
  EXPECT_EQ(c->GetStretch().mode, 0);
  EXPECT_EQ(c->GetStretch().left, 0);
  EXPECT_EQ(c->GetStretch().top, 4);
  EXPECT_EQ(c->GetColorize(), 1);
  // A negative group is stored as 0.
  EXPECT_EQ(c->GetVisibleGroup(), 0);
  int l = 0, t = 0, r = 0, bt = 0;
  c->GetTextOutMargin(&l, &t, &r, &bt);
  EXPECT_EQ(l, 9);
  EXPECT_EQ(t, 0);
}

TEST(Mapping, SingleValuedPropertiesTakeTheLastAttribute) {
  // The attribute names a, b, g and c are arbitrary, because these properties look at the value
  // alone. With a as 1 and b as 0, the later one leaves the control hidden.
  Built b("ImageBox", Member("Visible", Attr("a", "1") + Attr("b", "0")) +
                          Member("VisibleGroup", Attr("g", "3")) + Member("Colorize", Attr("c", "7")) +
                          Member("Size", ""));
  ASSERT_NE(b.control, nullptr);
  EXPECT_EQ(b.control->IsVisible(), 0);
  EXPECT_EQ(b.control->GetVisibleGroup(), 3);
  EXPECT_EQ(b.control->GetColorize(), 7);
  EXPECT_EQ(b.control->GetWidth(), 0);
}

TEST(Mapping, StateImagesAndEventScripts) {
  Built b("Button", Member("ZV_BTN_BKGROUND", Attr("ZVCS_UNDIFINE", "strip.png") + Attr("ZVCS_BOGUS", "x.png")) +
                        Member("ZV_IMAGEBOX_BKGROUND", Attr("ZVCS_NORMAL", "box.png")) +
                        Member("EventScript", Attr("KEV_BN_CLICKED", "openurl::7") + Attr("KEV_NOPE", "openurl::8") +
                                                  Attr("KEV_INIT", "")));
  ASSERT_NE(b.control, nullptr);
  OwnedText name;
  ASSERT_TRUE(b.control->GetStateImageName(&name, 0, ZVCS_UNDIFINE, 0));
  EXPECT_EQ(std::u16string(name.get()), u"strip.png");
  // Two things are shown here: the image box's background member has no effect on a button, and
  // asking for the normal state does not fall back to the image stored for ZVCS_UNDIFINE.
  EXPECT_FALSE(b.control->GetStateImageName(&name, 0, ZVCS_NORMAL, 0));
  ASSERT_NE(b.control->GetEventScript(KEV_BN_CLICKED), nullptr);
  EXPECT_EQ(std::u16string(b.control->GetEventScript(KEV_BN_CLICKED)), u"openurl::7");
  // A script with empty text is not stored, so the event reads as having none.
  EXPECT_EQ(b.control->GetEventScript(KEV_INIT), nullptr);
}

TEST(Mapping, ExtendedPropertiesReachWindowsOnly) {
  const std::string members =
      Member("Cursor", Attr("color", "0xb66d32")) + Member("PageBtnRefer", AttrNoValue("refer")) +
      Member("FixPageButtonPositon", Attr("fix", "0")) + Member("FixHelpButtonPositon", Attr("fix", "5")) +
      Member("CompOffset", Attr("y", "-4")) + Member("DividerLine", Attr("left", "1") + Attr("bottom", "4"));
  // A button has no use for these window properties. Building it has to succeed all the same, with
  // the members passed over.
  Built button("Button", members + Member("CandFont", Attr("chfont_size", "30")));
  EXPECT_NE(button.control, nullptr);

  CZvDialogEx window;
  TiXmlDocument document;
  document.Parse(("<CONTROL class=\"UniteDialog\"><CTRL_PROPE>" + members + "</CTRL_PROPE></CONTROL>").c_str());
  // The readers work on the wrapper element that holds a copy of the control, not on the
  // document's own root, so it has to be built first and kept until the reading is done.
  std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(document.RootElement());
  CZvCtrlXmlTemplate xmlTemplate;
  xmlTemplate.ReadXmlInfoToCtrl(&window, wrapper.get());
  COLORREF colour = 0;
  int weight = 0;
  window.GetCursor(&colour, &weight);
  EXPECT_EQ(colour, 0xb66d32u);
  // Cursor gives a colour and no weight, and the missing weight becomes 1, not 0.
  EXPECT_EQ(weight, 1);
  // Starts at 5 so that a getter that wrote nothing would fail the check. The 9s further down
  // serve the same purpose.
  int refer = 5;
  window.GetPageBtnRefer(&refer);
  EXPECT_EQ(refer, 0);
  EXPECT_EQ(window.GetFixPageButtonPositon(), 0);
  // The document says 5, and a value other than 0 is stored as 1.
  EXPECT_EQ(window.GetFixHelpButtonPositon(), 1);
  int x = 9, y = 9;
  window.GetCompOffset(&x, &y);
  EXPECT_EQ(x, 0);
  // Unlike the margins of Stretch, this offset may be negative and keeps its sign.
  EXPECT_EQ(y, -4);
  int l = 0, t = 9, r = 9, bt = 0;
  window.GetDividerLine(&l, &t, &r, &bt);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(bt, 4);
}

TEST(Mapping, ColourValuesAreHexadecimalColorrefs) {
  struct Case {
    const char* text;
    // As a COLORREF, 0xb66d32 has red 0x32, green 0x6d and blue 0xb6. The prefix may be missing or
    // have a capital X, and "12g" is read up to the g.
    COLORREF colour;
  } cases[] = {{"0xb66d32", 0xb66d32}, {"b66d32", 0xb66d32}, {"0Xb66d32", 0xb66d32},
               {"  0xb66d32", 0xb66d32}, {"zz", 0}, {"12g", 0x12}};
  for (const Case& c : cases) {
    TiXmlDocument document;
    document.Parse((std::string("<CONTROL class=\"Dialog\"><CTRL_PROPE><MEMBER name=\"Cursor\">"
                                "<ATTRIBUTE name=\"color\" value=\"") +
                    c.text + "\"/></MEMBER></CTRL_PROPE></CONTROL>")
                       .c_str());
    std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(document.RootElement());
    // The default of 77 differs from the expected results, so falling back to it would show. Text
    // without a hexadecimal digit gives 0, because the default is not used for an attribute that
    // has a value.
    EXPECT_EQ(PropeSource{wrapper.get()}.Color(u"Cursor", u"color", 77), c.colour) << c.text;
  }
}

TEST(Mapping, LookupsWalkSectionMemberAttribute) {
  TiXmlDocument document;
  // The elements OTHER and X stand in the way to show that they are stepped over. Late sits in a
  // second CTRL_PROPE section, which is not searched, so it counts as not found.
  document.Parse(
      "<CONTROL class=\"Dialog\"><OTHER/><CTRL_PROPE><MEMBER name=\"Empty\"/><X/>"
      "<MEMBER name=\"Size\"><ATTRIBUTE name=\"w\" value=\"12\"/><ATTRIBUTE name=\"h\"/></MEMBER></CTRL_PROPE>"
      "<CTRL_PROPE><MEMBER name=\"Late\"><ATTRIBUTE name=\"a\" value=\"1\"/></MEMBER></CTRL_PROPE></CONTROL>");
  std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(document.RootElement());
  EXPECT_EQ(CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(nullptr), nullptr);
  // The index returns pointers to elements inside the wrapper, so the wrapper must live as long as
  // the index is used.
  const CZvPropeIndex index(wrapper.get());
  struct Case {
    const char16_t* member;
    const char16_t* attribute;
    bool found;
    int value;  // GetAttributeIntValue
  } cases[] = {{u"Size", u"w", true, 12}, {u"Size", u"h", true, 0},   {u"Size", u"d", false, -1},
               {u"Empty", u"w", false, -1}, {u"Late", u"a", false, -1}, {u"size", u"w", false, -1},
               {u"Size", nullptr, false, -1}, {u"Size", u"", false, -1}};
  // The linear search and the index must return the very same element, or null together, so either
  // can stand in for the other.
  for (const Case& c : cases) {
    const TiXmlElement* linear = FindAttributeElement(wrapper.get(), "CTRL_PROPE", c.member, c.attribute);
    EXPECT_EQ(linear != nullptr, c.found);
    EXPECT_EQ(index.Find(c.member, c.attribute), linear);
    // Starts at 99 to show that a failed lookup still writes -1. An attribute that is found but
    // has no value writes 0, which keeps the two cases apart.
    int value = 99;
    EXPECT_EQ(GetAttributeIntValue(wrapper.get(), "CTRL_PROPE", c.member, c.attribute, &value) != 0, c.found);
    EXPECT_EQ(value, c.value);
  }
  OwnedText text;
  // A null element counts as success here and leaves the text null.
  EXPECT_EQ(GetValueText(nullptr, &text), 1);
  EXPECT_EQ(text, nullptr);
}

// The wrapper copies the control with everything but its child controls, so that reading the
// properties of each control of a tree copies no subtree.
TEST(Mapping, WrapperCopiesTheControlWithoutItsChildren) {
  TiXmlDocument document;
  // One child section stands between other elements and one at the end, so dropping them is tested
  // in both positions.
  document.Parse(
      "<CONTROL class=\"Dialog\" extra=\"1\"><CTRL_PROPE><MEMBER name=\"Size\"/></CTRL_PROPE>"
      "<CTRL_CHILD><CONTROL class=\"Button\"/></CTRL_CHILD><OTHER/><CTRL_PROPE/><CTRL_CHILD/></CONTROL>");
  std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(document.RootElement());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_STREQ(wrapper->Value(), "CTRL_TEMPLATE");
  const TiXmlElement* copy = wrapper->FirstChildElement();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->NextSiblingElement(), nullptr);
  EXPECT_STREQ(copy->Value(), "CONTROL");
  EXPECT_STREQ(copy->Attribute("class"), "Dialog");
  EXPECT_STREQ(copy->Attribute("extra"), "1");
  std::string children;
  for (const TiXmlElement* e = copy->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    // The plus sign marks elements that have children themselves. It shows that the first property
    // section was copied with its members, and the joined string also checks the order.
    children += std::string(e->Value()) + (e->FirstChildElement() ? "+" : "") + " ";
  }
  EXPECT_EQ(children, "CTRL_PROPE+ OTHER CTRL_PROPE ");
  EXPECT_NE(document.RootElement()->FirstChildElement("CTRL_CHILD"), nullptr);  // the original is untouched
}

TEST(Mapping, DispatcherRefusesOtherSections) {
  CZvButton button;
  CZvCtrlXmlTemplate xmlTemplate;
  TiXmlDocument document;
  document.Parse("<CONTROL class=\"Button\"><CTRL_PROPE><MEMBER name=\"Size\"><ATTRIBUTE name=\"w\" value=\"3\"/>"
                 "</MEMBER></CTRL_PROPE></CONTROL>");
  std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(document.RootElement());
  EXPECT_EQ(CZvMappingTable::SetCtrlPrope(u"w", &xmlTemplate, &button, wrapper.get(), u"CTRL_OTHER", u"Size"), 0);
  EXPECT_EQ(CZvMappingTable::SetCtrlPrope(u"w", nullptr, &button, wrapper.get(), u"CTRL_PROPE", u"Size"), 0);
  // Checked before the valid call, so that a refused call that still changed the width would be
  // noticed. The third call differs from the first in the section name alone.
  EXPECT_EQ(button.GetWidth(), 0);
  EXPECT_EQ(CZvMappingTable::SetCtrlPrope(u"w", &xmlTemplate, &button, wrapper.get(), u"CTRL_PROPE", u"Size"), 1);
  EXPECT_EQ(button.GetWidth(), 3);
}

}  // namespace
