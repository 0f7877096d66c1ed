// Glyphs from FreeType, faces found through fontconfig.
#include "platform/FreeTypeBackend.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GASP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <dlfcn.h>
#include <pthread.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/WinString.h"

namespace {

constexpr int32_t kMaxPpem = 1000;
constexpr int32_t kDefaultCellHeight = 16;
constexpr size_t kMaxFaces = 24;
constexpr size_t kMaxGlyphsPerFace = 4096;
constexpr size_t kMaxGlyphBytesPerFace = size_t{8} << 20;
constexpr size_t kMaxFallbackFaces = 8;
constexpr size_t kMaxFallbackCodes = 4096;

// The face names mapped onto installed families.
struct Substitution {
  const char16_t* name;
  const char* family;
};
constexpr Substitution kSubstitutions[] = {
    {u"宋体", "AR PL UMing CN"},
    {u"新宋体", "AR PL UMing CN"},
    {u"SimSun", "AR PL UMing CN"},
    {u"NSimSun", "AR PL UMing CN"},
    {u"Arial", "Liberation Sans"},
};

std::string FamilyFor(const LOGFONTW& font) {
  const std::u16string_view name(font.lfFaceName, WcsLen(font.lfFaceName));
  for (const Substitution& s : kSubstitutions) {
    if (name == s.name) return s.family;
  }
  return Utf16ToUtf8(name);
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;
struct BitmapDone {
  FT_Library library;
  void operator()(FT_Bitmap* bitmap) const { FT_Bitmap_Done(library, bitmap); }
};

bool IsBoldWeight(const LOGFONTW& font) { return font.lfWeight >= FW_SEMIBOLD; }

// The pattern fontconfig matches for a font record, substituted and with defaults.
PatternPtr QueryPattern(const LOGFONTW& font) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return pattern;
  const std::string family = FamilyFor(font);
  if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, IsBoldWeight(font) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

ResolvedFontFace Describe(FcPattern* match) {
  ResolvedFontFace face;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text) face.file = reinterpret_cast<char*>(text);
  if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch && text) face.family = reinterpret_cast<char*>(text);
  int value = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) face.index = value;
  if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch) face.bold = value >= FC_WEIGHT_DEMIBOLD;
  // A match that only reaches the weight by emboldening is not a bold face.
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) face.bold = false;
  return face;
}

int32_t RoundDiv(int64_t a, int64_t b) { return b == 0 ? 0 : static_cast<int32_t>((a + b / 2) / b); }

class FreeTypeBackend;

// Faces alive anywhere; the backend closes its libraries at exit only when none is left.
std::atomic<int> g_liveFaces{0};

class FreeTypeFace : public TextFace {
 public:
  FreeTypeFace(FreeTypeBackend* backend, FT_Face face, const LOGFONTW& font, const ResolvedFontFace& resolved,
               PatternPtr query);
  ~FreeTypeFace() override;

  const TextGlyph& Glyph(char32_t code) override;
  std::string FamilyName() const override { return family_; }

 private:
  struct CachedGlyph {
    TextGlyph glyph;
    std::vector<uint8_t> coverage;
  };
  struct Fallback {
    std::string key;  // file#index
    FT_Face face;
    bool bold;  // the file itself is bold
  };
  // The face that draws code: the primary one, or a fallback that has the character.
  // embolden tells whether its glyphs must be made bolder.
  FT_Face FaceFor(char32_t code, FT_UInt* index, bool* embolden);
  const Fallback* OpenFallback(const ResolvedFontFace& file);
  void Render(FT_Face face, FT_UInt index, bool embolden, CachedGlyph* out);

  FreeTypeBackend* backend_;
  FT_Face face_;
  int32_t ppem_ = 0;
  bool synthBold_ = false;
  std::string family_;
  PatternPtr query_;
  FontSetPtr sorted_;  // fontconfig's fallback order, made on the first missing character
  bool sortedTried_ = false;
  std::list<Fallback> fallbacks_;  // faces at this size
  std::unordered_map<char32_t, const Fallback*> fallbackFor_;
  bool boldWanted_ = false;
  std::unordered_map<char32_t, CachedGlyph> glyphs_;
  size_t glyphBytes_ = 0;
  TextGlyph empty_;
};

