// The guard every skin document passes before it is parsed: it must see each element nesting the
// parser will see, however the markup around it is disguised, accept the documents real skins
// have, and hold the size, nesting and attribute limits; the skin information document goes
// through it too.
#include "storage/XmlDepthGuard.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "storage/SkinFileInfoXml.h"
#include "storage/SkinFileMgr.h"
#include "tests/storage/SmallStack.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::RunOnSmallStack;
using storagetest::TempDir;

// The deepest element nesting of what the parser built; the parser keeps what it read before an
// error, so this is also how deep it went.
int DomDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
    deepest = std::max(deepest, DomDepth(child));
  }
  return deepest + (node->ToElement() != nullptr ? 1 : 0);
}

int ParsedDepth(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return DomDepth(&document);
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Markup whose end the parser finds elsewhere than a reader might expect, each hiding nesting
// past the limit behind it. The parser (on this thread's large stack) must see the nesting, and
// the guard must refuse the text.
TEST(XmlDepthGuard, SeesNestingBehindDisguisedMarkup) {
  constexpr int kLevels = kMaxXmlDepth + 44;
  const std::string nested = Repeat("<a>", kLevels);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"an instruction ends at its first '>'", "<?x>" + nested + "?>"},
      {"an instruction inside an element", "<r><?x a='>" + nested + "'?>"},
      {"a declaration ends at a '>' quoted outside its three attributes", "<?xml foo='>" + nested + "'?>"},
      {"an upper-case declaration", "<?XML foo='>" + nested + "'?>"},
      {"a document type ends at its first '>', its subset too", "<r><!DOCTYPE r [<!ENTITY e 'x'>" + nested + "]>"},
      {"a lower-case section is unknown markup", "<r><![cdata[>" + nested + "]]>"},
      {"unknown markup ignores quotes", "<r><!x a='>" + nested + "'>"},
      {"comments do not nest", "<!-- <!-- -->" + nested + "-->"},
      {"an end tag outside the elements is unknown markup", Repeat("</a>", kLevels) + nested},
      {"a character reference runs to its ';', over an end tag",
       "<r>" + Repeat("<a>&#x</a>x;", kLevels)},
      {"a decimal reference the same way", "<r>" + Repeat("<a>&#</a>#;", kLevels)},
      {"a UTF-8 lead byte takes the '<' of an end tag", "<r>" + Repeat("<a>\xC3</a>", kLevels)},
      {"a four-byte lead takes \"</a\"", "<r>" + Repeat("<a>\xF0</a>", kLevels)},
      {"a lead byte inside a quoted value takes the quote", "<r>" + Repeat("<a b='\xC3'/>'>", kLevels)},
      {"a reference inside a quoted value runs past the quote", "<r>" + Repeat("<a b='&#x'/>x;'>", kLevels)},
      {"a quoted '/>' is a value", Repeat("<a b='/>'>", kLevels)},
      {"names may start with any byte from 127", Repeat("<\xE4\xB8\xAD>", kLevels)},
      {"names may start with '_'", Repeat("<_>", kLevels)},
      {"spaces, and marks read as spaces, after '<'", Repeat("<\xEF\xBB\xBF" "a>", kLevels)},
      {"end tags with spaces before '>'", "<r>" + Repeat("<a></a \n>", 3) + nested},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(ParsedDepth(c.text), kMaxXmlDepth);
    const XmlTextShape shape = MeasureXmlText(c.text.c_str());
    EXPECT_EQ(shape.check, XmlTextCheck::kTooDeep);
    EXPECT_EQ(shape.depth, kMaxXmlDepth + 1);
    EXPECT_FALSE(IsXmlTextAcceptable(c.text.c_str()));
  }
}

// What skins write, and the markup the parser passes over, is accepted and measured as deep as
// the parser builds it.
TEST(XmlDepthGuard, MeasuresDocumentsAsTheParserReadsThem) {
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><SKIN><CONTROL class=\"Button\"/></SKIN>", 2},
      {"\xEF\xBB\xBF<r><a><b/></a></r>", 3},
      {"<r><!-- <a><a><a> --><a/></r>", 2},
      {"<r><![CDATA[<a><a><a>]]><a/></r>", 2},
      {"<!DOCTYPE r><r><?pi x?><a/></r>", 2},
      {"<?xml version='>'?><r><a/></r>", 2},
      {"<r a=\"&quot;>\" b='&#x4E2D;' c='&lt;a&gt;'>&amp;&#20013;<b/></r>", 2},
      {"<根 名=\"输入法状态栏\"><子>文字</子></根>", 2},
      {"<r><a></a ><b\t/></r>", 2},
      {"<r/>trailing <a><a><a>", 1},           // the parser stops at text outside the elements
      {"<r><a></b><a><a><a></a></a></a></r>", 2},  // and at a wrong end tag
      {"<r a='1' a='2'><a><a></a></a></r>", 1},     // and at an attribute named twice
      {"<r>&#x1g;<a><a></a></a></r>", 1},          // and at a reference that does not read
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(ParsedDepth(c.text), c.depth);
    const XmlTextShape shape = MeasureXmlText(c.text);
    EXPECT_EQ(shape.check, XmlTextCheck::kAccepted);
    EXPECT_EQ(shape.depth, c.depth);
  }
}

