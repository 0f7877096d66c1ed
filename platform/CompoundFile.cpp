/*
 * Opens a compound file (OLE structured storage) held wholly in memory and serves its storages and
 * streams through read-only IStorage and IStream objects. StgOpenStorageOnMemory has
 * Document::Parse check the header, then load the FAT, the directory and the mini stream tables in
 * that order, since each is read with the help of the one before. The finished Document is const
 * to its users and shared by reference count, so a stream can outlive the storage it came from.
 * Opening a stream resolves its sector chain into file offsets once; a read then only maps its
 * position to an offset and copies.
 */
#include "platform/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Path.h"

namespace {

// Regular sector numbers lie below this value. Parse caps the sector count with it, so the end
// marker cannot pass for a real sector.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint64_t kHeaderBytes = 512;
constexpr uint64_t kMiniSectorSize = 64;
constexpr uint64_t kMiniStreamCutoff = 4096;
constexpr uint64_t kDirEntrySize = 128;
constexpr size_t kDifatInHeader = 109;
constexpr BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

enum EntryType : uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

uint16_t Get16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted by
// 24 would overflow a signed int. The result is little-endian whatever the host's byte order.
uint32_t Get32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const BYTE* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// Rounds up without computing n + unit - 1, which could overflow for a size taken from the file.
// 100 bytes in units of 64 give 1 + 1 = 2.
uint64_t CeilDiv(uint64_t n, uint64_t unit) { return n / unit + (n % unit ? 1 : 0); }

struct DirEntry {
  std::u16string name;
  uint8_t type = kUnused;
  uint32_t left = kNoStream;
  uint32_t right = kNoStream;
  uint32_t child = kNoStream;
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
};

// Where a stream's bytes lie: the file offset of each of its sectors, all of one size.
struct Extents {
  std::vector<uint64_t> offsets;
  // Stays 0 for an empty stream, which has no offsets either; a read must not divide by it before
  // knowing that there are bytes to copy.
  uint64_t unit = 0;
};

// The parsed file, shared by every object opened from it.
class Document {
 public:
  static HRESULT Parse(std::unique_ptr<BYTE[]> data, uint64_t size, std::shared_ptr<Document>* out);

  // Does no range check: id must be 0 (the root) or a result of FindChild other than kNoStream.
  const DirEntry& Entry(uint32_t id) const { return entries_[id]; }
  // The entry below storage id with that name; kNoStream when there is none.
  uint32_t FindChild(uint32_t storage, std::u16string_view name) const;
  bool StreamExtents(const DirEntry& entry, Extents* extents) const;
  // Copies n bytes at a file offset; bytes past the file's end (a short last sector) read as 0.
  void CopyOut(uint64_t offset, BYTE* out, uint64_t n) const;

 private:
  // Follows a chain through table from start. False when it leaves the table (or limit),
  // meets a special value or comes back to a sector it passed.
  static bool WalkChain(const std::vector<uint32_t>& table, uint64_t limit, uint32_t start,
                        std::vector<uint32_t>* chain);
  // The header fills the whole of the first sector, hence the + 1: with 512-byte sectors, sector 0
  // starts at 512 and sector 3 at 2048. The widening keeps large sector numbers from overflowing
  // 32 bits.
  uint64_t SectorOffset(uint32_t sector) const { return (static_cast<uint64_t>(sector) + 1) * sectorSize_; }
  bool ReadFatSectors(const BYTE* header, std::vector<uint32_t>* fatSectors) const;
  void AppendTable(uint32_t sector, std::vector<uint32_t>* table) const;
  bool ReadDirectory(uint32_t firstSector);
  bool CheckTrees() const;
  void ReadMiniStream(uint32_t firstMiniFat);