// fontconfig's start (FcInit: its configuration files and font caches are read), once: on the
// first face, or earlier on a thread of its own when the backend is prepared, so that it
// overlaps the caller's own work; the first face then waits for it. Calls that change whether it
// has started are made under the backend's lock.
class FontconfigStart {
 public:
  FontconfigStart() = default;
  ~FontconfigStart() {
    if (worker_.joinable()) worker_.join();
  }
  FontconfigStart(const FontconfigStart&) = delete;
  FontconfigStart& operator=(const FontconfigStart&) = delete;

  bool Started() const { return state_.load(std::memory_order_acquire) != kNotStarted; }

  void StartInBackground() {
    if (Started()) return;
    PinFontconfig();
    RegisterForkWait();
    state_.store(kRunning, std::memory_order_relaxed);
    try {
      worker_ = std::thread([this] { Finish(FcInit() == FcTrue); });
    } catch (...) {
      state_.store(kNotStarted, std::memory_order_relaxed);  // no thread: the first face starts it
    }
  }

  // Whether fontconfig is usable; starts it here when nothing has.
  bool Ready() {
    if (!Started()) {
      PinFontconfig();
      Finish(FcInit() == FcTrue);
    }
    WaitUntilDone();
    return ready_;
  }

  // Waits for a start running on the worker thread (needs no lock).
  void WaitUntilDone() const {
    for (int state = state_.load(std::memory_order_acquire); state == kRunning;
         state = state_.load(std::memory_order_acquire)) {
      state_.wait(kRunning, std::memory_order_acquire);
    }
  }

 private:
  enum : int { kNotStarted, kRunning, kDone };

  void Finish(bool ready) {
    ready_ = ready;
    state_.store(kDone, std::memory_order_release);
    state_.notify_all();
  }

  // fontconfig's state outlives an unload of this library, so its code must too: unmapped with
  // the library and mapped again by the next load, it would start a second configuration each
  // time and leave the last one's behind. Marking it never-unload keeps one for the process.
  static void PinFontconfig() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FcInit), &info) == 0 || info.dli_fname == nullptr) return;
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // the reference is kept on purpose
  }

  // A fork while the worker runs would leave fontconfig's locks held in the child, which has no
  // worker to release them: the fork waits for the start to end. The handler goes with this
  // library when it is unloaded.
  void RegisterForkWait();

  std::atomic<int> state_{kNotStarted};
  bool ready_ = false;  // written before the state becomes done, read after
  bool forkWaitRegistered_ = false;
  std::thread worker_;
};

class FreeTypeBackend : public TextBackend {
 public:
  ~FreeTypeBackend() override {
    std::lock_guard<std::mutex> lock(mutex_);
    faces_.clear();
    // fontconfig stays open: it is process-wide and may be the host's too, whose patterns would
    // outlive caches torn down here (fontconfig then aborts). See FontconfigStart.
    if (library_ && g_liveFaces == 0) FT_Done_FreeType(library_);
  }

  void Prepare() override {
    std::lock_guard<std::mutex> lock(mutex_);
    start_.StartInBackground();
  }

  // Under the lock.
  bool EnsureFontconfig() { return start_.Ready(); }

  void WaitForFontconfigStart() const { start_.WaitUntilDone(); }

