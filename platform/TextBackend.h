// Where glyphs come from. The graphics layer (platform/Gdi.h) measures and draws text through one
// of two backends, chosen by a process-wide setting:
//   - FreeType with fontconfig (the default): real faces, hinted integer advances, grayscale
//     anti-aliasing;
//   - the test backend: fixed cells and solid boxes, identical on every machine, so that layout
//     and pixel tests can assert exact numbers. Tests call UseTestTextBackend() first.
//
// Test backend rules (ppem = the em height in pixels):
//   - ppem = -lfHeight for a negative height, lfHeight for a positive one, 16 for 0;
//   - descent = ppem / 4, ascent = ppem - descent (a line is ppem pixels high);
//   - advance = ppem / 2 (at least 1) below U+2E80, ppem from U+2E80 on; one more with a weight of
//     600 or above;
//   - every glyph but U+0020 and U+3000 is a box of full coverage, columns [0, advance - 1) from
//     the pen position, rows [0, ascent) of the line (the whole part above the baseline);
//   - underline: row ascent of the line (the first row below the baseline), one pixel thick,
//     across the whole advance.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Gdi.h"

// One glyph at one size. Coverage rows are stored top row first.
struct TextGlyph {
  int32_t advance = 0;  // pixels the pen moves
  int32_t left = 0;  // column of the bitmap's left edge, relative to the pen position
  int32_t top = 0;  // rows from the bitmap's top row up to the baseline (positive: above it)
  int32_t width = 0;
  int32_t rows = 0;
  int32_t pitch = 0;  // bytes from one coverage row to the next
  const uint8_t* coverage = nullptr;  // 0..255 per pixel; null when nothing is drawn
};

// What measuring a text gives: its number of lines and its widest line's width in pixels; and
// whether its glyphs lie apart, no two glyph boxes meeting where drawing places them (so that
// drawing writes no pixel twice). Apart is found only for texts of at most
// TextExtentCache::kMaxUnits units; false when not known.
struct TextExtent {
  int64_t lines = 0;
  int32_t width = 0;
  bool apart = false;
};

// The extents of the texts a face measured last, so that a text measured again (laid out, then
// drawn, and the same candidates on every redraw) is not walked glyph by glyph again. Bounded:
// kEntries texts of at most kMaxUnits code units each, stored in place (adding never allocates);
// the least recently used one makes room. Safe to use from several threads.
class TextExtentCache {
 public:
  static constexpr size_t kEntries = 32;
  static constexpr size_t kMaxUnits = 64;

  // The extent kept for the text measured as one line or as lines; false when none is kept.
  bool Find(std::u16string_view text, bool singleLine, TextExtent* extent);
  // Keeps the extent (a text longer than kMaxUnits is not kept).
  void Add(std::u16string_view text, bool singleLine, const TextExtent& extent);

 private:
  struct Entry {
    size_t hash = 0;
    uint64_t used = 0;  // 0: empty
    bool singleLine = false;
    uint8_t length = 0;
    std::array<char16_t, kMaxUnits> units{};
    TextExtent extent;
  };
  static size_t HashOf(std::u16string_view text, bool singleLine);
  Entry* Lookup(std::u16string_view text, bool singleLine, size_t hash);

  std::mutex mutex_;
  uint64_t clock_ = 0;
  std::array<Entry, kEntries> entries_{};
};

// A font realised at one size: its line metrics and glyphs.
class TextFace {
 public:
  virtual ~TextFace() = default;
  int32_t Ascent() const { return ascent_; }
  int32_t Descent() const { return descent_; }
  int32_t LineHeight() const { return ascent_ + descent_; }
  // The underline's first row below the baseline (0: the row just below it) and its thickness.
  int32_t UnderlineOffset() const { return underlineOffset_; }
  int32_t UnderlineThickness() const { return underlineThickness_; }
  // The glyph for a code point (a missing one drawn from a fallback face, or as the face's
  // missing-glyph shape). The reference stays valid until the next Glyph call on this face.
  virtual const TextGlyph& Glyph(char32_t code) = 0;
  // The advance alone, without rendering where the backend can avoid it.
  virtual int32_t Advance(char32_t code) { return Glyph(code).advance; }
  // The family name of the primary face (for diagnostics and tests).
  virtual std::string FamilyName() const = 0;
  // The extents of texts this face measured last.
  TextExtentCache& Extents() { return extents_; }

 protected:
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t underlineOffset_ = 0;
  int32_t underlineThickness_ = 1;

 private:
  TextExtentCache extents_;
};

class TextBackend {
 public:
  virtual ~TextBackend() = default;
  // The face for a font record; never null (an unknown face name falls back to a default face).
  virtual std::shared_ptr<TextFace> OpenFace(const LOGFONTW& font) = 0;
  // Starts, without waiting for it, the work the first face will need; the first OpenFace
  // waits for what is still running. Nothing by default.
  virtual void Prepare() {}
};

enum class TextBackendKind { kFreeType, kTest };

// Chooses the backend for every font realised from now on (fonts already realised by a context
// are realised again on their next use).
void SelectTextBackend(TextBackendKind kind);
TextBackendKind SelectedTextBackend();
inline void UseTestTextBackend() { SelectTextBackend(TextBackendKind::kTest); }
inline void UseFreeTypeTextBackend() { SelectTextBackend(TextBackendKind::kFreeType); }

// The selected backend, and a number that changes whenever the selection does.
TextBackend& CurrentTextBackend();
// Prepare() of the selected backend: called where text will soon be drawn, such as when a skin
// starts loading, so that the backend's start overlaps that work.
void PrepareTextBackend();
uint32_t TextBackendGeneration();

// The test backend's rules as numbers.
int32_t TestTextPpem(LONG lfHeight);
int32_t TestTextAdvance(char32_t code, int32_t ppem, bool bold);
