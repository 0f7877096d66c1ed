// Skin packages through the exports: the same small skin as an unpacked folder and as packages
// (the test writer's, with and without the container header and with 512- and 4096-byte
// sectors, and gsf's where it is installed), with long names stored in their digest form,
// loaded in modes 0 to 3; every preview of a package equals that of the folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "include/skneng.h"
#include "platform/WinString.h"
#include "storage/PackageFormat.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"
#include "tests/engine/TestSkin.h"

namespace {

using Picture = std::unique_ptr<CMemDIBSprite>;
using namespace testskin;

constexpr DWORD kBackground = 0xFF336699;

// Names of 32 characters or more are stored as their digest, folders and files alike.
const char kLongFolder[] = "pictures_of_this_skin_in_one_folder";
const char kLongPicture[] = "the_background_picture_of_every_window.png";

std::vector<uint8_t> Bytes(CMemDIBSprite* picture) {
  if (!picture || !picture->GetBits()) return {};
  const size_t size = static_cast<size_t>(picture->GetWidth()) * static_cast<size_t>(picture->GetHeight()) * 4;
  std::vector<uint8_t> bytes(picture->GetBits(), picture->GetBits() + size);
  bytes.push_back(static_cast<uint8_t>(picture->GetWidth()));  // the size belongs to the picture too
  return bytes;
}

// Every preview of the current skin in both styles, as bytes, and the skin flags.
struct Previews {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<int> skinOk;
};

Previews Take() {
  Previews out;
  for (int style : {0, 1}) {
    OndrixSknEng_SetDisplayStyle(style, 1);
    CMemDIBSprite* whole = nullptr;
    int ok = -1;
    OndrixSknEng_GetSkinPreview(&whole, &ok, kBackground, 9, 1);
    out.pictures.push_back(Bytes(Picture(whole).get()));
    out.skinOk.push_back(ok);
    CMemDIBSprite* parts[3] = {};
    OndrixSknEng_GetCompCandPreview(&parts[0], &parts[1], &parts[2], &ok, 1, 1, kBackground);
    out.skinOk.push_back(ok);
    for (CMemDIBSprite* part : parts) out.pictures.push_back(Bytes(Picture(part).get()));
    CMemDIBSprite* status = nullptr;
    OndrixSknEng_GetStatusBarPreview(&status, &ok, 1, 1, kBackground);
    out.pictures.push_back(Bytes(Picture(status).get()));
    out.skinOk.push_back(ok);
  }
  return out;
}

class PackageEndToEnd : public defaultwindowtest::AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    root = std::filesystem::temp_directory_path() / ("skneng_package_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    Windows w;
    w.background = std::string(kLongFolder) + "\\" + kLongPicture;
    files = MakeSkin(0x4080C0, w);
    files[1].first = std::string(kLongFolder) + "/" + kLongPicture;
    WriteFolder(root / "skin", files);
  }
  void TearDown() override {
    AttachedLibrary::TearDown();
    std::filesystem::remove_all(root);
  }

  BOOL Load(const std::filesystem::path& path, int mode) {
    return OndrixSknEng_LoadSkinFile(Utf8ToUtf16(path.string()).c_str(), mode, 0, 1);
  }

  // The skin staged with its names in their stored form, packed by gsf; false without gsf.
  bool WriteGsfPackage(const std::filesystem::path& package) {
    if (std::system("command -v gsf >/dev/null 2>&1") != 0) return false;
    const std::filesystem::path stage = root / "stage";
    SkinFiles stored;
    for (const auto& [path, bytes] : files) {
      std::string name;
      for (const auto& part : std::filesystem::path(path)) {
        if (!name.empty()) name += "/";
        name += Utf16ToUtf8(MakeStorageElementName(Utf8ToUtf16(part.string())));
      }
      stored.emplace_back(name, bytes);
    }
    WriteFolder(stage, stored);
    std::string command = "cd '" + stage.string() + "' && gsf createole '" + package.string() + "'";
    for (const auto& entry : std::filesystem::directory_iterator(stage)) {
      command += " '" + entry.path().filename().string() + "'";
    }
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  std::filesystem::path root;
  SkinFiles files;
};

TEST_F(PackageEndToEnd, PackagesDrawAsTheirFolderInEveryPackageMode) {
  ASSERT_EQ(Load(root / "skin", 2), 1);
  const Previews folder = Take();
  for (int ok : folder.skinOk) ASSERT_EQ(ok, 1);
  // Every picture but the united style's separate candidate picture, which it never makes.
  ASSERT_EQ(std::count_if(folder.pictures.begin(), folder.pictures.end(), [](const auto& p) { return !p.empty(); }),
            static_cast<long>(folder.pictures.size()) - 1);

  struct Variant {
    const char* what;
    testsupport::CompoundFileOptions options;
  };
  const Variant variants[] = {
      {"512-byte sectors", {3, false, 0, true}},
      {"behind the container header", {3, true, 0, true}},
      {"4096-byte sectors behind a header with an extra block", {4, true, 37, true}},
  };
  std::vector<std::pair<std::string, std::filesystem::path>> packages;
  int n = 0;
  for (const Variant& v : variants) {
    const std::filesystem::path package = root / "skin" / ("blue" + std::to_string(n++) + ".skn");
    ASSERT_TRUE(WritePackage(package, files, v.options)) << v.what;
    packages.emplace_back(v.what, package);
  }
  const std::filesystem::path gsf = root / "gsf.skn";
  const bool haveGsf = WriteGsfPackage(gsf);
  if (haveGsf) packages.emplace_back("made by gsf", gsf);

  for (const auto& [what, package] : packages) {
    for (int mode : {0, 1, 3}) {
      SCOPED_TRACE(what + " in mode " + std::to_string(mode));
      ASSERT_EQ(Load(package, mode), 1);
      const Previews seen = Take();
      EXPECT_EQ(seen.skinOk, folder.skinOk);
      EXPECT_TRUE(seen.pictures == folder.pictures);
    }
  }
  // Mode 2 with a package's path opens the folder the package lies in: here the same skin.
  ASSERT_EQ(Load(packages.front().second, 2), 1);
  const Previews beside = Take();
  EXPECT_EQ(beside.skinOk, folder.skinOk);
  EXPECT_TRUE(beside.pictures == folder.pictures);
  // The long names are only found in their digest form.
  const std::filesystem::path plain = root / "plain.skn";
  ASSERT_TRUE(WritePackage(plain, files, {3, false, 0, false}));
  ASSERT_EQ(Load(plain, 1), 1);
  const Previews unhashed = Take();
  EXPECT_EQ(unhashed.skinOk, folder.skinOk);
  EXPECT_FALSE(unhashed.pictures == folder.pictures);
  if (!haveGsf) GTEST_SKIP() << "gsf is not installed: its package was not tried";
}

}  // namespace
