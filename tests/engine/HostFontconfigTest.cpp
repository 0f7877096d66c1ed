// A host that draws its own text with fontconfig loads and unloads the library: the library
// must leave the process-wide fontconfig state alone, or the host aborts when fontconfig later
// finds its caches torn down under the patterns it still holds.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"

namespace {

std::string LibraryPath() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "libskneng.so").string();
}

FcPattern* MatchSans() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// Runs in a child: the host's fontconfig use around a load, a preview with real text and an unload.
[[noreturn]] void HostRound(const std::string& library) {
  FcInit();
  FcPattern* before = MatchSans();
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::_Exit(2);
  auto load = reinterpret_cast<decltype(&OndrixSknEng_LoadSkinFile)>(dlsym(handle, "OndrixSknEng_LoadSkinFile"));
  auto preview = reinterpret_cast<decltype(&OndrixSknEng_GetSkinPreview)>(dlsym(handle, "OndrixSknEng_GetSkinPreview"));
  if (!load || !preview) std::_Exit(3);
  load(nullptr, 0, 0, 1);
  CMemDIBSprite* picture = nullptr;
  int skinOk = 0;
  if (!preview(&picture, &skinOk, 0xFFFFFFFF, 9, 1) || !picture) std::_Exit(4);
  delete picture;
  dlclose(handle);
  FcPattern* after = MatchSans();
  if (after) FcPatternDestroy(after);
  if (before) FcPatternDestroy(before);
  FcFini();
  std::_Exit(0);
}

TEST(HostFontconfigTest, UnloadingTheLibraryLeavesTheHostsFontconfigUsable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string library = LibraryPath();
  EXPECT_EXIT(HostRound(library), testing::ExitedWithCode(0), "");
}

}  // namespace