  std::unique_ptr<BYTE[]> data_;
  uint64_t size_ = 0;
  bool version4_ = false;
  uint64_t sectorSize_ = 512;
  uint64_t sectorCount_ = 0;
  std::vector<uint32_t> fat_;
  // In the order of the directory chain; an entry's index is the id that left, right and child
  // refer to.
  std::vector<DirEntry> entries_;
  // Stays false unless ReadMiniStream got to its end; StreamExtents must check it before using the
  // mini tables.
  bool miniValid_ = false;
  std::vector<uint32_t> miniFat_;
  std::vector<uint64_t> miniStreamOffsets_;  // file offset of each sector of the mini stream
  uint64_t miniStreamSize_ = 0;
};

bool Document::WalkChain(const std::vector<uint32_t>& table, uint64_t limit, uint32_t start,
                         std::vector<uint32_t>* chain) {
  // A sector must have an entry in the table and also lie within limit, as a table usually has
  // spare entries past the last sector. Both bounds come from the data, so neither suffices alone.
  uint64_t bound = std::min<uint64_t>(table.size(), limit);
  std::vector<bool> seen(bound, false);
  // A start of kEndOfChain gives an empty chain and true, so callers that need sectors check the
  // length themselves. The seen marks end the walk on a looping chain.
  for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
    if (s >= bound || seen[s]) return false;
    seen[s] = true;
    chain->push_back(s);
  }
  return true;
}

void Document::CopyOut(uint64_t offset, BYTE* out, uint64_t n) const {
  // Testing the offset first keeps size_ - offset from wrapping; an offset at or past the end
  // yields only zeros.
  uint64_t avail = offset < size_ ? std::min(n, size_ - offset) : 0;
  if (avail) std::memcpy(out, data_.get() + offset, avail);
  if (avail < n) std::memset(out + avail, 0, n - avail);
}

void Document::AppendTable(uint32_t sector, std::vector<uint32_t>* table) const {
  std::vector<BYTE> bytes(sectorSize_);
  CopyOut(SectorOffset(sector), bytes.data(), sectorSize_);
  for (uint64_t k = 0; k < sectorSize_; k += 4) table->push_back(Get32(bytes.data() + k));
}

bool Document::ReadFatSectors(const BYTE* header, std::vector<uint32_t>* fatSectors) const {
  uint32_t fatCount = Get32(header + 44);
  if (fatCount > sectorCount_) return false;
  // The first 109 FAT sector numbers sit in the header, from byte 76 to its end at 512; further
  // ones come from the DIFAT sectors followed below.
  for (size_t k = 0; k < kDifatInHeader && fatSectors->size() < fatCount; ++k) {
    fatSectors->push_back(Get32(header + 76 + 4 * k));
  }
  uint32_t difat = Get32(header + 68);
  uint32_t difatCount = Get32(header + 72);
  std::vector<bool> seen(sectorCount_, false);
  for (uint32_t k = 0; k < difatCount && fatSectors->size() < fatCount; ++k) {
    if (difat >= sectorCount_ || seen[difat]) return false;
    seen[difat] = true;
    std::vector<uint32_t> entries;
    AppendTable(difat, &entries);
    // The last entry of a DIFAT sector is the number of the next one, not a FAT sector. With
    // 512-byte sectors that leaves 127 FAT sector numbers out of 128 entries.
    for (size_t e = 0; e + 1 < entries.size() && fatSectors->size() < fatCount; ++e) {
      fatSectors->push_back(entries[e]);
    }
    difat = entries.back();
  }
  if (fatSectors->size() < fatCount) return false;
  // AppendTable does not check its argument, so every number is checked here before Parse loads
  // the FAT with it.
  return std::all_of(fatSectors->begin(), fatSectors->end(), [this](uint32_t s) { return s < sectorCount_; });
}

bool Document::ReadDirectory(uint32_t firstSector) {
  std::vector<uint32_t> chain;
  // An empty chain is refused because the root, entry 0, is read unconditionally from here on.
  if (!WalkChain(fat_, sectorCount_, firstSector, &chain) || chain.empty()) return false;
  std::vector<BYTE> bytes(sectorSize_);
  for (uint32_t sector : chain) {
    CopyOut(SectorOffset(sector), bytes.data(), sectorSize_);
    for (uint64_t at = 0; at < sectorSize_; at += kDirEntrySize) {
      const BYTE* p = bytes.data() + at;
      DirEntry entry;
      // The stored length is in bytes and counts the terminating null: 22 bytes are 11 units, so
      // 10 characters. A length of 0 gives an empty name, and the cap of 31 keeps a false length
      // inside the 64-byte name field.
      size_t units = Get16(p + 64) / 2;
      units = std::min<size_t>(units ? units - 1 : 0, 31);
      for (size_t k = 0; k < units && Get16(p + 2 * k); ++k) entry.name.push_back(static_cast<char16_t>(Get16(p + 2 * k)));
      entry.type = p[66];
      entry.left = Get32(p + 68);
      entry.right = Get32(p + 72);
      entry.child = Get32(p + 76);
      entry.start = Get32(p + 116);
      // A version 3 file keeps only 32 bits of size; writers leave anything in the rest.
      entry.size = version4_ ? Get64(p + 120) : Get32(p + 120);
      entries_.push_back(std::move(entry));
    }
  }
  return entries_[0].type == kRoot;
}

