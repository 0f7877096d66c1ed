// The preview host: loads the skin engine library at run time, as an input method's settings
// program does, points it at a skin (or at none, for the built-in skin), and writes the
// whole-skin, status-bar and composition/candidate previews as PNG files with straight alpha.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "include/skneng.h"
#include "tools/common/LibraryExports.h"
#include "tools/common/PngWriter.h"
#include "tools/preview/PreviewOptions.h"

namespace {

// The library and its seven exports.
struct Library : LibraryExports {
  void* handle = nullptr;
};

bool OpenLibrary(const std::string& path, Library* lib) {
  lib->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle) {
    std::fprintf(stderr, "skneng_preview: cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  std::string missing;
  if (lib->Bind(lib->handle, &missing)) return true;
  std::fprintf(stderr, "skneng_preview: the library has no export %s\n", missing.c_str());
  return false;
}

// Creates the output folder when missing and proves that a file can be written in it.
bool PrepareOutput(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "skneng_preview: cannot create the output folder %s\n", dir.c_str());
    return false;
  }
  const std::string probe = (std::filesystem::path(dir) / ".skneng_preview_probe").string();
  FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "skneng_preview: the output folder %s is not writable\n", dir.c_str());
    return false;
  }
  std::fclose(file);
  std::remove(probe.c_str());
  return true;
}

// Writes one picture and deletes it (the caller owns every picture the library hands out).
// Returns false only for a picture that could not be written.
bool WritePicture(CMemDIBSprite* picture, const std::string& dir, const char* name, int* written) {
  if (!picture) return true;
  pngwriter::BgraImage image;
  image.pixels = picture->GetBits();
  image.width = picture->GetWidth();
  image.height = picture->GetHeight();
  image.bottomUp = true;
  const std::string path = (std::filesystem::path(dir) / name).string();
  const bool ok = pngwriter::WritePng(path, image);
  delete picture;
  if (!ok) {
    std::fprintf(stderr, "skneng_preview: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", path.c_str(), image.width, image.height);
  ++*written;
  return true;
}

void DeleteAll(CMemDIBSprite* a, CMemDIBSprite* b) {
  delete a;
  delete b;
}

// An installed host takes the library installed beside it; otherwise the one of this build.
std::string DefaultLibrary() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed = self.parent_path() / SKNENG_INSTALLED_LIBRARY;
    if (std::filesystem::is_regular_file(installed, error)) return installed.string();
  }
  return SKNENG_DEFAULT_LIBRARY;
}

int Run(const preview::Options& options) {
  if (!PrepareOutput(options.outDir)) return preview::kExitBadOutput;
  Library lib;
  const std::string libraryPath = options.library.empty() ? DefaultLibrary() : options.library;
  if (!OpenLibrary(libraryPath, &lib)) {
    if (lib.handle != nullptr) dlclose(lib.handle);
    return preview::kExitBadLibrary;
  }

  lib.setDisplayStyle(options.style, options.subStyle);
  if (options.skinPath.empty()) {
    lib.loadSkinFile(nullptr, 0, 0, 1);
  } else {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(options.skinPath, ec).string();
    const std::string path = ec ? options.skinPath : absolute;
    const int mode = options.loadMode >= 0 ? options.loadMode : preview::LoadModeForPath(path);
    const std::u16string wide = preview::Utf8ToUtf16(path);
    lib.loadSkinFile(wide.c_str(), mode, 0, 1);
  }

  const DWORD background = preview::ToLibraryColour(options.background);
  int written = 0;
  bool ok = true;
  int skinOk = 0;
  CMemDIBSprite* skin = nullptr;
  lib.getSkinPreview(&skin, &skinOk, background, options.candidateCount, options.statusBar ? 1 : 0);
  ok = WritePicture(skin, options.outDir, "skin.png", &written) && ok;

  if (options.statusBar) {
    CMemDIBSprite* status = nullptr;
    int statusOk = 0;
    lib.getStatusBarPreview(&status, &statusOk, 1, 1, background);
    ok = WritePicture(status, options.outDir, "status.png", &written) && ok;
  }

  CMemDIBSprite* comp = nullptr;
  CMemDIBSprite* cand = nullptr;
  CMemDIBSprite* combined = nullptr;
  int compOk = 0;
  lib.getCompCandPreview(&comp, &cand, &combined, &compOk, 1, 1, background);
  DeleteAll(comp, cand);
  ok = WritePicture(combined, options.outDir, "compcand.png", &written) && ok;

  if (options.skinPath.empty()) {
    std::printf("skin: none given, the built-in skin was drawn\n");
  } else if (skinOk) {
    std::printf("skin: used %s\n", options.skinPath.c_str());
  } else {
    std::printf("skin: %s could not be used, the built-in skin was drawn instead\n", options.skinPath.c_str());
  }
  // Every picture is deleted by now: unloading detaches the library and frees its engine.
  dlclose(lib.handle);
  if (!ok) return preview::kExitBadOutput;
  if (written == 0) {
    std::fprintf(stderr, "skneng_preview: the library made no picture\n");
    return preview::kExitNoPicture;
  }
  return preview::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  preview::Options options;
  std::string error;
  if (!preview::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "skneng_preview: %s\n%s", error.c_str(), preview::UsageText().c_str());
    return preview::kExitBadOption;
  }
  if (options.help) {
    std::fputs(preview::UsageText().c_str(), stdout);
    return preview::kExitOk;
  }
  return Run(options);
}
