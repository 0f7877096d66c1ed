/*
 * Checks how the XML description of the default skin turns into margins, fonts, colours and
 * fillets. Some tests take the whole path: a module holding an XML resource goes to a
 * CDefaultSkinXml, and CDefaultXmlData::LoadDefaultSkin copies the values out of it. Others hand
 * text straight to ParseXmlText after ResetParsedData and look at GetParsedData. A reader keeps
 * its first parse, so cases that must not influence each other use separate readers. The expected
 * numbers also record the rules for missing, empty, negative and oversized input.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "defaultskin/DefaultSkinXml.h"
#include "defaultskin/DefaultXmlData.h"
#include "platform/Module.h"
#include "platform/WinString.h"

namespace {

// The colour is the number as the XML writes it: value="0xb66d32" is expected as 0xb66d32, with no
// swap of channels.
struct ColorCase {
  COLORREF color;
  BYTE alpha;
};

// The size check comes first and leaves this helper when it fails, so the loop can't index past a
// list that is too short. The calling test still goes on with its next check.
void ExpectColors(const ColorList& list, const std::vector<ColorCase>& expected, const char* what) {
  ASSERT_EQ(list.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i]->color, expected[i].color) << what << " " << i;
    EXPECT_EQ(list[i]->alpha, expected[i].alpha) << what << " " << i;
    // Parsing and copying yield plain colour values; no pen may be attached to an item yet.
    EXPECT_EQ(list[i]->pen, nullptr) << what << " " << i;
  }
}

struct FontCase {
  const char16_t* chineseFace;
  const char16_t* latinFace;
  int chineseSize, latinSize, chineseBold, latinBold;
  COLORREF color1, color2;
};

// Faces are compared by their characters, since the font's strings and the expected literals lie
// at different addresses.
void ExpectFont(const ZV_DLG_FONT_T& font, const FontCase& expected, const char* what) {
  EXPECT_TRUE(WcsEqual(font.chineseFace.get(), expected.chineseFace)) << what;
  EXPECT_TRUE(WcsEqual(font.latinFace.get(), expected.latinFace)) << what;
  EXPECT_EQ(font.chineseSize, expected.chineseSize) << what;
  EXPECT_EQ(font.latinSize, expected.latinSize) << what;
  EXPECT_EQ(font.chineseBold, expected.chineseBold) << what;
  EXPECT_EQ(font.latinBold, expected.latinBold) << what;
  EXPECT_EQ(font.color1, expected.color1) << what;
  EXPECT_EQ(font.color2, expected.color2) << what;
}

// Margins are listed left, top, right, bottom. Fillets are listed left top, right top, left
// bottom, right bottom, so {0, 0, 1, 1} rounds the two lower corners.
void ExpectFour(const int32_t (&values)[4], int32_t a, int32_t b, int32_t c, int32_t d, const char* what) {
  EXPECT_EQ(values[0], a) << what;
  EXPECT_EQ(values[1], b) << what;
  EXPECT_EQ(values[2], c) << what;
  EXPECT_EQ(values[3], d) << what;
}

// A module with one "XML_FILE" 8501 holding the given bytes (not terminated).
struct OneResourceModule {
  // size: how many of the bytes the resource holds (all by default).
  explicit OneResourceModule(std::string bytes, const char* type = "XML_FILE", int id = kDefaultSkinXmlId,
                             size_t size = std::string::npos)
      : data(std::move(bytes)) {
    // The entry points into the buffer of data, and the table points at the entry. The object must
    // therefore stay where it was built and outlive each load through its table; a copy would
    // still point into the original. The minimum turns the default npos into the real length,
    // while a smaller size leaves the remaining bytes in memory but outside the resource.
    entry = {type, id, reinterpret_cast<const unsigned char*>(data.data()), std::min(size, data.size())};
    table = {&entry, 1};
  }
  std::string data;
  ResourceEntry entry{};
  ResourceTable table{};
};

// Parses a COMP_CAND or STATUS_BAR fragment inside a root element.
std::unique_ptr<CDefaultSkinXml> ParseFragment(const std::string& body) {
  // The reader is returned rather than its data because GetParsedData points at what the reader
  // holds. Callers keep the reader in a local for as long as they use that data.
  auto reader = std::make_unique<CDefaultSkinXml>();
  reader->ResetParsedData();
  // The body goes in unescaped, so an unfinished tag in it spoils the rest of the document,
  // closing root tag included. One test below relies on this.
  const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN>" + body + "</SKIN>";
  reader->ParseXmlText(text.c_str());
  return reader;
}

// The composition and the candidate border list the same five lines, so one table serves both. The
// first three differ in alpha alone.
const std::vector<ColorCase> kBorder = {
    {0xeacdb0, 242}, {0xeacdb0, 248}, {0xeacdb0, 255}, {0xd0a881, 255}, {0xffffff, 255}};

// Runs the built-in resource through the full path. Attributes whose value equals a default prove
// little here; the structure test further down covers their spelling.
TEST(DefaultSkinXmlTest, BuiltInDescriptionGivesEveryListedValue) {
  CDefaultSkinXml reader;
  reader.SetModuleHandle(GetBuiltinResourceTable());
  CDefaultXmlData data;
  EXPECT_EQ(data.LoadDefaultSkin(&reader), 1);

  EXPECT_EQ(data.buttonLeftMargin, 28);
  EXPECT_EQ(data.buttonTopMargin, 3);
  EXPECT_EQ(data.buttonGap, 0);
  EXPECT_EQ(data.backgroundLeftMargin, 28);
  EXPECT_EQ(data.backgroundTopMargin, 0);
  EXPECT_EQ(data.backgroundRightMargin, 7);
  EXPECT_EQ(data.backgroundBottomMargin, 0);

  const DefaultCompCandData& c = data.compCand;
  ExpectFont(c.compFont, {u"宋体", u"Arial", 12, 12, 0, 1, 0x333333, 0x006f22}, "comp");
  // The candidate font has a single face, size and bold flag in the XML, and each of them fills
  // both the Chinese and the Latin half.
  ExpectFont(c.candFont, {u"宋体", u"宋体", 12, 12, 0, 0, 0x333333, 0x974e19}, "cand");
  // No element describes the small font. It is derived from the composition font: half of 12 is 6,
  // which is raised to 9, while faces, bold flags and colours carry over.
  ExpectFont(c.smallFont, {u"宋体", u"Arial", 9, 9, 0, 1, 0x333333, 0x006f22}, "small");
  ExpectFour(c.compTextMargin, 10, 4, 10, 4, "comp margin");
  ExpectFour(c.candTextMargin, 10, 4, 10, 4, "cand margin");
  ExpectColors(c.cursorColors, {{0xb66d32, 255}}, "cursor");
  EXPECT_EQ(c.compGroundColor.color, 0xf3f3f3u);
  EXPECT_EQ(c.compGroundColor.alpha, 255);
  EXPECT_EQ(c.candGroundColor.color, 0xf3f3f3u);
  EXPECT_EQ(c.candGroundColor.alpha, 255);
  ExpectFour(c.compFillet, 1, 1, 1, 1, "comp fillet");
  ExpectColors(c.compBorderColors, kBorder, "comp border");
  ExpectFour(c.candFillet, 0, 0, 1, 1, "cand fillet");
  ExpectColors(c.candBorderColors, kBorder, "cand border");
  EXPECT_EQ(c.segmentLineLeftMargin, 6);
  EXPECT_EQ(c.segmentLineRightMargin, 6);
  ExpectColors(c.segmentLineColors, {{0xcdbbb0, 255}, {0xffffff, 255}}, "segment");
  EXPECT_EQ(c.pageButtonRightMargin, 13);
  EXPECT_EQ(c.pageButtonGap, 4);
}

TEST(DefaultSkinXmlTest, BuiltInDocumentIsUtf8WithByteOrderMark) {
  HMODULE module = GetBuiltinResourceTable();
  HRSRC resource = FindResource(module, kDefaultSkinXmlId, "XML_FILE");
  ASSERT_NE(resource, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(LoadResource(module, resource));
  // More than three bytes must be there before the three bytes of the mark are read.
  ASSERT_GT(SizeofResource(module, resource), 3u);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBB);
  EXPECT_EQ(bytes[2], 0xBF);
}

// Attributes whose value equals the reader's default (a zero margin, a bold flag of 0) would not
// show a misspelt name in the parsed values, so the document's own structure is compared too.
TEST(DefaultSkinXmlTest, BuiltInDocumentHasTheExactStructure) {
  HMODULE module = GetBuiltinResourceTable();
  HRSRC resource = FindResource(module, kDefaultSkinXmlId, "XML_FILE");
  ASSERT_NE(resource, nullptr);
  // The length is passed explicitly because a resource is a run of bytes with a size, not a
  // terminated string.
  const std::string text(static_cast<const char*>(LoadResource(module, resource)), SizeofResource(module, resource));
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  // The declaration has to be the first node. The null test keeps an empty document from being
  // dereferenced, so it fails at the assertion below instead.
  const TiXmlDeclaration* declaration = document.FirstChild() ? document.FirstChild()->ToDeclaration() : nullptr;
  ASSERT_NE(declaration, nullptr);
  EXPECT_STREQ(declaration->Version(), "1.0");
  EXPECT_STREQ(declaration->Encoding(), "utf-8");

  // Element name, attribute names and values in order, children indented by depth.
  std::string outline;
  // A std::function is used because the lambda calls itself by name, through the reference it
  // captured. Text and comments are not elements and so leave no trace in the outline.
  std::function<void(const TiXmlElement*, int)> walk = [&](const TiXmlElement* e, int depth) {
    outline += std::string(depth * 2, ' ') + e->ValueStr();
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      outline += std::string(" ") + a->Name() + "=" + a->Value();
    }
    outline += "\n";
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) walk(c, depth + 1);
  };
  const TiXmlElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  // The root's name attribute only has to exist. Its value stays out of the comparison, and the
  // outline starts with the root's children at depth 0.
  ASSERT_NE(root->Attribute("name"), nullptr);
  for (const TiXmlElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) walk(c, 0);
  // Colours sit two levels below a section, hence four spaces of indentation. Both border elements
  // share this block.
  const std::string colors =
      "    MEMBER name=color value=0xeacdb0 alpha=242\n    MEMBER name=color value=0xeacdb0 alpha=248\n"
      "    MEMBER name=color value=0xeacdb0 alpha=255\n    MEMBER name=color value=0xd0a881 alpha=255\n"
      "    MEMBER name=color value=0xffffff alpha=255\n";
  const std::string expected =
      "STATUS_BAR\n"
      "  MEMBER name=button_layout btnleftmrgin=28 btntopmargin=3 btnbetweenMargin=0 bkleftmrgin=28 bktopmrgin=0 "
      "bkrightmargin=7 bkbottommrgin=0\n"
      "COMP_CAND\n"
      "  MEMBER name=comp_font chfont_name=宋体 chfont_size=12 chfont_bold=0 enfont_name=Arial enfont_size=12 "
      "enfont_bold=1 normal_color=0x333333 halfselect_color=0x006f22\n"
      "  MEMBER name=cand_font candfont_name=宋体 candfont_size=12 candfont_bold=0 normal_color=0x333333 "
      "halfselect_color=0x974e19\n"
      "  MEMBER name=comp_text_margin\n    MEMBER name=textmairgin left=10 top=4 right=10 bottom=4\n"
      "  MEMBER name=cand_text_margin\n    MEMBER name=textmairgin left=10 top=4 right=10 bottom=4\n"
      "  MEMBER name=cursor\n    MEMBER name=color value=0xb66d32 alpha=255\n"
      "  MEMBER name=comp_ground_color\n    MEMBER name=color value=0xf3f3f3 alpha=255\n"
      "  MEMBER name=cand_ground_color\n    MEMBER name=color value=0xf3f3f3 alpha=255\n"
      "  MEMBER name=comp_border\n"
      "    MEMBER name=fillet lefttopfillet=1 righttopfillet=1 leftbottomfillet=1 rightbottomfillet=1\n" +
      colors +
      "  MEMBER name=cand_border\n"
      "    MEMBER name=fillet lefttopfillet=0 righttopfillet=0 leftbottomfillet=1 rightbottomfillet=1\n" +
      colors +
      "  MEMBER name=segmentation_line leftmargin=6 rightmargin=6\n"
      "    MEMBER name=color value=0xcdbbb0 alpha=255\n    MEMBER name=color value=0xffffff alpha=255\n"
      "  MEMBER name=page_button right_margin=13 between_margin=4\n";
  // One string comparison covers names, values, order and nesting at once, so adding, renaming or
  // moving anything in the built-in XML means changing the expected text too.
  EXPECT_EQ(outline, expected);
}

TEST(DefaultSkinXmlTest, FirstRequestParsesAndLaterOnesReuseTheParse) {
  CDefaultSkinXml reader;
  reader.SetModuleHandle(GetBuiltinResourceTable());
  CDefaultXmlData first;
  first.LoadDefaultSkin(&reader);
  // This module would give a left margin of 99. Seeing 28 after the switch proves that a new
  // module handle does not trigger a second parse.
  OneResourceModule other("<SKIN><STATUS_BAR><MEMBER name=\"button_layout\" btnleftmrgin=\"99\"/></STATUS_BAR></SKIN>");
  reader.SetModuleHandle(&other.table);
  CDefaultXmlData second;
  EXPECT_EQ(second.LoadDefaultSkin(&reader), 1);
  EXPECT_EQ(second.buttonLeftMargin, 28);
  // Each requester owns its copy: changing one leaves the next request unchanged.
  second.compCand.cursorColors.clear();
  // The sizes go to 30 in this copy alone; the third request must still see 12.
  second.compCand.compFont.Set(u"X", u"Y", 30, 30, 1, 1, 1, 2);
  CDefaultXmlData third;
  third.LoadDefaultSkin(&reader);
  ExpectColors(third.compCand.cursorColors, {{0xb66d32, 255}}, "cursor");
  EXPECT_EQ(third.compCand.compFont.chineseSize, 12);
  // Without a reader there is nothing to load from, and the answer is 0.
  EXPECT_EQ(first.LoadDefaultSkin(nullptr), 0);
}

TEST(DefaultSkinXmlTest, MissingOrEmptyResourceKeepsConstructorValues) {
  OneResourceModule empty("");
  OneResourceModule wrongType("<SKIN/>", "PNG");
  OneResourceModule wrongId("<SKIN/>", "XML_FILE", 8500);
  // Four ways to have no usable description: no module, a resource of zero bytes, the right id
  // under another type, and the right type under another id.
  const HMODULE modules[] = {nullptr, &empty.table, &wrongType.table, &wrongId.table};
  for (HMODULE module : modules) {
    CDefaultSkinXml reader;
    reader.SetModuleHandle(module);
    CDefaultXmlData data;
    EXPECT_EQ(data.LoadDefaultSkin(&reader), 0);
    EXPECT_EQ(data.buttonLeftMargin, 0);
    EXPECT_EQ(data.backgroundRightMargin, 0);
    const DefaultCompCandData& c = data.compCand;
    // These are constructor values and differ from what a parsed comp_font with missing attributes
    // gives: here Latin bold is 0 and the colours are not 0, there bold is 1 and the colours are
    // 0.
    ExpectFont(c.compFont, {u"宋体", u"Arial", 12, 12, 0, 0, 0x741818, 0xFB007A}, "comp");
    ExpectFour(c.compTextMargin, 3, 3, 3, 3, "comp margin");
    ExpectFour(c.candTextMargin, 3, 3, 3, 3, "cand margin");
    EXPECT_TRUE(c.cursorColors.empty());
    EXPECT_TRUE(c.compBorderColors.empty());
    EXPECT_TRUE(c.segmentLineColors.empty());
    EXPECT_EQ(c.compGroundColor.color, 0u);
    EXPECT_EQ(c.compGroundColor.alpha, 255);
    ExpectFour(c.compFillet, 0, 0, 0, 0, "fillet");
    EXPECT_EQ(c.pageButtonRightMargin, 0);
    // The failed parse is kept: the next request answers 1 with the same values.
    CDefaultXmlData again;
    EXPECT_EQ(again.LoadDefaultSkin(&reader), 1);
    EXPECT_EQ(again.compCand.compTextMargin[0], 3);
  }
}

TEST(DefaultSkinXmlTest, ParseIsBoundedByTheResourceSize) {
  // The resource ends in the middle of an attribute; the bytes after it must not be read.
  const std::string full =
      "<SKIN><STATUS_BAR><MEMBER name=\"button_layout\" btnleftmrgin=\"5\"/></STATUS_BAR>"
      "<COMP_CAND><MEMBER name=\"page_button\" right_margin=\"77\"/></COMP_CAND></SKIN>";
  // The name right_margin has 12 characters, and the 4 after it are the equals sign, the quote and
  // both sevens. The resource thus ends in right_margin="77 with the value still open.
  const std::string cut = full.substr(0, full.find("right_margin") + 16);
  // The rest of the document is present in memory, outside the resource.
  OneResourceModule module(cut + "7\"/></COMP_CAND></SKIN>", "XML_FILE", kDefaultSkinXmlId, cut.size());
  CDefaultSkinXml reader;
  reader.SetModuleHandle(&module.table);
  CDefaultXmlData data;
  // The answer is 1 although the document breaks off, unlike the 0 for a missing or empty
  // resource.
  EXPECT_EQ(data.LoadDefaultSkin(&reader), 1);
  EXPECT_EQ(data.buttonLeftMargin, 5);  // what was read before the error is used
  // Only the value from beyond the end is ruled out. What the cut attribute itself yields is left
  // open.
  EXPECT_NE(data.compCand.pageButtonRightMargin, 777);
}

// The inputs range from empty text to an unclosed element and bytes that are not valid UTF-8. None
// of them sets a text margin, so the constructor's 3 must survive in each.
TEST(DefaultSkinXmlTest, BrokenDocumentsKeepWhatWasReadBeforeTheError) {
  const char* broken[] = {
      "", "not xml at all", "<SKIN", "<SKIN><COMP_CAND><MEMBER name=\"page_button\" right_margin=\"9\"/><MEMBER",
      "<SKIN><STATUS_BAR><MEMBER name=\"button_layout\" btnleftmrgin=\"5\"></STATUS_BAR></SKIN>",
      "\xEF\xBB\xBF<SKIN><COMP_CAND><MEMBER name=\"\xFF\xFE\" left=\"1\"/></COMP_CAND></SKIN>",
  };
  for (const char* text : broken) {
    CDefaultSkinXml reader;
    reader.ResetParsedData();
    reader.ParseXmlText(text);
    ASSERT_NE(reader.GetParsedData(), nullptr) << text;
    EXPECT_EQ(reader.GetParsedData()->compCand.compTextMargin[0], 3) << text;
  }
  // The closing root tag that ParseFragment appends lands inside the unfinished MEMBER tag. The
  // page button before it was complete, and its 9 is kept.
  auto partial = ParseFragment("<COMP_CAND><MEMBER name=\"page_button\" right_margin=\"9\"/><MEMBER");
  EXPECT_EQ(partial->GetParsedData()->compCand.pageButtonRightMargin, 9);
}

TEST(DefaultSkinXmlTest, SmallFontIsHalfTheChineseSizeAtLeastNine) {
  const struct {
    const char* size;
    int compSize;
    int smallSize;
  } cases[] = {{"20", 20, 10}, {"17", 17, 9}, {"12", 12, 9}, {"30", 30, 15}, {"0", 12, 9}, {"80", 64, 32}};
  for (const auto& c : cases) {
    auto reader = ParseFragment(std::string("<COMP_CAND><MEMBER name=\"comp_font\" chfont_size=\"") + c.size +
                                "\" chfont_bold=\"1\" enfont_bold=\"0\" normal_color=\"0x10\"/></COMP_CAND>");
    const DefaultCompCandData& data = reader->GetParsedData()->compCand;
    EXPECT_EQ(data.compFont.chineseSize, c.compSize) << c.size;
    // The bold flags are the reverse of the parser's defaults, which shows that the small font
    // copies them. Its Latin size follows the Chinese size even though the fragment has no
    // enfont_size.
    ExpectFont(data.smallFont, {u"宋体", u"Arial", c.smallSize, c.smallSize, 1, 0, 0x10, 0}, c.size);
  }
}

TEST(DefaultSkinXmlTest, MissingAndEmptyAttributes) {
  auto reader = ParseFragment(
      "<COMP_CAND>"
      "<MEMBER name=\"comp_font\"/>"
      "<MEMBER name=\"cand_font\" candfont_name=\"Face\"/>"
      "<MEMBER name=\"cursor\"><MEMBER name=\"color\"/><MEMBER name=\"color\" value=\"\" alpha=\"\"/></MEMBER>"
      "<MEMBER name=\"page_button\" right_margin=\"\"/>"
      "</COMP_CAND>");
  const DefaultCompCandData& data = reader->GetParsedData()->compCand;
  // Missing: sizes 12, Chinese bold 0, Latin bold 1, colours 0.
  ExpectFont(data.compFont, {u"宋体", u"Arial", 12, 12, 0, 1, 0, 0}, "comp");
  // One face name fills both halves. Without a bold attribute the halves differ: Chinese 0, Latin
  // 1.
  ExpectFont(data.candFont, {u"Face", u"Face", 12, 12, 0, 1, 0, 0}, "cand");
  // A missing alpha is 255; an empty one reads as the number 0, an empty value as colour 0.
  ExpectColors(data.cursorColors, {{0, 255}, {0, 0}}, "cursor");
  EXPECT_EQ(data.pageButtonRightMargin, 0);

  auto empty = ParseFragment(
      "<COMP_CAND><MEMBER name=\"comp_font\" chfont_name=\"\" enfont_name=\"\" chfont_size=\"\" enfont_bold=\"\"/>"
      "<MEMBER name=\"cand_font\" candfont_bold=\"0\"/></COMP_CAND>");
  const DefaultCompCandData& e = empty->GetParsedData()->compCand;
  // Empty is not the same as missing for the Latin bold flag: empty reads as 0, missing gives 1.
  // Empty faces and an empty size still fall back to the defaults.
  ExpectFont(e.compFont, {u"宋体", u"Arial", 12, 12, 0, 0, 0, 0}, "empty comp");
  EXPECT_EQ(e.candFont.chineseBold, 0);
  // A candfont_bold that is present sets both halves, so the Latin default of 1 no longer applies.
  EXPECT_EQ(e.candFont.latinBold, 0);
}

TEST(DefaultSkinXmlTest, ColorsAndAlphas) {
  auto reader = ParseFragment(
      "<COMP_CAND><MEMBER name=\"comp_border\">"
      "<MEMBER name=\"color\" value=\"0xb66d32\" alpha=\"256\"/>"
      "<MEMBER name=\"color\" value=\"b66d32\" alpha=\"-1\"/>"
      "<MEMBER name=\"color\" value=\"zz\" alpha=\"  7x\"/>"
      "<MEMBER name=\"fillet\" lefttopfillet=\"2\" rightbottomfillet=\"-3\"/>"
      "<OTHER name=\"color\" value=\"0X1\"/>"
      "</MEMBER></COMP_CAND>");
  const DefaultCompCandData& data = reader->GetParsedData()->compCand;
  // Alpha is kept in one byte: 256 wraps to 0 and -1 to 255. Numbers skip leading blanks and stop
  // at the first character that does not fit, so "  7x" is 7 and "zz" is colour 0. The hexadecimal
  // prefix is optional and may be upper case, and the element called OTHER counts because its name
  // attribute is color.
  ExpectColors(data.compBorderColors, {{0xb66d32, 0}, {0xb66d32, 255}, {0, 7}, {1, 255}}, "border");
  // Corners without an attribute are 0, and a negative fillet is kept, unlike a negative text
  // margin.
  ExpectFour(data.compFillet, 2, 0, 0, -3, "fillet");
}

TEST(DefaultSkinXmlTest, ListsAreReplacedAndGroundColourTakesTheLast) {
  auto reader = ParseFragment(
      "<COMP_CAND>"
      "<MEMBER name=\"cursor\"><MEMBER name=\"color\" value=\"1\"/><MEMBER name=\"color\" value=\"2\"/></MEMBER>"
      "<MEMBER name=\"cursor\"><MEMBER name=\"color\" value=\"3\"/></MEMBER>"
      "<MEMBER name=\"comp_ground_color\"><MEMBER name=\"color\" value=\"4\"/><MEMBER name=\"color\" value=\"5\" alpha=\"6\"/></MEMBER>"
      "<MEMBER name=\"segmentation_line\" leftmargin=\"2\"><MEMBER name=\"color\" value=\"7\"/></MEMBER>"
      "<MEMBER name=\"segmentation_line\" rightmargin=\"8\"/>"
      "</COMP_CAND>");
  const DefaultCompCandData& data = reader->GetParsedData()->compCand;
  // The second cursor element starts its list afresh, so the colours 1 and 2 are gone and 3 alone
  // is left.
  ExpectColors(data.cursorColors, {{3, 255}}, "cursor");
  EXPECT_EQ(data.compGroundColor.color, 5u);
  EXPECT_EQ(data.compGroundColor.alpha, 6);
  EXPECT_EQ(data.candGroundColor.color, 0u);
  // A repeated segmentation_line replaces everything from the earlier one. The second has no
  // colours and no leftmargin, so the list is emptied and the left margin goes from 2 back to 0.
  EXPECT_TRUE(data.segmentLineColors.empty());
  EXPECT_EQ(data.segmentLineLeftMargin, 0);
  EXPECT_EQ(data.segmentLineRightMargin, 8);
}

TEST(DefaultSkinXmlTest, TextMarginsReadTheFirstChildAndClampNegatives) {
  auto reader = ParseFragment(
      "<COMP_CAND>"
      "<MEMBER name=\"comp_text_margin\"><ANY left=\"-5\" top=\"2\" bottom=\"x\"/><MEMBER left=\"9\"/></MEMBER>"
      "<MEMBER name=\"cand_text_margin\"/>"
      "</COMP_CAND>");
  const DefaultCompCandData& data = reader->GetParsedData()->compCand;
  // The first child counts whatever its element name, and the second child's left of 9 is ignored.
  // Once a child exists, -5 is raised to 0, and both the unreadable bottom and the missing right
  // become 0 rather than the constructor's 3.
  ExpectFour(data.compTextMargin, 0, 2, 0, 0, "comp");
  ExpectFour(data.candTextMargin, 3, 3, 3, 3, "cand without child");
}

TEST(DefaultSkinXmlTest, StatusBarMatchesMembersByNameAttributeOnly) {
  auto reader = ParseFragment(
      "<OTHER><MEMBER name=\"button_layout\" btnleftmrgin=\"50\"/></OTHER>"
      "<STATUS_BAR><ITEM name=\"button_layout\" btnleftmrgin=\"40\" bkrightmargin=\"-2\"/>"
      "<MEMBER name=\"Button_layout\" btnleftmrgin=\"30\"/></STATUS_BAR>"
      "<COMP_CAND><MEMBER name=\"Page_button\" right_margin=\"5\"/><MEMBER right_margin=\"6\"/></COMP_CAND>");
  const CDefaultXmlData& data = *reader->GetParsedData();
  // The ITEM element wins with 40 because its name attribute matches exactly. The 50 sits outside
  // STATUS_BAR, and the 30 belongs to a name with a capital B, which does not match.
  EXPECT_EQ(data.buttonLeftMargin, 40);
  // Layout margins of the status bar may be negative; the clamp to 0 applies to text margins.
  EXPECT_EQ(data.backgroundRightMargin, -2);
  EXPECT_EQ(data.buttonTopMargin, 0);
  // A capital P in the name, or no name at all, leaves the page button untouched.
  EXPECT_EQ(data.compCand.pageButtonRightMargin, 0);
}

TEST(DefaultSkinXmlTest, CopyToRaisesNegativeTextMarginsAndDropsGdiObjects) {
  DefaultCompCandData source;
  source.compTextMargin[1] = -4;
  source.candTextMargin[3] = 6;
  source.compGroundColor.color = 0x123456;
  source.compGroundColor.alpha = 7;
  source.cursorColors.push_back(std::make_unique<ColorItem>(0x42, 9));
  source.candFillet[2] = 5;
  source.pageButtonGap = -1;
  DefaultCompCandData destination;
  // The destination starts with two colours, so the single item expected afterwards shows that the
  // copy replaces the list instead of appending to it.
  destination.cursorColors.push_back(std::make_unique<ColorItem>(1));
  destination.cursorColors.push_back(std::make_unique<ColorItem>(2));
  source.CopyTo(&destination);
  // Margins not set above hold the constructor's 3; the -4 at the top is raised to 0 on its way
  // across.
  ExpectFour(destination.compTextMargin, 3, 0, 3, 3, "comp");
  ExpectFour(destination.candTextMargin, 3, 3, 3, 6, "cand");
  ExpectColors(destination.cursorColors, {{0x42, 9}}, "cursor");
  EXPECT_EQ(destination.compGroundColor.color, 0x123456u);
  EXPECT_EQ(destination.compGroundColor.alpha, 7);
  EXPECT_EQ(destination.candFillet[2], 5);
  // The gap passes through as -1, so raising to 0 is limited to the text margins.
  EXPECT_EQ(destination.pageButtonGap, -1);
  source.CopyTo(&source);  // copying onto itself keeps everything
  // A copy that emptied the destination list before reading the source would leave nothing here,
  // since both are the same object.
  ExpectColors(source.cursorColors, {{0x42, 9}}, "self");
}

}  // namespace
