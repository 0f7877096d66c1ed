// The preview bodies: sample data written into the data cache, the windows brought up to date,
// and their canvases copied into new pictures for the caller.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/ZvSkinDivideDlg.h"
#include "controls/ZvSkinUniteDlg.h"
#include "defaultskin/DefaultCompCand.h"
#include "engine/EngDataCache2.h"
#include "engine/PreviewCompose.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "engine/StatusButtons.h"
#include "graphics/MemDIBSprite.h"
#include "platform/CriticalSection.h"

namespace {

constexpr int kSampleCaret = 9;
constexpr int kCompCandPreviewCandidates = 5;

const WCHAR* const kSampleCandidates[] = {u"柯仑", u"品", u"拼", u"频", u"聘", u"贫", u"拚", u"颦", u"榀"};
constexpr int kSampleCandidateCount = static_cast<int>(std::size(kSampleCandidates));

// Status buttons shown in the sample: one face per group.
constexpr bool kSampleButtonShown[kStatusButtonCount] = {
    true, false, false, true, false, false, true, true, false, true, true, false, true, true, true, true,
};

bool UnitedStyle(const CSkinEngGlobal* global) { return global && global->GetDisplayStyle() == DISPLAY_STYLE_UNITE; }

// right - left, limited to the 32-bit range.
int32_t RectExtent(int32_t low, int32_t high) {
  const int64_t extent = int64_t{high} - low;
  return static_cast<int32_t>(std::clamp<int64_t>(extent, INT32_MIN, INT32_MAX));
}

struct EmptySides {
  bool window = false;  // a window of the needed kind exists
  bool comp = false;
  bool cand = false;
};

EmptySides FindEmptySides(CSkinEngine2* engine) {
  EmptySides sides;
  if (engine->GetSkinKind() == SKIN_KIND_DEFAULT) {
    CDefaultCompCand* pair = engine->GetDefaultCompCand();
    if (!pair) return sides;
    CEngDataCache2* cache = engine->GetDataCache();
    sides.window = true;
    sides.comp = pair->GetComp() != nullptr && cache && cache->compSegments.empty();
    sides.cand = !pair->HasCandidates();
    return sides;
  }
  CZvDialogEx* dialog = engine->GetDisplayStyle() == DISPLAY_STYLE_DIVIDE
                            ? static_cast<CZvDialogEx*>(engine->GetDivideDlg())
                            : static_cast<CZvDialogEx*>(engine->GetUniteDlg());
  if (!dialog) return sides;
  sides.window = true;
  sides.comp = !dialog->HasCompData();
  sides.cand = !dialog->HasCandData();
  return sides;
}

void SetSampleComposition(CSkinEngine2* engine, CEngDataCache2* cache) {
  CompSegment converted;
  converted.Set(u"Havrel", 1);
  CompSegment typing;
  typing.Set(u"ke'lun", 0);
  {
    ScopedLock lock(engine->GetLock());
    cache->SetCompSegments({&converted, &typing});
  }
  engine->SetCompCaret(kSampleCaret);
}

void SetSampleCandidates(CSkinEngine2* engine, CEngDataCache2* cache, int count) {
  const int used = std::clamp(count, 0, kSampleCandidateCount);
  std::vector<const WCHAR*> texts(kSampleCandidates, kSampleCandidates + used);
  ScopedLock lock(engine->GetLock());
  cache->SetCandidates(texts);  // an empty list changes nothing
}

}  // namespace

void CSkinEngine2::SetSampleStatusButtons() {
  for (int id = 0; id < kStatusButtonCount; ++id) {
    const int shown = kSampleButtonShown[id] ? 1 : 0;
    SetStatusButtonState(id, shown, shown);
  }
}

void CSkinEngine2::SetSampleCompCand(int count) {
  CEngDataCache2* cache = dataCache_.get();
  if (!cache) return;
  // After a deferred load the window set is still the old one (or none): bring it up to date
  // first, so that the empty sides are judged on the windows that will draw.
  UpdateSkin();
  const EmptySides sides = FindEmptySides(this);
  // Samples go only into an empty side, so they stay for every later preview.
  if (sides.window && sides.comp) SetSampleComposition(this, cache);
  if (sides.window && sides.cand) SetSampleCandidates(this, cache, count);
  ScopedLock lock(GetLock());
  cache->SetHighlightIndex(0);
  cache->SetCompShown(1);
  cache->SetCandShown(1);
  cache->SetPageUpDisabled(1);
  cache->SetPageDownDisabled(0);
}

CMemDIBSprite* CSkinEngine2::ComposeCompCandCanvas() {
  CMemDIBSprite* comp = GetCompCanvas();
  CMemDIBSprite* cand = GetCandCanvas();
  const bool united = UnitedStyle(global_);
  RECT compRect{0, 0, 0, 0};
  if (comp) GetCompRect(&compRect);
  RECT candRect{0, 0, 0, 0};
  if (cand) GetCandRect(&candRect);
  // Kept between compositions: made again only when the union's size changes.
  if (!composedCanvas_) composedCanvas_ = std::make_unique<CMemDIBSprite>();
  if (!ComposeCompCandInto(composedCanvas_.get(), comp, compRect, cand, candRect, united)) composedCanvas_.reset();
  return composedCanvas_.get();
}

