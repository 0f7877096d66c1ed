// Fixed cells and solid boxes, the same on every machine.
#include "platform/TestTextBackend.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kMaxPpem = 1000;

// Every glyph of a face is one of four: narrow or wide, a box or a space. They are made once, so
// that a glyph stays valid for the face's life and threads may share the face.
class TestTextFace : public TextFace {
 public:
  TestTextFace(int32_t ppem, bool bold) : ppem_(ppem), bold_(bold), row_(static_cast<size_t>(ppem) + 2, 255) {
    descent_ = ppem / 4;
    ascent_ = ppem - descent_;
    underlineOffset_ = 0;
    underlineThickness_ = 1;
    narrow_ = Make(U'a', false);
    wide_ = Make(U'\u4E00', false);
    narrowSpace_ = Make(U' ', true);
    wideSpace_ = Make(U'\u3000', true);
  }

  const TextGlyph& Glyph(char32_t code) override {
    const bool wide = code >= 0x2E80;
    if (code == U' ' || code == U'\u3000') return wide ? wideSpace_ : narrowSpace_;
    return wide ? wide_ : narrow_;
  }

  int32_t Advance(char32_t code) override { return TestTextAdvance(code, ppem_, bold_); }
  std::string FamilyName() const override { return "Test Cells"; }

 private:
  TextGlyph Make(char32_t code, bool space) const {
    TextGlyph glyph;
    glyph.advance = TestTextAdvance(code, ppem_, bold_);
    if (space) return glyph;
    glyph.width = glyph.advance - 1;
    glyph.rows = ascent_;
    glyph.top = ascent_;
    glyph.pitch = 0;  // every row is the same full row
    glyph.coverage = glyph.width > 0 && glyph.rows > 0 ? row_.data() : nullptr;
    return glyph;
  }

  int32_t ppem_;
  bool bold_;
  std::vector<uint8_t> row_;
  TextGlyph narrow_, wide_, narrowSpace_, wideSpace_;
};

class TestTextBackend : public TextBackend {
 public:
  std::shared_ptr<TextFace> OpenFace(const LOGFONTW& font) override {
    return std::make_shared<TestTextFace>(TestTextPpem(font.lfHeight), font.lfWeight >= FW_SEMIBOLD);
  }
};

}  // namespace

int32_t TestTextPpem(LONG lfHeight) {
  const int64_t size = lfHeight < 0 ? -static_cast<int64_t>(lfHeight) : lfHeight;
  if (size == 0) return 16;
  return static_cast<int32_t>(std::min<int64_t>(size, kMaxPpem));
}

int32_t TestTextAdvance(char32_t code, int32_t ppem, bool bold) {
  const int32_t base = code < 0x2E80 ? std::max(ppem / 2, 1) : ppem;
  return base + (bold ? 1 : 0);
}

TextBackend& TestTextBackendInstance() {
  static TestTextBackend backend;
  return backend;
}
