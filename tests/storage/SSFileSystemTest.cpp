// The package manager's nodes and counts, and the stream file's slots.
#include "storage/SSFileSystem.h"

#include <gtest/gtest.h>

#include "storage/ByteBuffer.h"
#include "storage/SSFiles.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::Content;
using storagetest::TempDir;
using testsupport::CompoundFileWriter;

// Writes a small package to a temporary folder before each fixture test, opens it read-only, and
// checks what its streams read and how many storage and stream nodes it still counts. OpenStream
// binds a CSSFiles object, Close or the object's destruction unbinds it, and the node counts
// follow. The package is declared after the folder, so it is destroyed first, before the folder is
// removed. The last test stands outside the fixture because it needs packages that fail to open.
class SSFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CompoundFileWriter writer;
    writer.AddFile(u"skininfo-ver2.0.xml", "<a/>");
    writer.AddFile(u"img\\a.png", "apng");
    writer.AddFile(u"img\\b.png", "bpng");
    writer.AddFile(u"img\\sub\\c.png", "cpng");
    writer.AddFile(u"empty", "");
    ASSERT_TRUE(writer.WriteTo(dir_.Host("p.skn")));
    package_.OpenReadOnly((dir_.Engine("p.skn") + u"\\").c_str());  // a trailing separator is dropped
    ASSERT_TRUE(package_.HasRoot());
  }

  // Opens the stream into a local file object, whose destruction gives the nodes back. A failure
  // returns a marker text, so a comparison that fails names the step that broke.
  std::string ReadWhole(const char16_t* path) {
    CSSFiles file;
    if (package_.OpenStream(path, &file) != S_OK) return "<no stream>";
    CByteBuffer buffer;
    if (file.ReadAll(&buffer) != S_OK) return "<no read>";
    return Content(buffer);
  }

  TempDir dir_;
  CSSFileSystem package_;
};

TEST_F(SSFileSystemTest, ReadsLeaveNoNodesBehind) {
  EXPECT_EQ(ReadWhole(u"skininfo-ver2.0.xml"), "<a/>");
  EXPECT_EQ(ReadWhole(u"img\\a.png"), "apng");
  EXPECT_EQ(ReadWhole(u"IMG/Sub\\C.PNG"), "cpng");
  // Nothing was closed by hand: the counts are zero because the file objects inside ReadWhole are
  // already gone.
  EXPECT_EQ(package_.StorageNodeCount(), 0u);
  EXPECT_EQ(package_.StreamNodeCount(), 0u);
  EXPECT_TRUE(package_.HasRoot());  // a read-only package keeps its root
}

TEST_F(SSFileSystemTest, OpenStorageSharingCounts) {
  CSSFiles a;
  CSSFiles b;
  CSSFiles c;
  ASSERT_EQ(package_.OpenStream(u"img\\a.png", &a), S_OK);
  ASSERT_EQ(package_.OpenStream(u"img\\b.png", &b), S_OK);
  ASSERT_EQ(package_.OpenStream(u"img\\sub\\c.png", &c), S_OK);
  EXPECT_EQ(package_.StorageNodeCount(), 2u);  // img and img\sub, shared
  EXPECT_EQ(package_.StreamNodeCount(), 3u);
  EXPECT_EQ(a.Close(), S_OK);
  EXPECT_EQ(a.Close(), E_FAIL);  // unbound now
  // Closing a lets no storage go: b still needs img, and c needs img\sub. Closing c then frees
  // img\sub (2 to 1), and closing b frees img (1 to 0).
  EXPECT_EQ(package_.StorageNodeCount(), 2u);
  EXPECT_EQ(c.Close(), S_OK);
  EXPECT_EQ(package_.StorageNodeCount(), 1u);
  EXPECT_EQ(b.Close(), S_OK);
  EXPECT_EQ(package_.StorageNodeCount(), 0u);
  EXPECT_EQ(package_.StreamNodeCount(), 0u);
}

