// The skin file manager over packages (ours and ones built by an independent tool) and folders.
#include "storage/SkinFileMgr.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/WinString.h"
#include "storage/PackageFormat.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/PackageCorrupter.h"

// Runs CSkinFileMgr through Open, AllocFile, FreeFile and Close over packages and plain folders.
// Several tests lay out the files of SkinFiles on disk or in a package, then read them back by
// path and compare bytes, with Alloc turning each result into text. Packages come from
// CompoundFileWriter, from deliberate damage to its output, and from the external gsf program,
// which is started with this process's environment. A buffer handed out stays counted in the
// manager until FreeFile or Close, and several tests check that count.
extern char** environ;

namespace {

using storagetest::Pattern;
using storagetest::TempDir;
using testsupport::CompoundFileOptions;
using testsupport::CompoundFileWriter;

// What AllocFile hands out, or "<fail>".
std::string Alloc(CSkinFileMgr& files, const char16_t* folder, const char16_t* name, void** keep = nullptr) {
  // Both out values start at something no good answer has, so AllocFile must set them: null on
  // failure, null with size 0 for an empty file. Null with another size is reported as bad.
  void* data = reinterpret_cast<void*>(1);
  int size = -1;
  if (!files.AllocFile(folder, name, &data, &size)) {
    EXPECT_EQ(data, nullptr);
    return "<fail>";
  }
  // The buffer is not freed here, so each successful call adds one to the manager's count, and a
  // kept pointer stays valid after the return.
  if (keep) *keep = data;
  if (!data) return size == 0 ? "<empty>" : "<bad>";
  const char* text = static_cast<const char*>(data);
  EXPECT_EQ(text[size], 0);  // two zero bytes follow the content
  EXPECT_EQ(text[size + 1], 0);
  return std::string(text, size);
}

// The skin used in the package and folder tests, with long names of files and folders.
struct SkinFiles {
  // Other tests pick entries by index (0, 1 and 4), so new ones belong at the end. Sizes 4095,
  // 4096 and 4097 lie around 4096 bytes, below which a compound file keeps a stream in its mini
  // stream. One name is 32 characters long, one more than an element name can hold.
  std::vector<std::pair<std::u16string, std::string>> files = {
      {u"skininfo-ver2.0.xml", "<SKIN><FILE version=\"2.0\"/></SKIN>"},
      {u"img\\a.png", Pattern(4095, 1)},
      {u"img\\b.png", Pattern(4096, 2)},
      {u"img\\c.png", Pattern(4097, 3)},
      {u"img\\deeper\\d.png", Pattern(100, 4)},
      {u"a file name of thirty-two chars!", Pattern(50, 5)},
      {u"a folder name of more than thirty-one\\f.png", Pattern(5000, 6)},
      {u"empty.txt", ""},
  };
  void AddTo(CompoundFileWriter& writer) const {
    for (const auto& [path, bytes] : files) writer.AddFile(path, bytes);
  }
};

// Splits "folder\\name" into the two AllocFile arguments and reads it.
std::string AllocPath(CSkinFileMgr& files, const std::u16string& path) {
  // The last separator splits the path: img\deeper\d.png becomes folder img\deeper and name d.png.
  // A path without one is read with a null folder.
  size_t split = path.rfind(u'\\');
  if (split == std::u16string::npos) return Alloc(files, nullptr, path.c_str());
  std::u16string folder = path.substr(0, split);
  return Alloc(files, folder.c_str(), path.substr(split + 1).c_str());
}

// Modes 0, 1 and 3 open a package and need a folder and an existing file; mode 2 opens an existing
// folder and needs no file name. Other numbers fail.
TEST(SkinFileMgr, OpenModes) {
  TempDir dir;
  CompoundFileWriter writer;
  writer.AddFile(u"x", "x");
  ASSERT_TRUE(writer.WriteTo(dir.Host("blue.skn")));
  dir.MakeFolder("blue");
  std::u16string folder = dir.Engine();
  std::u16string blue = folder + u"\\blue";
  std::u16string missing = folder + u"\\missing";
  struct Case {
    int mode;
    const char16_t* folder;
    const char16_t* file;
    BOOL opened;
    bool package;
  } cases[] = {
      {1, folder.c_str(), u"blue.skn", TRUE, true},
      {1, folder.c_str(), u"missing.skn", FALSE, false},
      {1, folder.c_str(), nullptr, FALSE, false},
      {1, nullptr, u"blue.skn", FALSE, false},
      {3, folder.c_str(), u"blue.skn", TRUE, true},
      {0, folder.c_str(), u"blue.skn", TRUE, true},
      {0, folder.c_str(), nullptr, FALSE, false},
      {3, folder.c_str(), nullptr, FALSE, false},
      {2, blue.c_str(), nullptr, TRUE, false},
      {2, missing.c_str(), nullptr, FALSE, false},
      {2, nullptr, nullptr, FALSE, false},
      {7, folder.c_str(), u"blue.skn", FALSE, false},
      {-1, folder.c_str(), u"blue.skn", FALSE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " case " << (&c - cases));
    CSkinFileMgr files;
    EXPECT_EQ(files.Open(c.mode, c.folder, c.file), c.opened);
    // The mode is kept even when Open fails, 7 and -1 included, so GetMode does not tell whether
    // something is open. The folder is set only when mode 2 succeeds.
    EXPECT_EQ(files.GetMode(), c.mode);
    EXPECT_EQ(files.HasPackage(), c.package);
    EXPECT_EQ(files.GetFolder().empty(), !(c.mode == 2 && c.opened));
    files.Close();
    EXPECT_EQ(files.GetMode(), 0);
    EXPECT_FALSE(files.HasPackage());
  }
}

TEST(SkinFileMgr, EveryWriterVariantReadsBackThroughTheManager) {
  // The versions differ in sector size, 512 bytes for 3 and 4096 for 4. The container header
  // shifts the compound file within the package, in the last variant by 9 extra bytes more.
  const CompoundFileOptions variants[] = {{3, false, 0, true}, {4, false, 0, true}, {3, true, 0, true}, {4, true, 9, true}};
  SkinFiles skin;
  for (const CompoundFileOptions& options : variants) {
    SCOPED_TRACE(::testing::Message() << "version " << options.majorVersion << " header " << options.containerHeader);
    TempDir dir;
    CompoundFileWriter writer(options);
    skin.AddTo(writer);
    ASSERT_TRUE(writer.WriteTo(dir.Host("skin.skn")));
    CSkinFileMgr files;
    ASSERT_TRUE(files.Open(1, dir.Engine().c_str(), u"skin.skn"));
    for (const auto& [path, bytes] : skin.files) {
      SCOPED_TRACE(Utf16ToUtf8(path));
      EXPECT_EQ(AllocPath(files, path), bytes.empty() ? "<empty>" : bytes);
    }
    EXPECT_EQ(Alloc(files, u"IMG", u"A.PNG"), skin.files[1].second);  // short names in any case
    EXPECT_EQ(Alloc(files, nullptr, u"A FILE NAME OF THIRTY-TWO CHARS!"), "<fail>");  // a digest keeps case
    EXPECT_EQ(Alloc(files, u"img\\deeper\\..", u"a.png"), "<fail>");  // ".." is only a name here
    EXPECT_EQ(Alloc(files, nullptr, u""), "<fail>");
    EXPECT_EQ(Alloc(files, nullptr, nullptr), "<fail>");
    // Eight files plus the second reading of a.png make 9. The empty file counts too, and the
    // failed calls add nothing.
    EXPECT_EQ(files.HandedOutCount(), skin.files.size() + 1);
    files.Close();
    EXPECT_EQ(files.HandedOutCount(), 0u);
  }
}

TEST(SkinFileMgr, PackageOfAFolderTreeReadsAsTheFolderDoes) {
  TempDir dir;
  SkinFiles skin;
  for (const auto& [path, bytes] : skin.files) dir.Write("tree/" + ToSystemPath(path), bytes);
  CompoundFileWriter writer;
  ASSERT_TRUE(writer.AddTree(dir.Host("tree")));
  ASSERT_TRUE(writer.WriteTo(dir.Host("tree.skn")));
  CSkinFileMgr package;
  ASSERT_TRUE(package.Open(1, dir.Engine().c_str(), u"tree.skn"));
  CSkinFileMgr folder;
  ASSERT_TRUE(folder.Open(2, dir.Engine("tree").c_str(), nullptr));
  for (const auto& [path, bytes] : skin.files) {
    SCOPED_TRACE(Utf16ToUtf8(path));
    if (bytes.empty()) {
      EXPECT_EQ(AllocPath(package, path), "<empty>");  // the roads differ on empty files
      EXPECT_EQ(AllocPath(folder, path), "<fail>");
    } else {
      EXPECT_EQ(AllocPath(package, path), bytes);
      EXPECT_EQ(AllocPath(folder, path), bytes);
    }
  }
}

TEST(SkinFileMgr, LongNamesStoredWithoutTheirDigestAreNotFound) {
  TempDir dir;
  CompoundFileWriter writer({3, false, 0, false});
  writer.AddFile(u"short.txt", "short");
  writer.AddFile(u"01234567890123456789012345678901", "32");  // stored cut to 31 units
  ASSERT_TRUE(writer.WriteTo(dir.Host("plain.skn")));
  CSkinFileMgr files;
  ASSERT_TRUE(files.Open(1, dir.Engine().c_str(), u"plain.skn"));
  EXPECT_EQ(Alloc(files, nullptr, u"short.txt"), "short");
  EXPECT_EQ(Alloc(files, nullptr, u"01234567890123456789012345678901"), "<fail>");  // looked for by digest
}

// In package mode Open asks for a file that exists, not for a readable one. Content that is no
// compound file shows up first when AllocFile fails, so a true result from Open proves nothing
// about the content.
TEST(SkinFileMgr, FileThatIsNoPackageOpensButReadsNothing) {
  TempDir dir;
  dir.Write("junk.skn", std::string(3000, 'j'));
  CSkinFileMgr files;
  ASSERT_TRUE(files.Open(1, dir.Engine().c_str(), u"junk.skn"));
  EXPECT_EQ(Alloc(files, nullptr, u"skininfo-ver2.0.xml"), "<fail>");
  EXPECT_EQ(Alloc(files, u"img", u"a.png"), "<fail>");
}

TEST(SkinFileMgr, FolderModeReadsBelowTheSkinFolder) {
  TempDir dir;
  SkinFiles skin;
  for (const auto& [path, bytes] : skin.files) dir.Write("skins/blue/" + ToSystemPath(path), bytes);
  for (const char16_t* suffix : {u"", u"\\"}) {
    CSkinFileMgr files;
    ASSERT_TRUE(files.Open(2, (dir.Engine("skins\\blue") + suffix).c_str(), nullptr));
    EXPECT_EQ(Alloc(files, nullptr, u"skininfo-ver2.0.xml"), skin.files[0].second);
    EXPECT_EQ(Alloc(files, u"img", u"a.png"), skin.files[1].second);
    EXPECT_EQ(Alloc(files, u"img\\deeper", u"d.png"), skin.files[4].second);
    EXPECT_EQ(Alloc(files, u"IMG\\Deeper", u"D.PNG"), skin.files[4].second);  // letter case ignored
    EXPECT_EQ(Alloc(files, nullptr, u"empty.txt"), "<fail>");  // an empty plain file fails
    EXPECT_EQ(Alloc(files, nullptr, u"missing.txt"), "<fail>");
    EXPECT_EQ(Alloc(files, nullptr, u"img"), "<fail>");  // a folder is no file
  }
}

TEST(SkinFileMgr, FolderModeRefusesNamesThatLeaveTheSkin) {
  TempDir dir;
  dir.Write("skins/blue/img/a.png", "inside");
  dir.Write("skins/secret.txt", "outside");
  // A file of the same name inside img shows up if .. parts are merely dropped: img with
  // ..\..\secret.txt would then read shadow and not fail.
  dir.Write("skins/blue/img/secret.txt", "shadow");
  // One link leads to a file outside the skin, the other to the folder above it, so a path can
  // leave without any .. in its spelling.
  ASSERT_EQ(symlink(dir.Host("skins/secret.txt").c_str(), dir.Host("skins/blue/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(dir.Host("skins").c_str(), dir.Host("skins/blue/up").c_str()), 0);
  CSkinFileMgr files;
  ASSERT_TRUE(files.Open(2, dir.Engine("skins\\blue").c_str(), nullptr));
  struct Case {
    const char16_t* folder;
    const char16_t* name;
  } refused[] = {
      {nullptr, u"..\\secret.txt"}, {u"..", u"secret.txt"},      {u"img\\..\\..", u"secret.txt"},
      {u"img", u"..\\..\\secret.txt"}, {nullptr, u"link.txt"},    {u"up", u"secret.txt"},
      {nullptr, u"\\etc\\passwd"},  {u"img/../..", u"secret.txt"},
  };
  // What counts is where the path ends: img\..\.. with secret.txt ends in skins, one folder above
  // blue, and is refused.
  for (const Case& c : refused) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    EXPECT_EQ(Alloc(files, c.folder, c.name), "<fail>");
  }
  // Names that stay inside once joined below the skin folder are found: a leading separator
  // means the skin's root, and ".." that ends inside is fine.
  const Case found[] = {
      {u"img", u"a.png"},      {u"\\img", u"a.png"},          {nullptr, u"\\img\\a.png"},
      {u"img\\..\\img", u"a.png"}, {nullptr, u"img\\..\\img\\a.png"}, {u"up\\blue\\img", u"a.png"},
  };
  // The path up\blue\img leaves through the link and comes back into the skin, so it is found;
  // links as such are not refused.
  for (const Case& c : found) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    EXPECT_EQ(Alloc(files, c.folder, c.name), "inside");
  }
  EXPECT_EQ(Alloc(files, u"img", u"secret.txt"), "shadow");
  // The host's own paths are taken as given: a manager that is not open reads anything.
  CSkinFileMgr host;
  EXPECT_EQ(Alloc(host, dir.Engine("skins\\blue\\..").c_str(), u"secret.txt"), "outside");
}

// Without Open the folder argument is a full path to which the name is joined; a null folder
// leaves nothing to join, so the call fails. Letter case is ignored here too.
TEST(SkinFileMgr, HostFilesWithoutAnOpenSkin) {
  TempDir dir;
  dir.Write("photos/x.jpg", "jpeg");
  CSkinFileMgr files;
  EXPECT_EQ(Alloc(files, dir.Engine("photos").c_str(), u"x.jpg"), "jpeg");
  EXPECT_EQ(Alloc(files, dir.Engine("PHOTOS").c_str(), u"X.JPG"), "jpeg");
  EXPECT_EQ(Alloc(files, nullptr, u"x.jpg"), "<fail>");  // no folder at all
}

TEST(SkinFileMgr, BuffersAreHandedOutSeparatelyAndGivenBack) {
  TempDir dir;
  dir.Write("skin/f.xml", "<x/>");
  CSkinFileMgr files;
  ASSERT_TRUE(files.Open(2, dir.Engine("skin").c_str(), nullptr));
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(Alloc(files, nullptr, u"f.xml", &first), "<x/>");
  EXPECT_EQ(Alloc(files, nullptr, u"f.xml", &second), "<x/>");
  EXPECT_NE(first, second);
  EXPECT_EQ(files.HandedOutCount(), 2u);
  char local = 0;
  // The address is on the stack, so freeing it would be fatal; FreeFile must first find the
  // pointer among the buffers handed out.
  void* stranger = &local;
  files.FreeFile(&stranger);
  EXPECT_EQ(stranger, &local);  // not one of ours: unchanged
  files.FreeFile(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(files.HandedOutCount(), 1u);
  files.FreeFile(&first);  // null: nothing
  files.FreeFile(nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(second)), "<x/>");  // the other stays valid
  // Buffers survive a later Open; Close frees them.
  ASSERT_TRUE(files.Open(2, dir.Engine("skin").c_str(), nullptr));
  EXPECT_EQ(files.HandedOutCount(), 1u);
  // From here on second points to freed memory and must not be used.
  files.Close();
  EXPECT_EQ(files.HandedOutCount(), 0u);
}

// Broken packages open (the file exists) and then give nothing for the damaged parts.
TEST(SkinFileMgr, BrokenPackagesFailCleanly) {
  using namespace testsupport;
  // A header of 276 bytes and an extra block of 4 put the compound file at offset 280, the number
  // used for payload and for the header cut below.
  CompoundFileWriter writer({3, true, 4, true});
  writer.AddFile(u"skininfo-ver2.0.xml", "<R/>");
  // With 10000 bytes this stream is above the 4096 limit and has a sector chain of its own, 20
  // sectors of 512, which the chain cases can damage without touching the document.
  writer.AddFile(u"img\\big.png", Pattern(10000, 1));
  BuiltPackage good = writer.Build();
  const uint32_t payload = static_cast<uint32_t>(good.bytes.size() - 280);
  // Damage to one stream's chain or size costs only that stream. A directory entry that points to
  // itself, container lengths that miss the file's size by one byte, or a cut file cost the whole
  // package, the document included.
  struct Case {
    const char* what;
    BuiltPackage package;
    bool infoReads;  // whether the undamaged document still reads
  } cases[] = {
      {"chain loops", LoopStreamChain(good, u"img\\big.png"), true},
      {"chain leaves the file", ChainLeavesFile(good, u"img\\big.png"), true},
      {"size 0xFFFFFFFF", SetStreamSize(good, u"img\\big.png", 0xFFFFFFFFu), true},
      {"entry points to itself", EntryPointsToItself(good, u"img"), false},
      {"payload length one short", SetContainerLengths(good, 4, payload - 1), false},
      {"extra length one long", SetContainerLengths(good, 5, payload), false},
      {"lengths add up modulo 2^32", SetContainerLengths(good, 0xFFFFFFFFu, payload + 1), false},
      {"truncated header", TruncateTo(good, 280 + 100), false},
      {"truncated in the middle", TruncateTo(good, good.bytes.size() - 512), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("broken.skn", c.package.bytes);
    CSkinFileMgr files;
    ASSERT_TRUE(files.Open(1, dir.Engine().c_str(), u"broken.skn"));
    EXPECT_EQ(Alloc(files, u"img", u"big.png"), "<fail>");
    EXPECT_EQ(Alloc(files, nullptr, u"skininfo-ver2.0.xml"), c.infoReads ? "<R/>" : "<fail>");
  }
}

// ---- Packages written by libgsf's command-line tool, an implementation nobody here wrote.

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string candidate = list.substr(start, end - start) + "/" + program;
    // An empty part of PATH, as in a::b, is skipped and not read as the current folder.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Runs a program without a shell; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so args[0] must be a path, as FindOnPath gives.
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: waitpid runs only after a successful start, and the status is read only
  // after the wait returned this child. An end by a signal counts as failure.
  return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each segment of a path as it is stored in a package (long names in their digest form).
std::string StagedPath(const std::u16string& path) {
  std::string out;
  size_t start = 0;
  // For img\big.png the rounds take 0 to 3 and 4 to 11; start then becomes 12, past the size of
  // 11, and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string::npos) end = path.size();
    if (!out.empty()) out += '/';
    // gsf takes names as they are on disk, so long ones must be staged in digest form for the
    // manager to find them.
    out += Utf16ToUtf8(MakeStorageElementName(path.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// The compound file behind a container header with an extra block.
std::vector<uint8_t> WrapInContainer(const std::vector<uint8_t>& ole, uint32_t extra) {
  std::vector<uint8_t> out(276 + extra + ole.size(), 0);
  auto put32 = [&out](size_t at, uint32_t v) {
    // Lowest byte first: put32(8, 5) writes 05 00 00 00 at offsets 8 to 11.
    for (int k = 0; k < 4; ++k) out[at + k] = (v >> (8 * k)) & 0xFF;
  };
  put32(0, 0x5457454Bu);
  out[4] = 1;
  put32(8, extra);
  put32(12, static_cast<uint32_t>(ole.size()));
  std::copy(ole.begin(), ole.end(), out.begin() + 276 + extra);
  return out;
}

TEST(SkinFileMgr, PackagesBuiltByAnIndependentWriterReadBackByteForByte) {
  std::string gsf = FindOnPath("gsf");
  if (gsf.empty()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  SkinFiles skin;
  skin.files.push_back({u"img\\big.png", Pattern(300000, 9)});  // a chain over many FAT sectors
  // Many entries in one storage (several directory sectors, a deep tree) and deep folders.
  SkinFiles many;
  many.files.clear();
  // Sizes run from 0 for f0.png, an empty file, to 4403 for f119.png, and cross 4096 between k =
  // 110 (4070) and k = 111 (4107).
  for (int k = 0; k < 120; ++k) many.files.push_back({u"frames\\f" + FormatInt(k) + u".png", Pattern(k * 37, k)});
  many.files.push_back({u"a\\b\\c\\d\\e.png", Pattern(4097, 1)});
  int round = 0;
  for (const SkinFiles* set : {&skin, &many}) {
    SCOPED_TRACE(++round);
    TempDir dir;
    for (const auto& [path, bytes] : set->files) dir.Write("stage/" + StagedPath(path), bytes);
    std::vector<std::string> args = {gsf, "createole", dir.Host("gsf.skn")};
    // Only the entries at the top are passed; gsf brings in a folder's content by itself.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Host("stage"))) {
      args.push_back(entry.path().string());
    }
    ASSERT_TRUE(RunProgram(args));
    ASSERT_TRUE(testsupport::WriteBytes(dir.Host("gsf-container.skn"),
                                        WrapInContainer(testsupport::ReadBytes(dir.Host("gsf.skn")), 5)));
    for (const char16_t* package : {u"gsf.skn", u"gsf-container.skn"}) {
      SCOPED_TRACE(Utf16ToUtf8(package));
      CSkinFileMgr files;
      ASSERT_TRUE(files.Open(1, dir.Engine().c_str(), package));
      for (const auto& [path, bytes] : set->files) {
        SCOPED_TRACE(Utf16ToUtf8(path));
        std::string got = AllocPath(files, path);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 300000 bytes; the
        // message gives the length instead.
        EXPECT_TRUE(got == (bytes.empty() ? "<empty>" : bytes)) << got.size() << " bytes";
      }
    }
  }
}

}  // namespace
