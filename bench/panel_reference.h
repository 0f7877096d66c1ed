// The "panel" section of the side-by-side comparison: the united composition and candidate
// window drawn through the library's exports against the same window drawn the way open-source
// input-method panels draw it with cairo and pango (a 36 x 26 rounded background stretched
// nine-slice to the window's size, a highlight rectangle, the composition line and nine numbered
// candidates as ten pango layouts, into an ARGB32 image surface), at the size of the library's
// window. Skins: the built-in one, the example skin and a large skin folder written here.
//
// Also the figures that need a fresh process: loading the library (dlopen, its constructor
// included) and loading a package skin and drawing its first whole preview, fontconfig's start
// included, each timed in a child process of this program started with --load-child; and
// fontconfig's start alone in a child of its own (what the first preview cannot go below).
//
// Needs Side, Comparison and a Clock from the including program.
#pragma once

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/LibraryMain.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "platform/WinString.h"
#include "tests/support/CompoundFileWriter.h"

extern char** environ;

namespace panel {

// Canvases and scratch blocks allocated since the program started: the including program
// counts the graphics layer's bitmap sections and its operator new[] (nothrow), which the
// drawing layer's scratch blocks use.
inline std::atomic<long> g_canvasAllocations{0};
inline std::atomic<long> g_blockAllocations{0};

// The large skin folder this run wrote; RemoveWrittenSkin deletes it.
inline std::string g_writtenSkin;

inline void RemoveWrittenSkin() {
  std::error_code ignored;
  if (!g_writtenSkin.empty()) std::filesystem::remove_all(g_writtenSkin, ignored);
}

const std::string kSourceDir = SKNENG_SOURCE_DIR;

// The sample texts the library's preview shows.
const char* const kComposition = "Havrel ke'lun";
const char* const kCandidates[] = {"柯仑", "品", "拼", "频", "聘", "贫", "拚", "颦", "榀"};

struct PanelFont {
  const char* composition;
  const char* candidates;
};

// The panel window of one size, its surface kept between draws as a panel keeps it.
class CairoPanel {
 public:
  CairoPanel(int width, int height, PanelFont font)
      : width_(width),
        height_(height),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        background_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 36, 26)),
        fontMap_(pango_cairo_font_map_get_default()),
        context_(pango_font_map_create_context(fontMap_)),
        compFont_(pango_font_description_from_string(font.composition)),
        candFont_(pango_font_description_from_string(font.candidates)) {
    DrawRoundedBackground();
  }
  ~CairoPanel() {
    pango_font_description_free(candFont_);
    pango_font_description_free(compFont_);
    g_object_unref(context_);
    cairo_surface_destroy(background_);
    cairo_surface_destroy(surface_);
  }
  CairoPanel(const CairoPanel&) = delete;
  CairoPanel& operator=(const CairoPanel&) = delete;

  void Draw() {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    NineSlice(cr);
    pango_cairo_update_context(cr, context_);
    const int margin = 8;
    int x = margin;
    const int compHeight = ShowText(cr, kComposition, compFont_, margin, 6, 0x333333);
    const int y = 6 + compHeight + 4;
    for (int i = 0; i < 9; ++i) {
      const std::string text = std::to_string(i + 1) + "." + kCandidates[i];
      PangoLayout* layout = MakeLayout(text.c_str(), candFont_);
      int w = 0;
      int h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      if (i == 0) {
        cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.35);
        cairo_rectangle(cr, x - 2, y - 1, w + 4, h + 2);
        cairo_fill(cr);
      }
      SetColour(cr, i == 0 ? 0x8A7A00 : 0x333333);
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      x += w + 10;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

 private:
  static void SetColour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  }

  PangoLayout* MakeLayout(const char* text, const PangoFontDescription* font) {
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    return layout;
  }

  int ShowText(cairo_t* cr, const char* text, const PangoFontDescription* font, int x, int y, unsigned rgb) {
    PangoLayout* layout = MakeLayout(text, font);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    SetColour(cr, rgb);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return h;
  }

  void DrawRoundedBackground() {
    cairo_t* cr = cairo_create(background_);
    const double r = 5;
    const double w = 36;
    const double h = 26;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r - 0.5, r + 0.5, r, -G_PI / 2, 0);
    cairo_arc(cr, w - r - 0.5, h - r - 0.5, r, 0, G_PI / 2);
    cairo_arc(cr, r + 0.5, h - r - 0.5, r, G_PI / 2, G_PI);
    cairo_arc(cr, r + 0.5, r + 0.5, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
  }

  // The background in nine parts: corners as they are, edges and middle stretched.
  void NineSlice(cairo_t* cr) {
    const int m = 8;
    const int sx[4] = {0, m, 36 - m, 36};
    const int sy[4] = {0, m, 26 - m, 26};
    const int dx[4] = {0, m, width_ - m, width_};
    const int dy[4] = {0, m, height_ - m, height_};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const double scaleX = double(sx[i + 1] - sx[i]) / (dx[i + 1] - dx[i]);
        const double scaleY = double(sy[j + 1] - sy[j]) / (dy[j + 1] - dy[j]);
        cairo_save(cr);
        cairo_rectangle(cr, dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(background_);
        cairo_matrix_t matrix;
        cairo_matrix_init_translate(&matrix, sx[i], sy[j]);
        cairo_matrix_scale(&matrix, scaleX, scaleY);
        cairo_matrix_translate(&matrix, -dx[i], -dy[j]);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
      }
    }
  }

  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_surface_t* background_;
  PangoFontMap* fontMap_;  // pango's, not ours
  PangoContext* context_;
  PangoFontDescription* compFont_;
  PangoFontDescription* candFont_;
};