TEST_F(SSFileSystemTest, ReusesAnOpenStreamOfTheSamePath) {
  CSSFiles first;
  CSSFiles second;
  ASSERT_EQ(package_.OpenStream(u"img\\a.png", &first), S_OK);
  uint32_t at = 0;
  // Moving the first file to 2 exposes a second open that keeps the old position, since it would
  // answer 2 and not 0.
  ASSERT_EQ(first.Seek(2, FILE_BEGIN, &at), S_OK);
  ASSERT_EQ(package_.OpenStream(u"img\\a.png", &second), S_OK);
  EXPECT_EQ(package_.StreamNodeCount(), 1u);
  uint64_t position = 9;
  EXPECT_EQ(second.GetPosition64(&position), S_OK);
  EXPECT_EQ(position, 0u);  // reuse starts at the beginning
  BOOL dirty = 1;
  EXPECT_EQ(second.IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, 0);
  // A path differing only in case finds the same node; the second stream it opened is let go.
  CSSFiles third;
  ASSERT_EQ(package_.OpenStream(u"IMG\\A.png", &third), S_OK);
  EXPECT_EQ(package_.StreamNodeCount(), 1u);
  first.Close();
  second.Close();
  third.Close();
  EXPECT_EQ(package_.StreamNodeCount(), 0u);
  EXPECT_EQ(package_.StorageNodeCount(), 0u);
}

// In img\missing.png the folder exists and the stream does not, so a folder node left over from
// the failed open would show as a count of 1.
TEST_F(SSFileSystemTest, FailuresLeaveNothingCounted) {
  struct Case {
    const char16_t* path;
    HRESULT expected;
  } cases[] = {
      {u"img\\", E_FAIL},              // empty name part
      {u"img\\sub\\", E_FAIL},
      {u"\\img\\a.png", E_FAIL},       // a folder path beginning with a separator
      {u"missing\\a.png", E_FAIL},
      {u"img\\missing.png", E_FAIL},
      {u"img\\sub\\..\\a.png", E_FAIL},  // ".." is only a name in a package
      {u"img", E_FAIL},                // a storage is no stream
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    CSSFiles file;
    EXPECT_EQ(package_.OpenStream(c.path, &file), c.expected);
    EXPECT_FALSE(file.IsBound());
    EXPECT_EQ(package_.StorageNodeCount(), 0u);
    EXPECT_EQ(package_.StreamNodeCount(), 0u);
  }
  CSSFiles file;
  EXPECT_EQ(package_.OpenStream(nullptr, &file), E_INVALIDARG);
  EXPECT_EQ(package_.OpenStream(u"a", nullptr), E_INVALIDARG);
}