  std::shared_ptr<TextFace> OpenFace(const LOGFONTW& font) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = KeyOf(font);
    for (auto it = faces_.begin(); it != faces_.end(); ++it) {
      if (it->first == key) {
        faces_.splice(faces_.begin(), faces_, it);
        return faces_.front().second;
      }
    }
    std::shared_ptr<TextFace> face = Create(font);
    faces_.emplace_front(key, face);
    if (faces_.size() > kMaxFaces) faces_.pop_back();
    return face;
  }

  std::mutex& Mutex() { return mutex_; }

  // A face of a file at a size, or null.
  FT_Face OpenFile(const std::string& file, int index, int32_t ppem) {
    if (!EnsureLibrary() || file.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0 && face->num_fixed_sizes > 0) {
      FT_Select_Size(face, 0);
    }
    return face;
  }

  FT_Library Library() { return library_; }

  bool Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_.Started() || library_ != nullptr;
  }

 private:
  static std::string KeyOf(const LOGFONTW& font) {
    std::string key = Utf16ToUtf8(std::u16string_view(font.lfFaceName, WcsLen(font.lfFaceName)));
    key += '|' + std::to_string(font.lfHeight) + '|' + std::to_string(IsBoldWeight(font)) + '|' +
           std::to_string(font.lfItalic != 0);
    return key;
  }

  bool EnsureLibrary() {
    if (library_) return true;
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    return library_ != nullptr;
  }

  std::shared_ptr<TextFace> Create(const LOGFONTW& font);

  std::mutex mutex_;
  FontconfigStart start_;
  FT_Library library_ = nullptr;
  std::list<std::pair<std::string, std::shared_ptr<TextFace>>> faces_;
};

// A face that draws nothing, for a machine without any usable font.
class NullFace : public TextFace {
 public:
  explicit NullFace(int32_t ppem) {
    descent_ = ppem / 4;
    ascent_ = ppem - descent_;
  }
  const TextGlyph& Glyph(char32_t) override { return glyph_; }
  std::string FamilyName() const override { return std::string(); }

 private:
  TextGlyph glyph_;
};

// The em height for a font record on a face whose metrics are known.
int32_t PpemFor(FT_Face face, LONG height) {
  int64_t h = height;
  if (h == 0) h = kDefaultCellHeight;
  if (h < 0) return static_cast<int32_t>(std::clamp<int64_t>(-h, 1, kMaxPpem));
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  int64_t cell = 0;
  if (os2 != nullptr && os2->version != 0xFFFF) cell = static_cast<int64_t>(os2->usWinAscent) + os2->usWinDescent;
  if (cell <= 0) cell = static_cast<int64_t>(face->ascender) - face->descender;
  const int64_t em = face->units_per_EM > 0 ? face->units_per_EM : cell;
  if (cell <= 0) return static_cast<int32_t>(std::clamp<int64_t>(h, 1, kMaxPpem));
  return static_cast<int32_t>(std::clamp<int64_t>(RoundDiv(h * em, cell), 1, kMaxPpem));
}

std::shared_ptr<TextFace> FreeTypeBackend::Create(const LOGFONTW& font) {
  PatternPtr query = EnsureFontconfig() ? QueryPattern(font) : nullptr;
  ResolvedFontFace resolved;
  if (query) {
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, query.get(), &result));
    if (match) resolved = Describe(match.get());
  }
  const int64_t height = font.lfHeight;
  const int32_t fallbackPpem = static_cast<int32_t>(std::clamp<int64_t>(height < 0 ? -height : kDefaultCellHeight, 1, kMaxPpem));
  FT_Face face = OpenFile(resolved.file, resolved.index, fallbackPpem);
  if (face == nullptr) return std::make_shared<NullFace>(fallbackPpem);
  const int32_t ppem = PpemFor(face, font.lfHeight);
  if (ppem != fallbackPpem && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0 && face->num_fixed_sizes > 0) {
    FT_Select_Size(face, 0);
  }
  return std::make_shared<FreeTypeFace>(this, face, font, resolved, std::move(query));
}

