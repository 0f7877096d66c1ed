// An engine whose global's skin image cache reads an unpacked skin folder written by the test,
// for the control tests that draw or size images.
#pragma once

#include <string>
#include <vector>

#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/ZvXSpriteMgr.h"
#include "storage/SkinFileMgr.h"
#include "tests/graphics/SpriteTestImages.h"

namespace ctrl_test {

using sprite_test::Rgba;

class TestSkin {
 public:
  TestSkin() : global_(new CSkinEngGlobal()) {
    global_->AddRef();
    engine_ = std::make_unique<CSkinEngine2>(global_);
  }
  ~TestSkin() { engine_.reset(); }  // drops the global

  // Writes a picture into the skin folder under name (relative, '/' separators).
  void Add(const std::string& name, const std::vector<uint8_t>& png) {
    folder_.Write("skin/" + name, png);
    opened_ = false;
  }
  void AddSolid(const std::string& name, int width, int height, Rgba colour) {
    Add(name, sprite_test::SolidPng(width, height, colour));
  }
  // A strip of four frames of the given width, frame k filled with colours[k].
  void AddStrip(const std::string& name, int width, int height, const Rgba colours[4]) {
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int frame = 0;
        while (frame < 3 && x >= width * (frame + 1) / 4) ++frame;
        pixels.push_back(colours[frame]);
      }
    }
    Add(name, sprite_test::EncodePng(width, height, pixels));
  }

  // The engine, with the skin folder opened for its image cache.
  CSkinEngine2* Engine() {
    if (!opened_) {
      fileMgr_.Open(2, (folder_.EnginePath() + u"\\skin").c_str(), nullptr);
      global_->GetXSpriteMgr()->SetFileMgr(&fileMgr_);
      opened_ = true;
    }
    return engine_.get();
  }
  CSkinEngGlobal* Global() { return global_; }

 private:
  sprite_test::TempFolder folder_;
  CSkinFileMgr fileMgr_;
  CSkinEngGlobal* global_;
  std::unique_ptr<CSkinEngine2> engine_;
  bool opened_ = false;
};

// A canvas of the given size, transparent black.
inline std::unique_ptr<CMemDIBSprite> NewCanvas(int width, int height) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  canvas->CreateCanvas(width, height);
  return canvas;
}

// R, G, B, A of the canvas pixel at (x, y), y from the top.
inline Rgba PixelAt(CMemDIBSprite* canvas, int x, int y) {
  unsigned char bgra[4] = {};
  CMemDIBSprite::GetPixel(canvas, x, y, bgra);
  return Rgba{bgra[2], bgra[1], bgra[0], bgra[3]};
}

inline bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace ctrl_test
