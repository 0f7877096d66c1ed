// The skin information document.
#include "storage/SkinFileInfoXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "storage/SkinFileMgr.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::TempDir;

// Feeds XML text to CSkinFileInfoXml and checks the SkinFileInfo it fills. ReadInfo writes the
// text as skininfo-ver2.0.xml into a temporary skin folder and reads it through a folder-mode
// CSkinFileMgr; other tests hand over a document already parsed. The cases settle which elements
// count, how numbers are scanned, and what happens to old values when an attribute or the document
// is missing.
std::u16string Text(const std::unique_ptr<WCHAR[]>& field) { return field ? std::u16string(field.get()) : u"<null>"; }

// Reads a document given as text through a skin folder.
BOOL ReadInfo(const std::string& xml, SkinFileInfo* info, bool write = true) {
  TempDir dir;
  if (write) dir.Write("skin/skininfo-ver2.0.xml", xml);
  // Makes the folder when no document was written, because mode 2 does not open a missing folder.
  dir.MakeFolder("skin");
  CSkinFileMgr files;
  EXPECT_TRUE(files.Open(2, dir.Engine("skin").c_str(), nullptr));
  CSkinFileInfoXml reader;
  BOOL result = reader.GetSkinFileInformation(info, &files);
  EXPECT_EQ(files.HandedOutCount(), 0u);  // the document is given back
  return result;
}

TEST(SkinFileInfoXml, ReadsEveryField) {
  SkinFileInfo info;
  ASSERT_TRUE(ReadInfo(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SKININFO><AUTHOR author=\"作者\" Vukto=\"acct\" email=\"a@b\" blog=\"http://x\"/>"
      "<FILE version=\"2.5\" guid=\"{G}\" name=\"蓝色\" description=\"d\" style=\"s\" time=\"2008\" "
      "frameskin=\" 1\" type=\"-3\"><FILE version=\"9.9\"/></FILE><other name=\"x\"/></SKININFO>",
      &info));
  // The FILE nested inside the first one carries 9.9 and must not win: only children of the root
  // are read.
  EXPECT_EQ(info.major, 2);
  EXPECT_EQ(info.minor, 5);
  EXPECT_EQ(info.type, -3);
  EXPECT_EQ(info.frameskin, 1);
  EXPECT_EQ(Text(info.guid), u"{G}");
  EXPECT_EQ(Text(info.name), u"蓝色");
  EXPECT_EQ(Text(info.description), u"d");
  EXPECT_EQ(Text(info.style), u"s");
  EXPECT_EQ(Text(info.time), u"2008");
  EXPECT_EQ(Text(info.author), u"作者");
  EXPECT_EQ(Text(info.account), u"acct");
  EXPECT_EQ(Text(info.email), u"a@b");
  EXPECT_EQ(Text(info.blog), u"http://x");
}

// Numbers are read from the front and stop at the first character that does not fit: 12abc gives
// 12, and 2.x gives major 2 while minor stays 0. Text that begins with a letter gives 0.
TEST(SkinFileInfoXml, VersionAndNumbers) {
  struct Case {
    const char* attributes;
    int major;
    int minor;
    int type;
    int frameskin;
  } cases[] = {
      {"version=\"2.0\"", 2, 0, 0, 0},
      {"version=\"2.5\" type=\"7\"", 2, 5, 7, 0},
      {"version=\"3\"", 3, 0, 0, 0},
      {"version=\"\"", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"version=\"v2\" frameskin=\"x\"", 0, 0, 0, 0},
      {"version=\" 2.x\" type=\"12abc\" frameskin=\"-4\"", 2, 0, 12, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    TiXmlDocument document;
    document.Parse((std::string("<R><FILE ") + c.attributes + "/></R>").c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error());
    SkinFileInfo info;
    // A surviving 99 would show that the reader does not clear the record first; cases without a
    // type expect 0.
    info.type = 99;
    CSkinFileInfoXml reader;
    EXPECT_TRUE(reader.GetSkinFileInformation(&document, &info));
    EXPECT_EQ(info.major, c.major);
    EXPECT_EQ(info.minor, c.minor);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.frameskin, c.frameskin);
  }
}

