// The backend setting.
#include "platform/TextBackend.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/FreeTypeBackend.h"
#include "platform/TestTextBackend.h"

namespace {

std::atomic<TextBackendKind> g_kind{TextBackendKind::kFreeType};
std::atomic<uint32_t> g_generation{1};

}  // namespace

void SelectTextBackend(TextBackendKind kind) {
  // The exchange returns the previous kind in one atomic step, so selecting the current kind again
  // leaves the generation unchanged.
  if (g_kind.exchange(kind) != kind) ++g_generation;
}

TextBackendKind SelectedTextBackend() { return g_kind; }

uint32_t TextBackendGeneration() { return g_generation; }

TextBackend& CurrentTextBackend() {
  return g_kind == TextBackendKind::kTest ? TestTextBackendInstance() : FreeTypeTextBackendInstance();
}

void PrepareTextBackend() { CurrentTextBackend().Prepare(); }

size_t TextExtentCache::HashOf(std::u16string_view text, bool singleLine) {
  return std::hash<std::u16string_view>{}(text) ^ static_cast<size_t>(singleLine);
}

TextExtentCache::Entry* TextExtentCache::Lookup(std::u16string_view text, bool singleLine, size_t hash) {
  for (Entry& entry : entries_) {
    // A used value of 0 marks an entry never filled. The hash is compared before the text, so most
    // mismatches cost no text comparison, while the text itself still decides on a collision.
    if (entry.used != 0 && entry.hash == hash && entry.singleLine == singleLine &&
        std::u16string_view(entry.units.data(), entry.length) == text) {
      return &entry;
    }
  }
  return nullptr;
}

bool TextExtentCache::Find(std::u16string_view text, bool singleLine, TextExtent* extent) {
  if (text.size() > kMaxUnits) return false;
  const size_t hash = HashOf(text, singleLine);
  std::lock_guard<std::mutex> lock(mutex_);
  Entry* entry = Lookup(text, singleLine, hash);
  if (entry == nullptr) return false;
  // Each hit takes a fresh clock value, so the smallest used value belongs to the entry idle the
  // longest.
  entry->used = ++clock_;
  *extent = entry->extent;
  return true;
}

void TextExtentCache::Add(std::u16string_view text, bool singleLine, const TextExtent& extent) {
  if (text.size() > kMaxUnits) return;
  const size_t hash = HashOf(text, singleLine);
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up again because Find and Add lock separately: two threads may both miss and add the
  // same text, and the second then updates the entry instead of duplicating it.
  Entry* entry = Lookup(text, singleLine, hash);
  if (entry == nullptr) {
    // Unfilled entries have the smallest value, 0, so they are taken before a filled one is
    // overwritten.
    entry = &*std::min_element(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) { return a.used < b.used; });
    entry->hash = hash;
    entry->singleLine = singleLine;
    entry->length = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), entry->units.begin());
  }
  entry->extent = extent;
  entry->used = ++clock_;
}