// The example skin with every font twice as large and wider text margins: a united window of
// at least 640 x 96. Written below folder; its path.
inline std::string WriteLargeSkin(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::remove_all(folder);
  fs::copy(kSourceDir + "/examples/example-skin", folder, fs::copy_options::recursive);
  const fs::path config = folder / "skinConfig2.0.xml";
  std::ifstream in(config, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string xml = text.str();
  const std::pair<std::string, std::string> edits[] = {
      {"font_size\" value=\"12\"", "font_size\" value=\"24\""},
      {"name=\"top\" value=\"7\"", "name=\"top\" value=\"24\""},
      {"name=\"bottom\" value=\"7\"", "name=\"bottom\" value=\"24\""},
  };
  for (const auto& [from, to] : edits) {
    for (size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size())) {
      xml.replace(at, from.size(), to);
    }
  }
  std::ofstream(config, std::ios::binary | std::ios::trunc) << xml;
  return folder.string();
}

struct PanelSkin {
  std::string name;
  std::string path;  // empty: the built-in skin
  PanelFont font;
};

// The library through its exports with one skin loaded, the previews' samples in place.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) {
    DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr);
    OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 0);
    if (!path.empty()) {
      const std::u16string wide = Utf8ToUtf16(path);
      OndrixSknEng_LoadSkinFile(wide.c_str(), 2, 0, 1);
    }
    OndrixSknEng_SetDisplayStyle(0, 0);
    // The whole-skin preview first: its nine sample candidates stay for every later preview.
    CMemDIBSprite* picture = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFFFFFFFF, 9, 1);
    delete picture;
    CMemDIBSprite* composition = nullptr;
    CMemDIBSprite* candidates = nullptr;
    CMemDIBSprite* combined = nullptr;
    OndrixSknEng_GetCompCandPreview(&composition, &candidates, &combined, &skinOk, 1, 1, 0xFFFFFFFF);
    if (combined) {
      width_ = combined->GetWidth();
      height_ = combined->GetHeight();
    }
    delete composition;
    delete candidates;
    delete combined;
  }
  ~LoadedLibrary() { DllMain(GetBuiltinResourceTable(), DLL_PROCESS_DETACH, nullptr); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The number of pictures handed out.
  static int ForcedRedraw() {
    CMemDIBSprite* composition = nullptr;
    CMemDIBSprite* candidates = nullptr;
    CMemDIBSprite* combined = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetCompCandPreview(&composition, &candidates, &combined, &skinOk, 1, 1, 0xFFFFFFFF);
    const int made = (composition != nullptr) + (candidates != nullptr) + (combined != nullptr);
    delete composition;
    delete candidates;
    delete combined;
    return made;
  }

  // The style changed since the last preview, so every window lays out and draws again; the
  // next call changes it back.
  void PreviewAfterStyleChange() {
    style_ ^= 1;
    OndrixSknEng_SetDisplayStyle(style_, 0);
    CMemDIBSprite* picture = nullptr;
    int skinOk = 0;
    OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFFFFFFFF, 9, 1);
    delete picture;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  int style_ = 0;
};

