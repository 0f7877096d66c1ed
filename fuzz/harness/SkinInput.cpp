#include "fuzz/harness/SkinInput.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/LibraryMain.h"
#include "engine/SkinEngGlobal.h"
#include "graphics/MemDIBSprite.h"
#include "include/skneng.h"
#include "platform/Module.h"
#include "platform/TextBackend.h"
#include "tests/support/CompoundFileWriter.h"

namespace fuzzskin {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxParts = 24;
constexpr size_t kMaxNameBytes = 96;
constexpr int kMaxDepth = 4;
// Generated pictures stay small enough to make quickly; the library's own limits are what the
// large ones test.
constexpr uint64_t kMaxGeneratedPixels = uint64_t{8192} * 8192;
constexpr long kMaxGifFrames = 20000;
constexpr uint64_t kMaxSparseBytes = uint64_t{5} << 30;
constexpr size_t kMaxCachedBytes = size_t{64} << 20;

bool NameCharOk(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ' ' || c >= 0x80;
}

// A relative name below the skin: components of allowed characters, never "." or "..".
bool ConfineName(std::string name, std::string* out) {
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  std::string result;
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    if (!std::all_of(component.begin(), component.end(), [](char c) { return NameCharOk(static_cast<unsigned char>(c)); }))
      return false;
    if (++depth > kMaxDepth) return false;
    if (!result.empty()) result += '/';
    result += component;
    start = end + 1;
  }
  *out = result;
  return true;
}

void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutLittle16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  PutBig32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// One colour everywhere: the first row filtered "sub", the others "up", so every row after the
// first pixel is zeros and compresses to almost nothing.
std::string MakePng(uint32_t width, uint32_t height, uint8_t alpha) {
  std::string header;
  PutBig32(header, width);
  PutBig32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return {};
  std::string idat;
  std::vector<unsigned char> row(size_t{width} * 4 + 1, 0);
  std::vector<unsigned char> buffer(1 << 16);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (y == 0) {
      row[0] = 1;
      row[1] = 0x2E;
      row[2] = 0x8A;
      row[3] = 0x8F;
      row[4] = alpha;
    } else {
      row[0] = 2;
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", {});
  return png;
}

// A screen of width x height with frames one-pixel frames, each with a transparent colour.
std::string MakeGif(uint32_t width, uint32_t height, long frames) {
  std::string gif = "GIF89a";
  PutLittle16(gif, width);
  PutLittle16(gif, height);
  gif += std::string("\x80\x00\x00", 3);               // two-colour global table
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);  // black, white
  for (long k = 0; k < frames; ++k) {
    gif += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    gif += '\x2C';
    PutLittle16(gif, static_cast<uint32_t>(k) % std::max<uint32_t>(width, 1));
    PutLittle16(gif, 0);
    PutLittle16(gif, 1);
    PutLittle16(gif, 1);
    gif += '\x00';
    gif += std::string("\x02\x02\x44\x01\x00", 5);
  }
  gif += '\x3B';
  return gif;
}

// Generated pictures are kept between inputs: a large one costs a second to make.
const std::string& Generated(char kind, uint64_t a, uint64_t b, uint64_t c) {
  static std::map<std::tuple<char, uint64_t, uint64_t, uint64_t>, std::string> cache;
  static size_t cachedBytes = 0;
  const auto key = std::make_tuple(kind, a, b, c);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  if (cachedBytes > kMaxCachedBytes) {
    cache.clear();
    cachedBytes = 0;
  }
  std::string bytes = kind == 'p' ? MakePng(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint8_t>(c))
                                  : MakeGif(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<long>(c));
  cachedBytes += bytes.size();
  return cache.emplace(key, std::move(bytes)).first->second;
}

bool ReadNumber(std::istringstream& in, uint64_t limit, uint64_t* out) {
  long long value = 0;
  if (!(in >> value) || value < 0) return false;
  *out = std::min<uint64_t>(static_cast<uint64_t>(value), limit);
  return true;
}