FreeTypeFace::FreeTypeFace(FreeTypeBackend* backend, FT_Face face, const LOGFONTW& font,
                           const ResolvedFontFace& resolved, PatternPtr query)
    : backend_(backend), face_(face), family_(resolved.family), query_(std::move(query)) {
  ++g_liveFaces;
  ppem_ = PpemFor(face, font.lfHeight);
  boldWanted_ = IsBoldWeight(font);
  synthBold_ = boldWanted_ && !resolved.bold;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int64_t em = face->units_per_EM > 0 ? face->units_per_EM : 1;
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent_ = RoundDiv(static_cast<int64_t>(os2->usWinAscent) * ppem_, em);
    descent_ = RoundDiv(static_cast<int64_t>(os2->usWinDescent) * ppem_, em);
  } else if (FT_IS_SCALABLE(face)) {
    ascent_ = RoundDiv(static_cast<int64_t>(face->ascender) * ppem_, em);
    descent_ = RoundDiv(-static_cast<int64_t>(face->descender) * ppem_, em);
  } else {
    descent_ = ppem_ / 4;
    ascent_ = ppem_ - descent_;
  }
  if (face->units_per_EM > 0 && face->underline_thickness > 0) {
    underlineThickness_ = std::max(1, RoundDiv(static_cast<int64_t>(face->underline_thickness) * ppem_, em));
    const int32_t centre = RoundDiv(-static_cast<int64_t>(face->underline_position) * ppem_, em);
    underlineOffset_ = std::max(0, centre - underlineThickness_ / 2);
  } else {
    underlineThickness_ = 1;
    underlineOffset_ = 1;
  }
  if (underlineOffset_ + underlineThickness_ > descent_) {
    underlineOffset_ = std::max(0, descent_ - underlineThickness_);
  }
}

FreeTypeFace::~FreeTypeFace() {
  for (const Fallback& fallback : fallbacks_) FT_Done_Face(fallback.face);
  FT_Done_Face(face_);
  --g_liveFaces;
}

const FreeTypeFace::Fallback* FreeTypeFace::OpenFallback(const ResolvedFontFace& file) {
  const std::string key = file.file + '#' + std::to_string(file.index);
  for (const Fallback& fallback : fallbacks_) {
    if (fallback.key == key) return &fallback;
  }
  if (fallbacks_.size() >= kMaxFallbackFaces) return nullptr;
  FT_Face face = backend_->OpenFile(file.file, file.index, ppem_);
  if (face == nullptr) return nullptr;
  fallbacks_.push_back(Fallback{key, face, file.bold});
  return &fallbacks_.back();
}

FT_Face FreeTypeFace::FaceFor(char32_t code, FT_UInt* index, bool* embolden) {
  *embolden = synthBold_;
  *index = FT_Get_Char_Index(face_, code);
  if (*index != 0) return face_;
  const Fallback* found = nullptr;
  auto known = fallbackFor_.find(code);
  if (known != fallbackFor_.end()) {
    found = known->second;
  } else {
    if (!sortedTried_ && query_) {
      sortedTried_ = true;
      FcResult result = FcResultNoMatch;
      sorted_.reset(FcFontSort(nullptr, query_.get(), FcTrue, nullptr, &result));
    }
    for (int i = 0; sorted_ && i < sorted_->nfont && found == nullptr; ++i) {
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
      if (!FcCharSetHasChar(charset, code)) continue;
      const Fallback* candidate = OpenFallback(Describe(sorted_->fonts[i]));
      if (candidate != nullptr && FT_Get_Char_Index(candidate->face, code) != 0) found = candidate;
    }
    if (fallbackFor_.size() >= kMaxFallbackCodes) fallbackFor_.clear();
    fallbackFor_[code] = found;
  }
  if (found == nullptr) return face_;
  *index = FT_Get_Char_Index(found->face, code);
  *embolden = boldWanted_ && !found->bold;
  return found->face;
}