// Texts strung together from the pieces the parser treats specially: the guard never measures
// less nesting than the parser builds, and measures exactly as much.
TEST(XmlDepthGuard, RandomTextsAreMeasuredAsParsed) {
  const std::vector<std::string> pieces = {
      "<a>", "</a>", "<b>", "</b>", "<a/>", "<a", "<b", ">", "/>", "/", " ", "\n", "x", "'", "\"", "=", " c=",
      " d=", "'v'", "\"v\"", "<!--", "-->", "-", "<![CDATA[", "]]>", "]", "<!", "<!DOCTYPE", "<?", "?>", "<?xml",
      "<?XML ", " version=", " encoding=", " standalone=", "&#x", "&#", ";", "x;", "#;", "1", "f", "&amp;", "&",
      "\xC3", "\xE4\xB8\xAD", "\xE4", "\xF0", "\xEF\xBB\xBF", "\xEF", "<\xE4\xB8\xAD>", "</\xE4\xB8\xAD>", "<_>",
      "</_>", "< a>", "</a >", "<a b='>'>", "</", "<\x7F>", "</\x7F>"};
  std::mt19937 random(20261219);
  int measured = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const XmlTextShape shape = MeasureXmlText(text.c_str());
    // A refused text is never parsed (a cut character would take the parser past the end).
    if (shape.check != XmlTextCheck::kAccepted) continue;
    ++measured;
    const int parsed = ParsedDepth(text);
    ASSERT_GE(shape.depth, parsed) << text;
    ASSERT_EQ(shape.depth, parsed) << text;
  }
  EXPECT_GT(measured, 25000);
}

std::string Attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
  return text;
}

TEST(XmlDepthGuard, HoldsTheLimits) {
  const std::string deepest = Repeat("<a>", kMaxXmlDepth) + Repeat("</a>", kMaxXmlDepth);
  const std::string tooDeep = "<b>" + deepest + "</b>";
  const std::string largest = "<r>" + std::string(kMaxXmlBytes - 7, ' ') + "</r>";
  struct Case {
    const char* what;
    std::string text;
    XmlTextCheck check;
  } cases[] = {
      {"deepest", deepest, XmlTextCheck::kAccepted},
      {"one level deeper", tooDeep, XmlTextCheck::kTooDeep},
      {"most attributes", "<r" + Attributes(kMaxXmlAttributes) + "/>", XmlTextCheck::kAccepted},
      {"one attribute more", "<r" + Attributes(kMaxXmlAttributes + 1) + "/>", XmlTextCheck::kTooManyAttributes},
      {"attributes are counted per element", Repeat("<r" + Attributes(200) + "/>", 3), XmlTextCheck::kAccepted},
      {"many attributes", "<r" + Attributes(100000) + "/>", XmlTextCheck::kTooManyAttributes},
      {"largest", largest, XmlTextCheck::kAccepted},
      {"one byte longer", largest + " ", XmlTextCheck::kTooLarge},
      {"a character cut by the end in text", "<r>\xE4\xB8", XmlTextCheck::kCutCharacter},
      {"a character cut by the end in a value", "<r a='\xF0\x9F\x98", XmlTextCheck::kCutCharacter},
      {"a whole character at the end", "<r>\xE4\xB8\xAD", XmlTextCheck::kAccepted},
      {"a cut character after the document is never read", "<r/>\xE4", XmlTextCheck::kAccepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MeasureXmlText(c.text.c_str()).check, c.check);
  }
  EXPECT_EQ(MeasureXmlText(deepest.c_str()).depth, kMaxXmlDepth);
  EXPECT_EQ(MeasureXmlText(largest.c_str()).bytes, kMaxXmlBytes);
  // The text is read up to its first zero byte.
  const std::string hidden = std::string("<r/>") + '\0' + tooDeep;
  EXPECT_TRUE(IsXmlTextAcceptable(hidden.c_str()));
  EXPECT_FALSE(IsXmlTextAcceptable(nullptr));
}

// The skin information document through a skin folder, read on a small stack: the deepest
// document the guard accepts is read, deeper ones hidden behind an instruction are refused.
TEST(XmlDepthGuard, SkinInformationDocumentIsGuarded) {
  const std::string file = "<FILE version=\"2.0\" guid=\"g\"/>";
  const std::string deepest =
      "<R>" + file + Repeat("<a>", kMaxXmlDepth - 1) + Repeat("</a>", kMaxXmlDepth - 1) + "</R>";
  struct Case {
    const char* what;
    std::string text;
    BOOL read;
  } cases[] = {
      {"deepest", deepest, 1},
      {"hidden nesting", "<?x>" + deepest + Repeat("<a>", 5000), 0},
      {"too many attributes", "<R " + Attributes(kMaxXmlAttributes + 1) + ">" + file + "</R>", 0},
      {"too large", "<R>" + file + std::string(kMaxXmlBytes, ' ') + "</R>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("skin/skininfo-ver2.0.xml", c.text);
    CSkinFileMgr files;
    ASSERT_TRUE(files.Open(2, dir.Engine("skin").c_str(), nullptr));
    SkinFileInfo info;
    BOOL read = -1;
    ASSERT_TRUE(RunOnSmallStack([&] { read = CSkinFileInfoXml().GetSkinFileInformation(&info, &files); }));
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(info.major, c.read ? 2 : 0);
  }
}

}  // namespace