// Every entry reachable from the root is a storage or stream and is reached exactly once: a
// cycle or an entry shared by two trees does not open.
bool Document::CheckTrees() const {
  std::vector<bool> seen(entries_.size(), false);
  std::vector<uint32_t> pending;
  if (entries_[0].child != kNoStream) pending.push_back(entries_[0].child);
  // Marking the root as seen makes any link back to it fail the check.
  seen[0] = true;
  while (!pending.empty()) {
    uint32_t id = pending.back();
    pending.pop_back();
    if (id >= entries_.size() || seen[id]) return false;
    const DirEntry& entry = entries_[id];
    if (entry.type != kStorage && entry.type != kStream) return false;
    seen[id] = true;
    // A stream's child field is ignored, whatever it holds. Siblings and children go on one
    // explicit stack, so a deep tree costs no recursion.
    for (uint32_t next : {entry.left, entry.right, entry.type == kStorage ? entry.child : kNoStream}) {
      if (next != kNoStream) pending.push_back(next);
    }
  }
  return true;
}

// A damaged mini stream or mini FAT makes only the small streams unreadable.
void Document::ReadMiniStream(uint32_t firstMiniFat) {
  const DirEntry& root = entries_[0];
  miniStreamSize_ = root.size;
  // Each early return leaves miniValid_ false, while the document itself still opens and streams
  // of 4096 bytes or more stay readable.
  if (miniStreamSize_ > size_) return;
  std::vector<uint32_t> chain;
  if (miniStreamSize_ && !WalkChain(fat_, sectorCount_, root.start, &chain)) return;
  // StreamExtents relies on this: any mini sector within miniStreamSize_ then has an entry in
  // miniStreamOffsets_.
  if (chain.size() < CeilDiv(miniStreamSize_, sectorSize_)) return;
  for (uint32_t s : chain) miniStreamOffsets_.push_back(SectorOffset(s));
  std::vector<uint32_t> fatChain;
  if (!WalkChain(fat_, sectorCount_, firstMiniFat, &fatChain)) return;
  for (uint32_t s : fatChain) AppendTable(s, &miniFat_);
  miniValid_ = true;
}

// Takes over data even when it fails. A header that does not fit gives STG_E_INVALIDHEADER, and
// broken FAT or directory structures give STG_E_DOCFILECORRUPT; out is written only on success.
HRESULT Document::Parse(std::unique_ptr<BYTE[]> data, uint64_t size, std::shared_ptr<Document>* out) {
  if (!data || size < kHeaderBytes) return STG_E_INVALIDHEADER;
  const BYTE* h = data.get();
  if (std::memcmp(h, kSignature, sizeof kSignature) != 0 || Get16(h + 28) != 0xFFFE) return STG_E_INVALIDHEADER;
  uint16_t major = Get16(h + 26);
  uint16_t shift = Get16(h + 30);
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
  // The mini sector shift (6, that is 64 bytes) and the cutoff must equal the constants above,
  // because StreamExtents uses those and not the header's values.
  if (Get16(h + 32) != 6 || Get32(h + 56) != kMiniStreamCutoff) return STG_E_INVALIDHEADER;
  auto doc = std::make_shared<Document>();
  doc->version4_ = major == 4;
  doc->sectorSize_ = uint64_t{1} << shift;
  if (size < doc->sectorSize_) return STG_E_INVALIDHEADER;
  // Sectors after the header, counting a partial last one: 2000 bytes with 512-byte sectors leave
  // 1488, hence 3 sectors. CopyOut fills the missing tail with zeros.
  doc->sectorCount_ = std::min<uint64_t>(CeilDiv(size - doc->sectorSize_, doc->sectorSize_), kMaxRegSect);
  doc->size_ = size;
  doc->data_ = std::move(data);
  h = doc->data_.get();
  std::vector<uint32_t> fatSectors;
  if (!doc->ReadFatSectors(h, &fatSectors)) return STG_E_DOCFILECORRUPT;
  for (uint32_t s : fatSectors) doc->AppendTable(s, &doc->fat_);
  if (!doc->ReadDirectory(Get32(h + 48)) || !doc->CheckTrees()) return STG_E_DOCFILECORRUPT;
  doc->ReadMiniStream(Get32(h + 60));
  *out = std::move(doc);
  return S_OK;
}

