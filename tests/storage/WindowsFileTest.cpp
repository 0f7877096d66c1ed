// Plain files behind the file interface.
#include "storage/WindowsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/ByteBuffer.h"
#include "storage/WindowsFileSystem.h"
#include "tests/storage/StorageTestSupport.h"

namespace {

using storagetest::TempDir;

TEST(WindowsFile, ReadAllLeavesTwoZeroBytesAndRefusesEmptyFiles) {
  TempDir dir;
  std::string bytes = storagetest::Pattern(1000);
  dir.Write("f.bin", bytes);
  dir.Write("empty.bin", "");
  CWindowsFile file;
  ASSERT_TRUE(file.Open(dir.Engine("f.bin").c_str(), u"f.bin"));
  CByteBuffer buffer;
  ASSERT_EQ(file.ReadAll(&buffer), S_OK);
  EXPECT_EQ(buffer.size, 1000u);
  // The 1000 bytes of content plus two zero bytes behind them; size leaves the two out.
  EXPECT_EQ(buffer.capacity, 1002u);
  EXPECT_EQ(storagetest::Content(buffer), bytes);
  EXPECT_EQ(buffer.data[1000], 0);
  EXPECT_EQ(buffer.data[1001], 0);
  BOOL atEnd = 0;
  EXPECT_EQ(file.IsEOF(&atEnd), S_OK);
  EXPECT_EQ(atEnd, 1);
  EXPECT_EQ(file.ReadAll(&buffer), S_OK);  // from the current position: nothing is left
  EXPECT_EQ(buffer.size, 0u);

  CWindowsFile empty;
  ASSERT_TRUE(empty.Open(dir.Engine("empty.bin").c_str(), u"empty.bin"));
  CByteBuffer none;
  // A file without any bytes is an error, unlike the read at the end of a longer file above, which
  // succeeds with size 0. The null data checked next shows that no memory was handed out.
  EXPECT_EQ(empty.ReadAll(&none), E_INVALIDARG);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(empty.ReadAll(nullptr), E_INVALIDARG);
}

TEST(WindowsFile, OpenRefusesLongPathsFoldersAndDevices) {
  TempDir dir;
  std::string folder = std::string(100, 'a');
  // Length of the host path up to the last name: temporary folder, '/', 100 letters, '/'. With a
  // temporary folder of 20 characters base is 122, so 137 'b' give exactly 259 and 138 'c' give
  // 260. base has to stay below 259, as the subtraction is unsigned. The long middle folder keeps
  // the last name under the usual 255-byte limit for one name.
  size_t base = dir.Host().size() + 1 + folder.size() + 1;
  std::string name259 = folder + "/" + std::string(259 - base, 'b');
  std::string name260 = folder + "/" + std::string(260 - base, 'c');
  dir.Write(name259, "x");
  dir.Write(name260, "x");
  // Opening a FIFO for reading normally blocks until a writer appears, so an Open that did not
  // refuse it by its kind could hang here.
  ASSERT_EQ(mkfifo(dir.Host("fifo").c_str(), 0600), 0);
  CWindowsFile file;
  EXPECT_TRUE(file.Open(dir.Engine(name259).c_str(), u"r"));
  EXPECT_FALSE(file.Open(dir.Engine(name260).c_str(), u"r"));
  for (const char* name : {"", "missing", "fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(file.Open(dir.Engine(name).c_str(), u"r"));
  }
  // The device exists and can be read, so it is refused for its kind. The "." step is there for
  // the GetFilePath check below, which expects it gone.
  EXPECT_FALSE(file.Open(u"\\dev\\.\\null", u"r"));
  // The paths stay set after a failed open; the full path is the system's full form.
  WCHAR text[300];
  EXPECT_EQ(file.GetFilePath(text, 300), S_OK);
  EXPECT_EQ(std::u16string(text), u"\\dev\\null");
  EXPECT_EQ(file.GetFileName(text, 300), S_OK);
  EXPECT_EQ(std::u16string(text), u"r");
  EXPECT_FALSE(file.Open(nullptr, u"r"));
}

TEST(WindowsFile, NameCopiesAreBounded) {
  TempDir dir;
  dir.Write("f", "x");
  CWindowsFile file;
  ASSERT_TRUE(file.Open(dir.Engine("f").c_str(), u"name"));
  WCHAR text[8] = {u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?'};
  // The second argument counts units with the terminator, so four letters need 5.
  EXPECT_EQ(file.GetFileName(text, 5), S_OK);
  EXPECT_EQ(std::u16string(text), u"name");
  // Fresh marks, so that the checks below can tell a written unit from an untouched one.
  std::fill(text, text + 8, u'?');
  EXPECT_EQ(file.GetFileName(text, 4), E_FAIL);  // no room for the terminator
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(text[1], u'?');  // nothing written past the start
  // The full path needs more than the 7 units that fit before the terminator.
  EXPECT_EQ(file.GetFilePath(text, 8), E_FAIL);
  EXPECT_EQ(file.GetFileName(nullptr, 8), E_FAIL);
}

TEST(WindowsFile, SeeksLengthsAndWrites) {
  TempDir dir;
  dir.Write("f", storagetest::Pattern(5000));
  CWindowsFile file;
  ASSERT_TRUE(file.Open(dir.Engine("f").c_str(), u"f"));
  uint32_t at = 1;
  uint64_t at64 = 1;
  uint32_t length = 0;
  EXPECT_EQ(file.GetLength(&length), S_OK);
  EXPECT_EQ(length, 5000u);
  EXPECT_EQ(file.Seek(100, FILE_BEGIN, &at), S_OK);
  EXPECT_EQ(at, 100u);
  EXPECT_EQ(file.Seek(-50, FILE_CURRENT, &at), S_OK);
  EXPECT_EQ(at, 50u);
  // 50 - 51 would land before the start. The reported position becomes 0, which is not the real
  // one: that stays 50, as the next query shows.
  EXPECT_EQ(file.Seek(-51, FILE_CURRENT, &at), E_FAIL);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(file.GetPosition64(&at64), S_OK);
  EXPECT_EQ(at64, 50u);  // a failed seek leaves the position
  EXPECT_EQ(file.Seek(0, 7, &at), E_FAIL);
  EXPECT_EQ(file.SeekToEnd(&at), S_OK);
  EXPECT_EQ(at, 5000u);
  // A negative offset counts back from the end: 5000 - 1 = 4999, the last byte.
  EXPECT_EQ(file.Seek64(-1, FILE_END, &at64), S_OK);
  EXPECT_EQ(at64, 4999u);
  EXPECT_EQ(file.SeekToEnd64(&at64), S_OK);
  EXPECT_EQ(at64, 5000u);
  EXPECT_EQ(file.SeekToBegin(), S_OK);
  char buf[10];
  FileDataBlock block{buf, sizeof buf};
  uint32_t got = 0;
  EXPECT_EQ(file.Read(&block, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(file.Write(&block), E_FAIL);        // opened for reading
  EXPECT_EQ(file.SetLength(10), E_FAIL);
  BOOL dirty = 1;
  EXPECT_EQ(file.IsDirty(&dirty), S_OK);
  EXPECT_EQ(dirty, 0);
  EXPECT_EQ(file.Read(nullptr, &got), E_INVALIDARG);
  EXPECT_EQ(file.GetLength(nullptr), E_INVALIDARG);
  EXPECT_EQ(file.IsEOF(nullptr), E_INVALIDARG);
}

TEST(WindowsFile, ClosedFileAnswers) {
  CWindowsFile file;
  // The 7s tell a written zero from an untouched value: on a closed file Read sets its count to 0
  // and Seek64 its position to 0, while the 7 in at64 outlasts GetPosition64 and GetLength64.
  uint64_t at64 = 7;
  uint32_t at = 7;
  BOOL flag = 0;
  CByteBuffer buffer;
  char buf[4];
  FileDataBlock block{buf, 4};
  EXPECT_EQ(file.ReadToBuffer(4, &buffer), E_INVALIDARG);
  EXPECT_EQ(file.Read(&block, &at), E_INVALIDARG);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(file.Write(&block), E_INVALIDARG);
  EXPECT_EQ(file.GetPosition64(&at64), E_FAIL);
  EXPECT_EQ(file.GetLength(&at), E_FAIL);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(file.GetLength64(&at64), E_FAIL);
  EXPECT_EQ(at64, 7u);  // untouched
  EXPECT_EQ(file.Seek(0, FILE_BEGIN, &at), E_FAIL);
  EXPECT_EQ(file.Seek64(0, FILE_BEGIN, &at64), E_FAIL);
  EXPECT_EQ(at64, 0u);
  // These two succeed on a closed file although Seek fails there, and SeekToEnd accepts a null
  // result pointer.
  EXPECT_EQ(file.SeekToEnd(nullptr), S_OK);
  EXPECT_EQ(file.SeekToBegin(), S_OK);
  EXPECT_EQ(file.IsDirty(&flag), S_OK);
  EXPECT_EQ(file.IsEOF(&flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(file.Close(), S_OK);
}

TEST(WindowsFile, FilesOf4GiBOrMore) {
  TempDir dir;
  {
    std::ofstream(dir.Host("big")) << "";
  }
  // truncate needs an existing file, hence the empty one written first, and extends it without
  // writing data. The length 2^32 + 5 would become 5 if cut to 32 bits, a wrong value that looks
  // like a real one.
  if (truncate(dir.Host("big").c_str(), (int64_t{1} << 32) + 5) != 0) GTEST_SKIP() << "no sparse files here";
  CWindowsFile file;
  ASSERT_TRUE(file.Open(dir.Engine("big").c_str(), u"big"));
  uint32_t length = 0;
  EXPECT_EQ(file.GetLength(&length), E_FAIL);
  EXPECT_EQ(length, 0xFFFFFFFFu);
  uint64_t length64 = 0;
  EXPECT_EQ(file.GetLength64(&length64), S_OK);
  EXPECT_EQ(length64, (uint64_t{1} << 32) + 5);
  CByteBuffer buffer;
  EXPECT_EQ(file.ReadAll(&buffer), E_FAIL);
  uint32_t at = 1;
  EXPECT_EQ(file.Seek(-2, FILE_END, &at), E_FAIL);  // beyond what 32 bits reach
  uint64_t at64 = 0;
  EXPECT_EQ(file.GetPosition64(&at64), S_OK);
  EXPECT_EQ(at64, 0u);
  EXPECT_EQ(file.Seek64(-2, FILE_END, &at64), S_OK);
  EXPECT_EQ(at64, (uint64_t{1} << 32) + 3);
  BOOL atEnd = 1;
  EXPECT_EQ(file.IsEOF(&atEnd), S_OK);
  EXPECT_EQ(atEnd, 0);
}

TEST(WindowsFileSystem, OpensRelativeToTheRoot) {
  TempDir dir;
  dir.Write("skin/img/a.png", "png");
  CWindowsFileSystem root;
  // SetRoot answers 1 for a folder that exists and 0 for the missing one below.
  EXPECT_EQ(root.SetRoot(dir.Engine("skin").c_str()), 1);
  CWindowsFile file;
  EXPECT_EQ(root.OpenFile(&file, u"img\\a.png"), S_OK);
  CByteBuffer buffer;
  EXPECT_EQ(file.ReadAll(&buffer), S_OK);
  EXPECT_EQ(storagetest::Content(buffer), "png");
  EXPECT_EQ(root.OpenFile(&file, u"img\\missing.png"), E_FAIL);
  EXPECT_EQ(root.OpenFile(nullptr, u"x"), E_INVALIDARG);
  EXPECT_EQ(root.OpenFile(&file, nullptr), E_INVALIDARG);
  CWindowsFileSystem made;
  // Only read through: a missing root is reported, not created, and neither is a missing folder.
  EXPECT_EQ(made.SetRoot(dir.Engine("new\\root").c_str()), 0);
  EXPECT_EQ(made.OpenFile(&file, u"sub\\x.png"), E_FAIL);
  // Looks at "new", the topmost missing folder, so it would catch a created root as well as a
  // created "sub" inside it.
  EXPECT_FALSE(std::filesystem::exists(dir.Host("new")));
}

}  // namespace