// Library objects live for the whole run: one engine at a time is attached, so each comparison
// attaches its skin's engine before its batches (prepare is not timed).
struct PanelScene {
  PanelSkin skin;
  std::unique_ptr<LoadedLibrary> library;
  std::unique_ptr<CairoPanel> cairo;
};

inline std::shared_ptr<PanelScene> MakeScene(const PanelSkin& skin) {
  auto scene = std::make_shared<PanelScene>();
  scene->skin = skin;
  scene->library = std::make_unique<LoadedLibrary>(skin.path);
  scene->cairo = std::make_unique<CairoPanel>(scene->library->Width(), scene->library->Height(), skin.font);
  return scene;
}

inline std::string SizeText(const PanelScene& scene) {
  return std::to_string(scene.library->Width()) + "x" + std::to_string(scene.library->Height());
}

// Canvases and other pixel blocks allocated by a warm forced redraw of each skin's united
// window, beside the pictures handed out (new ones, owned by the caller).
inline void PrintCanvasAllocations(const std::vector<PanelSkin>& skins) {
  for (const PanelSkin& skin : skins) {
    LoadedLibrary library(skin.path);
    const int handedOut = LoadedLibrary::ForcedRedraw();
    const long canvases = g_canvasAllocations.load();
    const long blocks = g_blockAllocations.load();
    const int calls = 100;
    for (int i = 0; i < calls; ++i) LoadedLibrary::ForcedRedraw();
    const double canvasEach = double(g_canvasAllocations.load() - canvases) / calls - handedOut;
    // Canvas pixels come from the graphics layer's block pool, not from operator new[].
    const double blockEach = double(g_blockAllocations.load() - blocks) / calls;
    std::printf("panel  %-20s warm forced redraw: %d pictures handed out; %.1f other canvases and %.1f scratch "
                "blocks allocated\n",
                skin.name.c_str(), handedOut, canvasEach, blockEach);
  }
}

// The library's engine is one per process, so each skin's scene is made when its comparison
// first runs and the previous one is dropped.
inline void PanelSection(std::vector<Comparison>* out) {
  const PanelFont normal{"Liberation Sans, AR PL UMing CN 16px", "AR PL UMing CN 16px"};
  const PanelFont large{"Liberation Sans, AR PL UMing CN 32px", "AR PL UMing CN 32px"};
  const std::string largeSkin =
      WriteLargeSkin(std::filesystem::temp_directory_path() / ("skneng-bench-large-" + std::to_string(getpid())));
  g_writtenSkin = largeSkin;
  const std::vector<PanelSkin> skins = {
      {"built-in skin", "", normal},
      {"example skin", kSourceDir + "/examples/example-skin", normal},
      {"large skin folder", largeSkin, large},
  };
  PrintCanvasAllocations(skins);
  auto current = std::make_shared<std::shared_ptr<PanelScene>>();
  for (const PanelSkin& skin : skins) {
    auto scene = [current, skin] {
      if (!*current || (*current)->skin.name != skin.name) {
        current->reset();
        *current = MakeScene(skin);
        std::printf("panel  %s: united window %s\n", skin.name.c_str(), SizeText(**current).c_str());
      }
      return *current;
    };
    Comparison redraw;
    redraw.section = "panel";
    redraw.name = "forced redraw, " + skin.name;
    redraw.library.run = [scene] { scene()->library->ForcedRedraw(); };
    redraw.reference.run = [scene] { scene()->cairo->Draw(); };
    out->push_back(std::move(redraw));
    Comparison whole;
    whole.section = "panel";
    whole.name = "whole preview after a style change, " + skin.name;
    whole.library.run = [scene] { scene()->library->PreviewAfterStyleChange(); };
    whole.reference.run = [scene] { scene()->cairo->Draw(); };
    out->push_back(std::move(whole));
  }
}

// ---- figures of a fresh process ----