TEST(SkinFileInfoXml, SecondFileElementOverwritesAndClears) {
  TiXmlDocument document;
  document.Parse("<R><FILE version=\"2.1\" name=\"n\" type=\"4\"/><FILE version=\"3\"/></R>", nullptr,
                 TIXML_ENCODING_UTF8);
  SkinFileInfo info;
  CSkinFileInfoXml reader;
  ASSERT_TRUE(reader.GetSkinFileInformation(&document, &info));
  EXPECT_EQ(info.major, 3);
  EXPECT_EQ(info.minor, 1);  // not scanned: kept from the first element
  EXPECT_EQ(info.type, 4);   // absent: kept
  // An absent text is cleared, while an absent number keeps the first element's value.
  EXPECT_EQ(info.name, nullptr);
}

// A false result means no usable document; a well-formed one without a FILE child still counts as
// read. Either way the old major and name are wiped.
TEST(SkinFileInfoXml, DocumentsThatGiveNothing) {
  struct Case {
    const char* what;
    std::string xml;
    BOOL result;
  } cases[] = {
      {"not well-formed", "<R><FILE version=\"2.0\"></R>", FALSE},
      {"empty file", "", FALSE},
      {"root without children", "<R/>", TRUE},
      {"lower-case element", "<R><file version=\"2.0\"/></R>", TRUE},
      {"empty name", "<R><FILE version=\"2.0\" name=\"\"/></R>", TRUE},
      // Well-formed, but nested so deep that the recursive parser would run out of stack.
      {"nested 200000 deep", [] {
         std::string x = "<R><FILE version=\"2.0\"/>";
         for (int k = 0; k < 200000; ++k) x += "<a>";
         for (int k = 0; k < 200000; ++k) x += "</a>";
         return x + "</R>";
       }(), FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinFileInfo info;
    info.major = 7;
    ReplaceWideText(u"old", &info.name);
    EXPECT_EQ(ReadInfo(c.xml, &info), c.result);
    EXPECT_EQ(info.name, nullptr);
    // That case does hold a FILE element, which sets major to 2, so only its name is expected to
    // be empty.
    if (std::string(c.what) != "empty name") {
      EXPECT_EQ(info.major, 0);
    }
  }
  SkinFileInfo info;
  EXPECT_FALSE(ReadInfo("", &info, false));  // no document at all
  CSkinFileInfoXml reader;
  EXPECT_FALSE(reader.GetSkinFileInformation(&info, nullptr));
}

TEST(SkinFileInfoXml, DeepButReasonableNestingStillParses) {
  std::string xml = "<R><FILE version=\"2.0\"/>";
  // Each level carries brackets that open no element: counted as tags, the one in the comment and
  // the three in CDATA would add 400 levels over the 100 rounds.
  for (int k = 0; k < 100; ++k) xml += "<x a='>' b=\"/>\"><!-- < --><![CDATA[<<<]]>";
  for (int k = 0; k < 100; ++k) xml += "</x>";
  xml += "</R>";
  SkinFileInfo info;
  EXPECT_TRUE(ReadInfo(xml, &info));
  EXPECT_EQ(info.major, 2);
}

// An empty text is stored as null, the same as none. FreeTexts drops the texts and keeps the
// numbers; Clear resets the numbers as well.
TEST(SkinFileInfoXml, RecordFunctions) {
  SkinFileInfo info;
  ReplaceWideText(u"abc", &info.guid);
  EXPECT_EQ(Text(info.guid), u"abc");
  ReplaceWideText(u"", &info.guid);
  EXPECT_EQ(info.guid, nullptr);
  ReplaceWideText(u"x", &info.blog);
  info.major = 2;
  info.FreeTexts();
  EXPECT_EQ(info.blog, nullptr);
  EXPECT_EQ(info.major, 2);
  info.Clear();
  EXPECT_EQ(info.major, 0);
}

}  // namespace