// Applies one part header; returns false when the part is dropped.
bool ApplyHeader(const std::string& header, std::string content, SkinInput* input) {
  std::istringstream in(header);
  std::string word;
  in >> word;
  Part part;
  if (word.empty() || word[0] != '@') {
    if (!ConfineName(header, &part.name)) return false;
    part.content = std::move(content);
    input->parts.push_back(std::move(part));
    return true;
  }
  std::string name;
  if (word == "@opts") {
    uint64_t style = 0, sub = 0, cands = 9;
    ReadNumber(in, 1, &style);
    ReadNumber(in, 1, &sub);
    ReadNumber(in, 1000, &cands);
    input->style = static_cast<int>(style);
    input->subStyle = static_cast<int>(sub);
    input->candidates = static_cast<int>(cands);
    return true;
  }
  if (word == "@mode") {
    uint64_t mode = 0;
    if (ReadNumber(in, 3, &mode)) input->mode = static_cast<int>(mode);
    return true;
  }
  if (!(in >> name) || !ConfineName(name, &part.name)) return false;
  if (word == "@dir") {
    part.kind = Part::Kind::kFolder;
  } else if (word == "@link") {
    part.kind = Part::Kind::kLink;
    if (!(in >> part.content)) return false;
  } else if (word == "@big") {
    part.kind = Part::Kind::kBig;
    if (!ReadNumber(in, kMaxSparseBytes, &part.size)) return false;
  } else if (word == "@png") {
    uint64_t w = 0, h = 0, alpha = 255;
    if (!ReadNumber(in, 1u << 30, &w) || !ReadNumber(in, 1u << 30, &h)) return false;
    ReadNumber(in, 255, &alpha);
    if (w == 0 || h == 0 || w * h > kMaxGeneratedPixels) return false;
    part.content = Generated('p', w, h, alpha);
  } else if (word == "@gif") {
    uint64_t w = 0, h = 0, frames = 1;
    if (!ReadNumber(in, 65535, &w) || !ReadNumber(in, 65535, &h)) return false;
    ReadNumber(in, kMaxGifFrames, &frames);
    part.content = Generated('g', w, h, frames);
  } else {
    return false;
  }
  input->parts.push_back(std::move(part));
  return true;
}

// A link may point anywhere inside the scratch root (inside or beside the skin) or at the
// outside canary; anything else is dropped so that the harness never exposes the machine.
bool LinkTargetAllowed(const std::string& linkPath, const std::string& target, const std::string& root) {
  if (target.empty() || target.size() > 200) return false;
  const fs::path base = fs::path(linkPath).parent_path();
  const fs::path resolved = (target[0] == '/' ? fs::path(target) : base / target).lexically_normal();
  const std::string text = resolved.string();
  return text.rfind(root + "/", 0) == 0;
}

}  // namespace

SkinInput ParseSkinInput(const uint8_t* data, size_t size) {
  SkinInput input;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string marker = "\n#>";
  size_t next = text.find(marker);
  Part config;
  config.name = "skinConfig2.0.xml";
  config.content = text.substr(0, next);
  // An input that starts with a part has no single document: the per-window ones are read.
  if (!config.content.empty()) input.parts.push_back(std::move(config));
  while (next != std::string::npos && input.parts.size() < kMaxParts) {
    const size_t headerStart = next + marker.size();
    const size_t lineEnd = text.find('\n', headerStart);
    const std::string header = text.substr(headerStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - headerStart);
    const size_t contentStart = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    next = text.find(marker, contentStart);
    std::string content = text.substr(contentStart, next == std::string::npos ? std::string::npos : next - contentStart);
    ApplyHeader(header, std::move(content), &input);
  }
  return input;
}

ScratchRoot::ScratchRoot() {
  const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string pattern = base + "/skneng-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) return;
  root_ = pattern;
  // The canary beside every skin: a link that reaches it has left the skin, and opening a FIFO
  // for reading blocks, so following such a link shows as a hang.
  fs::create_directories(root_ + "/outside");
  mkfifo((root_ + "/outside/fifo.png").c_str(), 0600);
}

ScratchRoot::~ScratchRoot() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return fclose(out) == 0 && written;
}

