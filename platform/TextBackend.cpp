// The backend setting.
#include "platform/TextBackend.h"

#include <atomic>

#include "platform/FreeTypeBackend.h"
#include "platform/TestTextBackend.h"

namespace {

std::atomic<TextBackendKind> g_kind{TextBackendKind::kFreeType};
std::atomic<uint32_t> g_generation{1};

}  // namespace

void SelectTextBackend(TextBackendKind kind) {
  if (g_kind.exchange(kind) != kind) ++g_generation;
}

TextBackendKind SelectedTextBackend() { return g_kind; }

uint32_t TextBackendGeneration() { return g_generation; }

TextBackend& CurrentTextBackend() {
  return g_kind == TextBackendKind::kTest ? TestTextBackendInstance() : FreeTypeTextBackendInstance();
}

void PrepareTextBackend() { CurrentTextBackend().Prepare(); }