// Visits the whole sibling tree instead of searching by order, so a tree sorted in an unexpected
// way still finds its names. It does not descend into child storages.
uint32_t Document::FindChild(uint32_t storage, std::u16string_view name) const {
  std::vector<uint32_t> pending;
  if (entries_[storage].child != kNoStream) pending.push_back(entries_[storage].child);
  // The trees were checked when the file opened: every id is in range and met once.
  while (!pending.empty()) {
    uint32_t id = pending.back();
    pending.pop_back();
    const DirEntry& entry = entries_[id];
    if (EqualNoCase(entry.name, name)) return id;
    if (entry.left != kNoStream) pending.push_back(entry.left);
    if (entry.right != kNoStream) pending.push_back(entry.right);
  }
  return kNoStream;
}

bool Document::StreamExtents(const DirEntry& entry, Extents* extents) const {
  if (entry.size == 0) return true;
  std::vector<uint32_t> chain;
  // Streams below 4096 bytes live in 64-byte pieces of the mini stream; one of exactly 4096 bytes
  // uses ordinary sectors.
  if (entry.size < kMiniStreamCutoff) {
    if (!miniValid_ || entry.size > miniStreamSize_) return false;
    uint64_t limit = CeilDiv(miniStreamSize_, kMiniSectorSize);
    if (!WalkChain(miniFat_, limit, entry.start, &chain)) return false;
    if (chain.size() < CeilDiv(entry.size, kMiniSectorSize)) return false;
    extents->unit = kMiniSectorSize;
    for (uint32_t m : chain) {
      // Maps a mini sector to the file through the mini stream's own sectors. With 512-byte
      // sectors, mini sector 10 is at 640, so it lies 128 bytes into the mini stream's second
      // sector.
      uint64_t at = m * kMiniSectorSize;
      extents->offsets.push_back(miniStreamOffsets_[at / sectorSize_] + at % sectorSize_);
    }
    return true;
  }
  if (entry.size > size_) return false;
  if (!WalkChain(fat_, sectorCount_, entry.start, &chain)) return false;
  // A chain longer than the size needs is accepted and its surplus sectors go unread; a shorter
  // one would leave Read without an offset.
  if (chain.size() < CeilDiv(entry.size, sectorSize_)) return false;
  extents->unit = sectorSize_;
  for (uint32_t s : chain) extents->offsets.push_back(SectorOffset(s));
  return true;
}

HRESULT CheckSubMode(DWORD mode) {
  if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
  // Elements below the root must be opened with exclusive sharing; StgOpenStorageOnMemory makes no
  // such demand for the root.
  if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
  return S_OK;
}

class MemoryStream final : public IStream {
 public:
  MemoryStream(std::shared_ptr<const Document> doc, uint64_t size, Extents extents)
      : doc_(std::move(doc)), size_(size), extents_(std::move(extents)) {}

  // The count starts at 1, the reference handed to whoever opened the stream. The destructor is
  // private, so Release is the way to end the object.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Read(void* buffer, ULONG count, ULONG* bytesRead) override {
    if (bytesRead) *bytesRead = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    // At or past the end n is 0: the loop, with its divisions by unit, is skipped and the call
    // succeeds with 0 bytes read.
    uint64_t n = position_ < size_ ? std::min<uint64_t>(count, size_ - position_) : 0;
    auto* out = static_cast<BYTE*>(buffer);
    for (uint64_t done = 0; done < n;) {
      uint64_t index = position_ / extents_.unit;
      uint64_t within = position_ % extents_.unit;
      // Copies at most to the end of the current sector, since the next one may lie anywhere. With
      // a unit of 64, reading 50 bytes at position 100 takes 28 from the second piece and 22 from
      // the third.
      uint64_t chunk = std::min(extents_.unit - within, n - done);
      doc_->CopyOut(extents_.offsets[index] + within, out + done, chunk);
      done += chunk;
      position_ += chunk;
    }
    if (bytesRead) *bytesRead = static_cast<ULONG>(n);
    return S_OK;
  }

  HRESULT Write(const void*, ULONG, ULONG* bytesWritten) override {
    if (bytesWritten) *bytesWritten = 0;
    return STG_E_ACCESSDENIED;
  }

  HRESULT Seek(LONGLONG distance, DWORD origin, ULONGLONG* newPosition) override {
    uint64_t base = 0;
    if (origin == STREAM_SEEK_CUR) {
      base = position_;
    } else if (origin == STREAM_SEEK_END) {
      base = size_;
    } else if (origin != STREAM_SEEK_SET) {
      return STG_E_INVALIDFUNCTION;
    }
    uint64_t target = base + static_cast<uint64_t>(distance);
    // The sum is unsigned, so leaving the range shows as a move in the wrong direction: from 10, a
    // distance of -20 wraps to a huge target above the base. A refused seek leaves the position
    // alone, while one past the end is allowed.
    bool wrapped = distance < 0 ? target > base : target < base;
    if (wrapped || static_cast<LONGLONG>(target) < 0) return STG_E_INVALIDFUNCTION;
    position_ = target;
    if (newPosition) *newPosition = position_;
    return S_OK;
  }

  HRESULT SetSize(ULONGLONG) override { return STG_E_ACCESSDENIED; }

 private:
  ~MemoryStream() override = default;

  std::shared_ptr<const Document> doc_;
  uint64_t size_;
  Extents extents_;
  uint64_t position_ = 0;
  ULONG refs_ = 1;
};