// The calls run on one open stream of four bytes, apng, and build on the position that earlier
// calls left, so their order matters.
TEST_F(SSFileSystemTest, StreamFileSlots) {
  CSSFiles file;
  ASSERT_EQ(package_.OpenStream(u"img\\a.png", &file), S_OK);
  WCHAR text[32];
  EXPECT_EQ(file.GetFileName(text, 32), S_OK);
  EXPECT_EQ(std::u16string(text), u"a.png");
  EXPECT_EQ(file.GetFilePath(text, 32), S_OK);
  EXPECT_EQ(std::u16string(text), u"img\\a.png");
  uint32_t length = 0;
  EXPECT_EQ(file.GetLength(&length), S_OK);
  EXPECT_EQ(length, 4u);
  uint32_t at = 0;
  EXPECT_EQ(file.SeekToEnd(&at), S_OK);
  EXPECT_EQ(at, 4u);
  BOOL atEnd = 0;
  EXPECT_EQ(file.IsEOF(&atEnd), S_OK);
  EXPECT_EQ(atEnd, 1);
  // From the end, 4 - 3 gives 1; from there another -3 would be -2, which fails and sets the out
  // position to 0.
  EXPECT_EQ(file.Seek(-3, FILE_END, &at), S_OK);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(file.Seek(-3, FILE_CURRENT, &at), E_FAIL);
  EXPECT_EQ(at, 0u);
  uint64_t at64 = 0;
  // An absolute seek, so that the read does not depend on where the failed seek left the stream.
  // From 1 the buffer of 8 gets the 3 bytes left, and such a short read is still S_OK.
  EXPECT_EQ(file.Seek64(1, FILE_BEGIN, &at64), S_OK);
  char buf[8];
  FileDataBlock block{buf, sizeof buf};
  uint32_t got = 0;
  EXPECT_EQ(file.Read(&block, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "png");
  EXPECT_EQ(file.SeekToEnd64(&at64), S_OK);
  EXPECT_EQ(at64, 4u);
  EXPECT_EQ(file.GetLength64(&at64), S_OK);
  EXPECT_EQ(at64, 4u);
  // Streams are open for reading only.
  EXPECT_EQ(file.Write(&block), E_FAIL);
  EXPECT_EQ(file.SetLength(1), E_FAIL);
  EXPECT_EQ(file.SetLength64(1), E_FAIL);
  BOOL dirty = 1;
  EXPECT_EQ(file.IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, 0);
  FileDataBlock nothing{buf, 0};
  EXPECT_EQ(file.Write(&nothing), E_FAIL);
  // The shared ReadAll reads from the current position.
  EXPECT_EQ(file.Seek(2, FILE_BEGIN, nullptr), S_OK);
  CByteBuffer buffer;
  EXPECT_EQ(file.ReadAll(&buffer), S_OK);
  EXPECT_EQ(Content(buffer), "ng");  // GetLength is the whole length; the read stops at the end
}

// An unbound file answers with two failure codes: E_NOTIMPL from Write and the 64-bit calls,
// E_FAIL from the others that need a stream. IsDirty still succeeds. A null pointer gives
// E_INVALIDARG even here, so arguments are checked before the binding.
TEST_F(SSFileSystemTest, UnboundStreamFileAnswers) {
  CSSFiles file;
  uint64_t at64 = 5;
  uint32_t at = 5;
  BOOL flag = 5;
  CByteBuffer buffer;
  char buf[4];
  FileDataBlock block{buf, 4};
  // The calls run while the table is built, in the order of its rows, since a braced list is
  // evaluated left to right. They share at, at64 and flag, so the checks after the loop see what
  // the last call using each one left.
  struct Case {
    const char* slot;
    HRESULT got;
    HRESULT expected;
  } cases[] = {
      {"GetPosition64", file.GetPosition64(&at64), E_NOTIMPL},
      {"IsEOF", file.IsEOF(&flag), E_FAIL},
      {"Close", file.Close(), E_FAIL},
      {"SeekToEnd", file.SeekToEnd(&at), E_FAIL},
      {"SeekToBegin", file.SeekToBegin(), E_FAIL},
      {"Seek", file.Seek(0, FILE_BEGIN, &at), E_FAIL},
      {"SetLength", file.SetLength(0), E_FAIL},
      {"GetLength", file.GetLength(&at), E_FAIL},
      {"ReadToBuffer", file.ReadToBuffer(1, &buffer), E_FAIL},
      {"ReadAll", file.ReadAll(&buffer), E_FAIL},
      {"Read", file.Read(&block, &at), E_FAIL},
      {"Write", file.Write(&block), E_NOTIMPL},
      {"SeekToEnd64", file.SeekToEnd64(&at64), E_NOTIMPL},
      {"Seek64", file.Seek64(0, FILE_BEGIN, &at64), E_NOTIMPL},
      {"SetLength64", file.SetLength64(0), E_NOTIMPL},
      {"GetLength64", file.GetLength64(&at64), E_NOTIMPL},
      {"IsDirty", file.IsDirty(&flag), S_OK},
      {"null out", file.GetLength(nullptr), E_INVALIDARG},
      {"null block", file.Read(nullptr, nullptr), E_INVALIDARG},
      {"null buffer", file.ReadToBuffer(1, nullptr), E_INVALIDARG},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.slot;
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(at, 0u);  // Read clears the count first
}

TEST_F(SSFileSystemTest, EmptyStreamReadsAsNoBlock) {
  CSSFiles file;
  ASSERT_EQ(package_.OpenStream(u"empty", &file), S_OK);
  CByteBuffer buffer;
  // The buffer starts with three old bytes, so the checks prove that reading an empty stream drops
  // the former content.
  ASSERT_TRUE(buffer.Assign(3, "old"));
  EXPECT_EQ(file.ReadAll(&buffer), S_OK);
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.size, 0u);
}

// Without a root OpenStream answers E_INVALIDARG, unlike the E_FAIL for a path that an open
// package does not hold. Junk content and a missing file both end this way.
TEST(SSFileSystem, PackageThatDoesNotOpen) {
  TempDir dir;
  dir.Write("junk.skn", std::string(2000, 'j'));
  CSSFileSystem package;
  package.OpenReadOnly(dir.Engine("junk.skn").c_str());
  EXPECT_FALSE(package.HasRoot());
  CSSFiles file;
  EXPECT_EQ(package.OpenStream(u"skininfo-ver2.0.xml", &file), E_INVALIDARG);
  CSSFileSystem missing;
  missing.OpenReadOnly(dir.Engine("missing.skn").c_str());
  EXPECT_FALSE(missing.HasRoot());
  EXPECT_EQ(missing.OpenStream(u"x", &file), E_INVALIDARG);
  // A file that turns into a package later opens at the next stream open.
  CompoundFileWriter writer;
  writer.AddFile(u"x", "later");
  ASSERT_TRUE(writer.WriteTo(dir.Host("junk.skn")));
  EXPECT_EQ(package.OpenStream(u"x", &file), S_OK);
}

}  // namespace