using LoadSkinFileFn = BOOL (*)(const WCHAR*, int, int, BOOL);
using GetSkinPreviewFn = BOOL (*)(CMemDIBSprite**, int*, DWORD, int, BOOL);

inline double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// In the child given no package: fontconfig's start alone (FcInit), the floor under the first
// preview's time; prints it in milliseconds as the first preview's time.
inline int FontconfigChild() {
  const auto start = Clock::now();
  const bool ready = FcInit() == FcTrue;
  std::printf("0 %.3f %d\n", Milliseconds(start), ready ? 1 : 0);
  return 0;
}

// In the child: dlopen the library, then load the package and draw its first whole preview;
// prints both times in milliseconds.
inline int LoadChild(const char* libraryPath, const char* packagePath) {
  if (packagePath[0] == 0) return FontconfigChild();
  auto start = Clock::now();
  void* handle = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  const double load = Milliseconds(start);
  if (!handle) return 1;
  auto loadSkin = reinterpret_cast<LoadSkinFileFn>(dlsym(handle, "OndrixSknEng_LoadSkinFile"));
  auto preview = reinterpret_cast<GetSkinPreviewFn>(dlsym(handle, "OndrixSknEng_GetSkinPreview"));
  if (!loadSkin || !preview) return 1;
  const std::u16string wide = Utf8ToUtf16(packagePath);
  start = Clock::now();
  loadSkin(wide.c_str(), 1, 0, 1);
  CMemDIBSprite* picture = nullptr;
  int skinOk = 0;
  preview(&picture, &skinOk, 0xFFFFFFFF, 9, 1);
  const double first = Milliseconds(start);
  std::printf("%.3f %.3f %d\n", load, first, skinOk);
  // The picture's type is incomplete here; the process ends anyway.
  return 0;
}

// Runs the child a few times and prints the medians.
inline void PrintFreshProcessFigures(const char* self, int runs) {
  const std::filesystem::path package =
      std::filesystem::temp_directory_path() / ("skneng-bench-" + std::to_string(getpid()) + ".skn");
  testsupport::CompoundFileWriter writer;
  if (!writer.AddTree(kSourceDir + "/examples/example-skin") || !writer.WriteTo(package.string())) {
    std::printf("fresh  package could not be written\n");
    return;
  }
  const std::string library = SKNENG_LIBRARY_PATH;
  std::vector<double> loads;
  std::vector<double> firsts;
  std::vector<double> fontconfigStarts;
  // Both children alternate: fontconfig alone, then the library.
  for (int i = 0; i < runs; ++i) {
    const std::string fontconfigCommand = std::string("'") + self + "' --load-child '" + library + "' ''";
    if (FILE* pipe = popen(fontconfigCommand.c_str(), "r")) {
      double ignored = 0;
      double start = 0;
      int ready = 0;
      if (std::fscanf(pipe, "%lf %lf %d", &ignored, &start, &ready) == 3 && ready) fontconfigStarts.push_back(start);
      pclose(pipe);
    }
    const std::string command =
        std::string("'") + self + "' --load-child '" + library + "' '" + package.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) break;
    double load = 0;
    double first = 0;
    int ok = 0;
    const int got = std::fscanf(pipe, "%lf %lf %d", &load, &first, &ok);
    pclose(pipe);
    if (got != 3 || !ok) {
      std::printf("fresh  the child did not load the package\n");
      break;
    }
    loads.push_back(load);
    firsts.push_back(first);
  }
  std::filesystem::remove(package);
  if (loads.empty()) return;
  std::sort(loads.begin(), loads.end());
  std::sort(firsts.begin(), firsts.end());
  std::printf("fresh  loading the library (dlopen)                   %8.3f ms  (median of %zu processes)\n",
              loads[loads.size() / 2], loads.size());
  std::printf("fresh  package skin load and first whole preview      %8.3f ms\n", firsts[firsts.size() / 2]);
  if (fontconfigStarts.empty()) return;
  std::sort(fontconfigStarts.begin(), fontconfigStarts.end());
  std::printf("fresh  fontconfig's start alone (FcInit)              %8.3f ms\n",
              fontconfigStarts[fontconfigStarts.size() / 2]);
}

}  // namespace panel
