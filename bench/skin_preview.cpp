// Whole previews through the exports, with the real text backend: what a host pays for one
// picture of the built-in skin and of the example skin, redrawn each time (a display-style change
// makes every window lay out and draw again), and for loading a skin folder.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/LibraryMain.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "platform/WinString.h"

namespace {

const std::u16string kExampleSkin = Utf8ToUtf16(std::string(SKNENG_SOURCE_DIR) + "/examples/example-skin");

class Library {
 public:
  Library() { DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr); }
  ~Library() { DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr); }
};

void LoadSkin(const WCHAR* path) {
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 0);
  if (path) OndrixSknEng_LoadSkinFile(path, 2, 0, 1);
}

void RedrawnPreviews(benchmark::State& state, const WCHAR* path) {
  Library library;
  LoadSkin(path);
  int style = 0;
  for (auto _ : state) {
    style ^= 1;
    OndrixSknEng_SetDisplayStyle(style, 0);
    CMemDIBSprite* picture = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFFFFFFFF, 9, 1);
    benchmark::DoNotOptimize(picture);
    delete picture;
  }
}

void BM_BuiltinSkinPreview(benchmark::State& state) { RedrawnPreviews(state, nullptr); }
void BM_ExampleSkinPreview(benchmark::State& state) { RedrawnPreviews(state, kExampleSkin.c_str()); }

void BM_ExampleSkinLoad(benchmark::State& state) {
  Library library;
  for (auto _ : state) LoadSkin(kExampleSkin.c_str());
}

BENCHMARK(BM_BuiltinSkinPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExampleSkinPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExampleSkinLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