void CSkinEngine2::KeepStatusOverStyleChange() {
  if (!global_ || !dataCache_ || GetStatusCanvas() == nullptr) return;
  const bool onlyStyleChanged = global_->GetSkinGeneration() == lastSkinGeneration_ &&
                                global_->GetStyleGeneration() != lastStyleGeneration_;
  const bool statusCurrent = !statusChanged_ && !statusForce_ && dataCache_->statusVersion == lastStatusVersion_ &&
                             dataCache_->statusPlacementVersion == lastStatusPlacementVersion_;
  if (!onlyStyleChanged || !statusCurrent) return;
  UpdateSkin();  // the windows' fonts and colours; the composition and candidate side marked changed
  statusChanged_ = 0;
  lastStatusVersion_ = dataCache_->statusVersion;
}

BOOL CSkinEngine2::GetStatusBarPreview(CMemDIBSprite** preview, int* skinOk, BOOL forceRedraw, BOOL useSample,
                                       DWORD background) {
  if (preview) *preview = nullptr;
  if (skinOk) *skinOk = 0;
  ScopedLock lock(GetLock());
  statusForce_ = forceRedraw;
  if (useSample) SetSampleStatusButtons();
  KeepStatusOverStyleChange();
  UpdateStatus();
  BOOL made = 0;
  if (preview) {
    *preview = CopyOverBackground(GetStatusCanvas(), background).release();
    made = *preview ? 1 : 0;
  }
  if (skinOk) *skinOk = global_ && !global_->IsFellBack() ? 1 : 0;
  return made;
}

BOOL CSkinEngine2::GetCompCandPreview(CMemDIBSprite** composition, CMemDIBSprite** candidates,
                                      CMemDIBSprite** combined, int* skinOk, BOOL forceRedraw, BOOL useSample,
                                      DWORD background) {
  CMemDIBSprite** outs[] = {composition, candidates, combined};
  for (CMemDIBSprite** out : outs) {
    if (out) *out = nullptr;
  }
  if (skinOk) *skinOk = 0;
  ScopedLock lock(GetLock());
  compCandForce_ = forceRedraw;
  if (useSample) SetSampleCompCand(kCompCandPreviewCandidates);
  UpdateCompCand();
  CMemDIBSprite* comp = GetCompCanvas();
  CMemDIBSprite* cand = GetCandCanvas();
  // In the united style without a candidate canvas the composed picture is a 1:1 copy of the
  // composition canvas: the combined picture is the composition picture once more, and nothing
  // needs composing for it.
  const bool united = UnitedStyle(global_);
  const bool combinedIsComposition = united && comp && !cand && composition;
  CMemDIBSprite* sources[] = {comp, cand, combinedIsComposition ? nullptr : ComposeCompCandCanvas()};
  BOOL made = 0;
  std::unique_ptr<CMemDIBSprite> twin;  // the combined picture, made with the composition picture
  for (int i = 0; i < 3; ++i) {
    if (!outs[i]) continue;
    const bool duplicate = i == 2 && combinedIsComposition;
    *outs[i] = duplicate ? twin.release()
                         : CopyOverBackground(sources[i], background, i == 0 && combinedIsComposition ? &twin : nullptr)
                               .release();
    if (*outs[i]) made = 1;
  }
  if (skinOk) *skinOk = global_ && !global_->IsFellBack() ? 1 : 0;
  return made;
}

BOOL CSkinEngine2::GetSkinPreview(CMemDIBSprite** preview, int* skinOk, DWORD background, int candidateCount,
                                  BOOL withStatusBar) {
  if (preview) *preview = nullptr;
  if (skinOk) *skinOk = 0;
  ScopedLock lock(GetLock());
  if (withStatusBar) {
    SetSampleStatusButtons();
    KeepStatusOverStyleChange();
    UpdateStatus();
  }
  SetSampleCompCand(candidateCount);
  UpdateCompCand();
  CMemDIBSprite* status = GetStatusCanvas();
  const bool hasCompCand = GetCompCanvas() != nullptr || GetCandCanvas() != nullptr;
  BOOL made = 0;
  if (preview && hasCompCand && (!withStatusBar || status)) {
    RECT statusRect{0, 0, 0, 0};
    if (withStatusBar) GetStatusRect(&statusRect);
    const SIZE statusSize{RectExtent(statusRect.left, statusRect.right), RectExtent(statusRect.top, statusRect.bottom)};
    // In the united style without a candidate canvas the composed picture would be a 1:1 copy
    // of the composition canvas: that canvas serves as it is.
    CMemDIBSprite* comp = GetCompCanvas();
    const bool compIsComposed = UnitedStyle(global_) && comp && !comp->IsEmpty() && !GetCandCanvas();
    CMemDIBSprite* composed = compIsComposed ? comp : ComposeCompCandCanvas();
    *preview = BuildSkinPreview(status, statusSize, composed, withStatusBar, background).release();
    made = *preview ? 1 : 0;
  }
  if (skinOk) *skinOk = global_ && !global_->IsFellBack() ? 1 : 0;
  return made;
}