void FreeTypeFace::Render(FT_Face face, FT_UInt index, bool embolden, CachedGlyph* out) {
  // As the system's standard smoothing does, a size the font's gasp table keeps from grayscale
  // is drawn in black and white.
  const FT_Int gasp = FT_Get_Gasp(face, static_cast<FT_UInt>(ppem_));
  const bool mono = gasp != FT_GASP_NO_TABLE && (gasp & FT_GASP_DO_GRAY) == 0;
  // Grayscale glyphs are fitted to the pixel grid by FreeType's own hinter, which keeps thin
  // Song strokes on whole pixels whether or not the font carries instructions.
  const FT_Int32 loadFlags =
      FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : (FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT));
  if (FT_Load_Glyph(face, index, loadFlags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  out->glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  if (embolden) {
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    }
    out->glyph.advance += 1;
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
    return;
  }
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  // Freed however this ends (the coverage copy may throw).
  const std::unique_ptr<FT_Bitmap, BitmapDone> convertedGuard(&converted, BitmapDone{backend_->Library()});
  const FT_Bitmap* bitmap = &slot->bitmap;
  if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
    if (FT_Bitmap_Convert(backend_->Library(), bitmap, &converted, 1) != 0) return;
    // Converted mono bitmaps hold 0 and 1; spread them over the full range.
    if (converted.num_grays == 2) {
      for (unsigned i = 0; i < converted.rows * static_cast<unsigned>(std::abs(converted.pitch)); ++i) {
        converted.buffer[i] = converted.buffer[i] ? 255 : 0;
      }
    }
    bitmap = &converted;
  }
  const int32_t width = static_cast<int32_t>(bitmap->width);
  const int32_t rows = static_cast<int32_t>(bitmap->rows);
  if (width > 0 && rows > 0 && bitmap->buffer != nullptr) {
    // A bitmap glyph is made bolder by smearing it one pixel to the right.
    const bool smear = embolden && slot->format == FT_GLYPH_FORMAT_BITMAP;
    const int32_t outWidth = width + (smear ? 1 : 0);
    out->coverage.assign(static_cast<size_t>(outWidth) * static_cast<size_t>(rows), 0);
    const int pitch = bitmap->pitch;
    for (int32_t y = 0; y < rows; ++y) {
      const int32_t storedRow = pitch >= 0 ? y : rows - 1 - y;
      const uint8_t* in = bitmap->buffer + static_cast<ptrdiff_t>(storedRow) * std::abs(pitch);
      uint8_t* row = out->coverage.data() + static_cast<size_t>(y) * outWidth;
      std::memcpy(row, in, static_cast<size_t>(width));
      if (smear) {
        for (int32_t x = 0; x < width; ++x) row[x + 1] = std::max(row[x + 1], in[x]);
      }
    }
    out->glyph.width = outWidth;
    out->glyph.rows = rows;
    out->glyph.pitch = outWidth;
    out->glyph.left = slot->bitmap_left;
    out->glyph.top = slot->bitmap_top;
    out->glyph.coverage = out->coverage.data();
  }
}

const TextGlyph& FreeTypeFace::Glyph(char32_t code) {
  std::lock_guard<std::mutex> lock(backend_->Mutex());
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second.glyph;
  if (glyphs_.size() >= kMaxGlyphsPerFace || glyphBytes_ >= kMaxGlyphBytesPerFace) {
    glyphs_.clear();
    glyphBytes_ = 0;
  }
  FT_UInt index = 0;
  bool embolden = false;
  FT_Face face = FaceFor(code, &index, &embolden);
  // Cached only once whole: a rendering that throws leaves no blank glyph behind.
  CachedGlyph rendered;
  Render(face, index, embolden, &rendered);
  CachedGlyph& entry = glyphs_[code] = std::move(rendered);
  glyphBytes_ += entry.coverage.size();
  entry.glyph.coverage = entry.coverage.empty() ? nullptr : entry.coverage.data();
  return entry.glyph;
}

void WaitForFontconfigBeforeFork();

void FontconfigStart::RegisterForkWait() {
  if (forkWaitRegistered_) return;
  forkWaitRegistered_ = pthread_atfork(&WaitForFontconfigBeforeFork, nullptr, nullptr) == 0;
}

}  // namespace

TextBackend& FreeTypeTextBackendInstance() {
  static FreeTypeBackend backend;
  return backend;
}

namespace {

void WaitForFontconfigBeforeFork() {
  static_cast<FreeTypeBackend&>(FreeTypeTextBackendInstance()).WaitForFontconfigStart();
}

}  // namespace

bool FreeTypeBackendStarted() { return static_cast<FreeTypeBackend&>(FreeTypeTextBackendInstance()).Started(); }

ResolvedFontFace ResolveFontFace(const LOGFONTW& font) {
  auto& backend = static_cast<FreeTypeBackend&>(FreeTypeTextBackendInstance());
  {
    std::lock_guard<std::mutex> lock(backend.Mutex());
    if (!backend.EnsureFontconfig()) return ResolvedFontFace{};
  }
  PatternPtr query = QueryPattern(font);
  if (!query) return ResolvedFontFace{};
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, query.get(), &result));
  return match ? Describe(match.get()) : ResolvedFontFace{};
}