class MemoryStorage final : public IStorage {
 public:
  MemoryStorage(std::shared_ptr<const Document> doc, uint32_t entry) : doc_(std::move(doc)), entry_(entry) {}

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT OpenStorage(const WCHAR* name, DWORD mode, IStorage** storage) override {
    uint32_t id = kNoStream;
    HRESULT hr = Find(name, mode, kStorage, storage, &id);
    if (FAILED(hr)) return hr;
    *storage = new MemoryStorage(doc_, id);
    return S_OK;
  }

  HRESULT OpenStream(const WCHAR* name, DWORD mode, IStream** stream) override {
    uint32_t id = kNoStream;
    HRESULT hr = Find(name, mode, kStream, stream, &id);
    if (FAILED(hr)) return hr;
    Extents extents;
    const DirEntry& entry = doc_->Entry(id);
    // The whole chain is checked here, so a damaged stream fails on opening and not in the middle
    // of a read.
    if (!doc_->StreamExtents(entry, &extents)) return STG_E_DOCFILECORRUPT;
    *stream = new MemoryStream(doc_, entry.size, std::move(extents));
    return S_OK;
  }

  HRESULT CreateStorage(const WCHAR*, DWORD, IStorage** storage) override {
    if (storage) *storage = nullptr;
    return STG_E_ACCESSDENIED;
  }

  // Succeeds because there can be no pending changes to write.
  HRESULT Commit(DWORD) override { return S_OK; }

 private:
  ~MemoryStorage() override = default;

  template <typename T>
  HRESULT Find(const WCHAR* name, DWORD mode, uint8_t type, T** out, uint32_t* id) const {
    // The shared first half of both open calls. The out pointer is cleared before any other check,
    // so the caller holds null after every later failure.
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDPOINTER;
    HRESULT hr = CheckSubMode(mode);
    if (FAILED(hr)) return hr;
    std::u16string_view text(name);
    // A directory entry's name has room for 31 characters and the null, so a longer one cannot
    // match.
    if (text.size() >= 32) return STG_E_INVALIDNAME;
    *id = doc_->FindChild(entry_, text);
    // A name that belongs to the other kind of element is reported as not found.
    if (*id == kNoStream || doc_->Entry(*id).type != type) return STG_E_FILENOTFOUND;
    return S_OK;
  }

  std::shared_ptr<const Document> doc_;
  uint32_t entry_;
  ULONG refs_ = 1;
};

}  // namespace

// Owns data from the call on, so the buffer is freed on failure too; on success it lives until the
// last storage or stream opened from it is released. Entry 0 is the root, which ReadDirectory has
// confirmed.
HRESULT StgOpenStorageOnMemory(std::unique_ptr<BYTE[]> data, uint64_t size, DWORD mode, IStorage** root) {
  if (!root) return STG_E_INVALIDPOINTER;
  *root = nullptr;
  if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
  std::shared_ptr<Document> doc;
  HRESULT hr = Document::Parse(std::move(data), size, &doc);
  if (FAILED(hr)) return hr;
  *root = new MemoryStorage(std::move(doc), 0);
  return S_OK;
}
