// Arbitrary bytes as the dialog document of an unpacked skin whose pictures are the example
// skin's: the skin is loaded through the exports and every preview is drawn in both display
// styles, so hostile sizes, margins, fonts and trees reach the windows' layout and drawing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/LibraryMain.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "platform/TextBackend.h"
#include "platform/WinString.h"

namespace {

namespace fs = std::filesystem;

struct SkinFolder {
  fs::path path;
  std::u16string enginePath;

  SkinFolder() {
    path = fs::temp_directory_path() / ("skneng_fuzz_skin_" + std::to_string(getpid()));
    fs::create_directories(path);
    const fs::path example = fs::path(SKNENG_SOURCE_DIR) / "examples" / "example-skin";
    for (const auto& entry : fs::directory_iterator(example)) {
      if (entry.path().filename() != "skinConfig2.0.xml")
        fs::copy_file(entry.path(), path / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    enginePath = Utf8ToUtf16(path.string());
    UseTestTextBackend();
    DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
  }
  // The library stays attached until the process ends, as in a host that never unloads it.
  ~SkinFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

SkinFolder& Folder() {
  static SkinFolder folder;
  return folder;
}

void DrawPreviews() {
  for (int style = 0; style < 2; ++style) {
    OndrixSknEng_SetDisplayStyle(style, style);
    CMemDIBSprite* whole = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetSkinPreview(&whole, &skinOk, 0xFFFFFFFF, 9, 1);
    delete whole;
    CMemDIBSprite* comp = nullptr;
    CMemDIBSprite* cand = nullptr;
    CMemDIBSprite* both = nullptr;
    OndrixSknEng_GetCompCandPreview(&comp, &cand, &both, &skinOk, 1, 1, 0xFF000000);
    delete comp;
    delete cand;
    delete both;
  }
  CMemDIBSprite* status = nullptr;
  int skinOk = 0;
  OndrixSknEng_GetStatusBarPreview(&status, &skinOk, 1, 1, 0);
  delete status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkinFolder& folder = Folder();
  {
    std::ofstream out(folder.path / "skinConfig2.0.xml", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The built-in skin first, so that the folder is loaded anew every time.
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 0);
  OndrixSknEng_LoadSkinFile(folder.enginePath.c_str(), 2, 0, 1);
  DrawPreviews();
  return 0;
}