bool WriteSkinFolder(const std::string& folder, const SkinInput& input, const std::string& root) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (!fs::create_directories(folder, error)) return false;
  const std::string base = fs::canonical(folder, error).string();
  if (error) return false;
  for (const Part& part : input.parts) {
    const std::string path = folder + "/" + part.name;
    fs::create_directories(fs::path(path).parent_path(), error);
    // An earlier part may have made a link on the way: the harness writes only inside the skin,
    // and replaces an entry (a link is removed, never followed) instead of writing through it.
    const std::string parent = fs::weakly_canonical(fs::path(path).parent_path(), error).string();
    if (error || (parent != base && parent.rfind(base + "/", 0) != 0)) continue;
    if (part.kind != Part::Kind::kFolder) fs::remove(path, error);
    switch (part.kind) {
      case Part::Kind::kFile:
        WriteBytes(path, part.content);
        break;
      case Part::Kind::kFolder:
        fs::create_directories(path, error);
        break;
      case Part::Kind::kLink:
        if (LinkTargetAllowed(path, part.content, root)) fs::create_symlink(part.content, path, error);
        break;
      case Part::Kind::kBig:
        if (FILE* out = fopen(path.c_str(), "wb")) {
          if (ftruncate(fileno(out), static_cast<off_t>(part.size)) != 0) {
            // A file system without sparse files: leave it empty.
          }
          fclose(out);
        }
        break;
    }
  }
  return true;
}

std::string BuildSkinPackage(const SkinInput& input, bool containerHeader, bool version4) {
  testsupport::CompoundFileOptions options;
  options.containerHeader = containerHeader;
  options.majorVersion = version4 ? 4 : 3;
  testsupport::CompoundFileWriter writer(options);
  for (const Part& part : input.parts) {
    std::u16string name(part.name.begin(), part.name.end());
    std::replace(name.begin(), name.end(), u'/', u'\\');
    if (part.kind == Part::Kind::kFile) writer.AddFile(name, part.content);
    if (part.kind == Part::Kind::kFolder) writer.AddFolder(name);
  }
  const testsupport::BuiltPackage built = writer.Build();
  return std::string(built.bytes.begin(), built.bytes.end());
}

ScratchRoot* AttachOnce(bool freeTypeText) {
  static ScratchRoot root;
  static const bool attached = [freeTypeText] {
    if (freeTypeText)
      UseFreeTypeTextBackend();
    else
      UseTestTextBackend();
    // The library stays attached until the process ends, as in a host that never unloads it.
    return DllMain(GetBuiltinResourceTable(), DLL_PROCESS_ATTACH, nullptr) != 0;
  }();
  return attached && root.Ready() ? &root : nullptr;
}

void LoadAndDraw(const std::u16string& enginePath, int mode, const SkinInput& input) {
  OndrixSknEng_SetDisplayStyle(input.style, input.subStyle);
  OndrixSknEng_LoadSkinFile(enginePath.c_str(), mode, 0, 1);
  CSkinEngGlobal* global = GetSkinEngGlobal();
  const bool fellBack = global == nullptr || global->IsFellBack() != 0;
  // A skin that fell back shows the built-in skin, the same for every such input: it is drawn
  // only for inputs that carry no skin at all, which leave the built-in windows to them.
  if (fellBack && !input.parts.empty()) return;
  Draw(input);
  // The next input starts from the built-in skin without pictures, as this one did: what a run
  // allocates for its skin is freed within the run, so that only a real leak leaves more
  // allocations than frees (otherwise libFuzzer runs the input again to look for one). An
  // undrawn fallback is in that state already.
  OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1);
}

void Draw(const SkinInput& input) {
  int skinOk = 0;
  CMemDIBSprite* whole = nullptr;
  OndrixSknEng_GetSkinPreview(&whole, &skinOk, 0xFFFFFFFF, input.candidates, 1);
  delete whole;
  CMemDIBSprite* comp = nullptr;
  CMemDIBSprite* cand = nullptr;
  CMemDIBSprite* both = nullptr;
  OndrixSknEng_GetCompCandPreview(&comp, &cand, &both, &skinOk, 0, 1, 0xFF000000);
  delete comp;
  delete cand;
  delete both;
}

}  // namespace fuzzskin

// AddressSanitizer records the stack of every allocation and free; a whole-skin run makes tens
// of thousands, and the default depth of 30 frames spent a tenth of the time there. Eight frames
// still place a finding (ASAN_OPTIONS=malloc_context_size=30 gives the full stacks when one is
// reproduced).
extern "C" const char* __asan_default_options() { return "malloc_context_size=8"; }
