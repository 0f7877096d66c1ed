// The eight-state image set and the cut of four-state strips into it.
#include "engine/SharedRecords.h"

#include "graphics/xImageEx.h"

StateImageSet::StateImageSet() = default;

StateImageSet::~StateImageSet() = default;

void StateImageSet::FreeImages() {
  for (auto& image : images) image.reset();
}

// Takes ownership in every case: a bad index returns 0 and the image is destroyed with the
// parameter. A null image empties the slot and still returns 1.
int StateImageSet::SetImage(int index, std::unique_ptr<CxImageEx> image) {
  if (index < 0 || index >= kImageCount) return 0;
  if (image) {
    // Keyed with magenta.
    image->SetTransparentColor(ImageColor{255, 0, 255, 0});
    image->SetTransparentIndex(image->GetPaletteSize() > 1 ? 1 : 0);
  }
  images[index] = std::move(image);
  return 1;
}

BOOL StateImageSet::GetImageSize(SIZE* out) const {
  // State 0 speaks for the whole set, so this fails while slot 0 is empty even if other slots are
  // filled.
  if (!images[0]) return 0;
  if (out) {
    out->cx = static_cast<int32_t>(images[0]->GetWidth());
    out->cy = static_cast<int32_t>(images[0]->GetHeight());
  }
  return 1;
}

int SplitFourStateImage(StateImageSet* set, CxImageEx* image) {
  if (!set || !image) return 1;
  // Integer division drops the remainder: a strip 103 wide gives frames of 25, and its last 3
  // columns go unused.
  const LONG frameWidth = static_cast<LONG>(image->GetWidth() / 4);
  const LONG height = static_cast<LONG>(image->GetHeight());
  for (LONG k = 0; k < 4; ++k) {
    auto frame = std::make_unique<CxImageEx>();
    CxImageEx::CopyPartEx32(RECT{k * frameWidth, 0, (k + 1) * frameWidth, height}, frame.get(), image);
    set->SetImage(static_cast<int>(k), std::move(frame));
  }
  return 1;
}
