/*
 * Holds what the controls of one skin tree share: the name registry, the skin-check messages and
 * the summed window areas. CZvDesktop passes registration on to CZvCtrlListMgr, whose list,
 * control map and name counts have to change together. The registry and message list can be gone
 * during teardown, so the methods that use them test the pointer first. The window areas are kept
 * as a running sum that is corrected on each change.
 */
#include "controls/ZvDesktop.h"

#include "controls/ZvDialog.h"
#include "platform/WinString.h"

namespace {

constexpr WCHAR kUncheckedName[] = u"_-_";
// A name may occur twice in one desktop, not three times.
constexpr int kMaxNameHolders = 2;

}  // namespace

// ---- CZvCtrlListMgr ----

CZvCtrlListMgr::~CZvCtrlListMgr() { Clear(); }

// Must run while the entry still carries the name to be counted. A count that falls to zero is
// erased, so the map holds only names in use.
void CZvCtrlListMgr::CountName(const Entry& entry, int delta) {
  const std::u16string key = entry.hasName ? entry.name : std::u16string();
  auto it = nameCounts_.find(key);
  if (it == nameCounts_.end()) {
    if (delta > 0) nameCounts_.emplace(key, delta);
    return;
  }
  it->second += delta;
  if (it->second <= 0) nameCounts_.erase(it);
}

int CZvCtrlListMgr::AddCtrl(CZvCtrlBase* control) {
  if (control == nullptr) return 0;
  if (byControl_.find(control) == byControl_.end()) {
    // The entry starts without a name and is counted that way, so the SetCtrlName call below can
    // treat new and known controls alike. List iterators stay valid when other entries come and
    // go, which lets byControl_ store them.
    entries_.push_back(Entry{control, false, {}});
    auto it = std::prev(entries_.end());
    byControl_.emplace(control, it);
    CountName(*it, 1);
  }
  // A refused name gives 0, but the control stays registered without it.
  return SetCtrlName(control, control->GetName());
}

int CZvCtrlListMgr::SetCtrlName(CZvCtrlBase* control, const WCHAR* name) {
  auto found = byControl_.find(control);
  if (found == byControl_.end()) return 0;
  Entry& entry = *found->second;
  const std::u16string key = name ? std::u16string(name) : std::u16string();
  if (!WcsEqual(name, kUncheckedName)) {
    auto count = nameCounts_.find(key);
    int others = count == nameCounts_.end() ? 0 : count->second;
    const std::u16string own = entry.hasName ? entry.name : std::u16string();
    // The control's own entry does not count against it. With two holders of "OK", one of them
    // setting "OK" again sees 2 - 1 = 1 and passes; a third control sees 2 and is refused.
    if (own == key) --others;
    if (others >= kMaxNameHolders) return 0;
  }
  // The old name is counted out before the entry changes and the new one counted in after; another
  // order would leave the counts wrong.
  CountName(entry, -1);
  entry.hasName = name != nullptr;
  entry.name = key;
  CountName(entry, 1);
  return 1;
}

int CZvCtrlListMgr::RemoveCtrl(CZvCtrlBase* control) {
  auto found = byControl_.find(control);
  if (found == byControl_.end()) return 0;
  // The count needs the entry and the list erase needs the map's iterator, so the map entry goes
  // last.
  CountName(*found->second, -1);
  entries_.erase(found->second);
  byControl_.erase(found);
  return 1;
}

BOOL CZvCtrlListMgr::GetAllCtrls(std::vector<CZvCtrlBase*>* list) const {
  if (list == nullptr) return 0;
  list->clear();
  for (const Entry& entry : entries_) list->push_back(entry.control);
  return list->empty() ? 0 : 1;
}

void CZvCtrlListMgr::Clear() {
  entries_.clear();
  byControl_.clear();
  nameCounts_.clear();
}

const WCHAR* CZvCtrlListMgr::GetRegisteredName(const CZvCtrlBase* control) const {
  auto found = byControl_.find(control);
  if (found == byControl_.end() || !found->second->hasName) return nullptr;
  // Points into the entry, so it holds only until the control is renamed or removed.
  return found->second->name.c_str();
}

// ---- CZvDesktop ----

CZvDesktop::CZvDesktop()
    : registry_(std::make_unique<CZvCtrlListMgr>()), messages_(std::make_unique<MessageList>()) {
  SetCtrlType(CTRL_TYPE_DESKTOP);
  StoreName(u"DeskTop");
}

// The children must go inside this body: once it ends, virtual calls no longer reach the desktop's
// own overrides.
CZvDesktop::~CZvDesktop() {
  // The children withdraw their messages and leave the registry while both still exist.
  RemoveAllChildren();
  FreeCheckMessageList();
  registry_.reset();
}

// While events are off, which is the starting state, pending deletes stay queued.
void CZvDesktop::FlushPendingDeletes() {
  if (eventsEnabled_) CZvPanel::FlushPendingDeletes();
}

int CZvDesktop::DispatchEvent(int a, int b, int c) {
  if (!eventsEnabled_) return 0;
  // The last child is asked first, and the first dialog to answer non-zero ends the search.
  // Children that are not dialogs get no events from here.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (dynamic_cast<CZvDialog*>(*it) == nullptr) continue;
    if ((*it)->DispatchEvent(a, b, c)) return 1;
  }
  return 0;
}

int CZvDesktop::SetName(const WCHAR* name) {
  StoreName(name);
  return 0;
}

CZvCtrlBase* CZvDesktop::GetDesktop(BOOL search) {
  (void)search;
  return this;
}

int CZvDesktop::RegisterCtrl(CZvCtrlBase* control) {
  if (control == nullptr || !registry_) return 0;
  return registry_->AddCtrl(control);
}

int CZvDesktop::UnregisterCtrl(CZvCtrlBase* control) {
  if (control == nullptr || !registry_) return 0;
  ForgetWindow(control);
  return registry_->RemoveCtrl(control);
}

void CZvDesktop::SetWindowArea(const CZvCtrlBase* window, int64_t area) {
  if (window == nullptr) return;
  // A new window starts at 0, so one line serves both first and later sizes: going from 100 to 150
  // adds 50 to the sum.
  int64_t& recorded = windowAreas_[window];
  windowsArea_ += area - recorded;
  recorded = area;
}

void CZvDesktop::ForgetWindow(const CZvCtrlBase* window) {
  const auto it = windowAreas_.find(window);
  if (it == windowAreas_.end()) return;
  windowsArea_ -= it->second;
  windowAreas_.erase(it);
}

int64_t CZvDesktop::GetOtherWindowsArea(const CZvCtrlBase* window) const {
  const auto it = windowAreas_.find(window);
  return windowsArea_ - (it != windowAreas_.end() ? it->second : 0);
}

int CZvDesktop::RegisterCtrlName(CZvCtrlBase* control) {
  if (control == nullptr || !registry_) return 0;
  return registry_->SetCtrlName(control, control->GetName());
}

int CZvDesktop::AddCheckMessage(const WCHAR* ctrlName, const WCHAR* text, int colour, int level) {
  if (!messages_) return -1;
  return AppendCheckMessage(ctrlName, text, colour, level);
}

int CZvDesktop::AppendCheckMessage(const WCHAR* ctrlName, const WCHAR* text, int colour, int level) {
  if (!messages_ || text == nullptr || text[0] == 0) return -1;
  auto message = std::make_unique<SkinCheckMessage>();
  message->ctrlName = ctrlName ? ctrlName : u"";
  message->text = text;
  message->colour = colour;
  message->level = level;
  messages_->push_back(std::move(message));
  // The index stays good for the life of the list, because removal empties a slot and never shifts
  // the others.
  return static_cast<int>(messages_->size()) - 1;
}

int CZvDesktop::RemoveCheckMessage(int index) {
  if (!messages_ || index < 0 || static_cast<size_t>(index) >= messages_->size()) return 0;
  (*messages_)[index].reset();
  return 1;
}

void CZvDesktop::ClearCheckMessageList() {
  if (!messages_) return;
  // The slots remain: after three messages are cleared, the next one gets index 3.
  for (auto& message : *messages_) message.reset();
}

// No list is made again afterwards, so later messages are answered with -1.
void CZvDesktop::FreeCheckMessageList() { messages_.reset(); }

const SkinCheckMessage* CZvDesktop::GetCheckMessage(int index) const {
  if (!messages_ || index < 0 || static_cast<size_t>(index) >= messages_->size()) return nullptr;
  return (*messages_)[index].get();
}

int CZvDesktop::GetCheckMessageSlotCount() const { return messages_ ? static_cast<int>(messages_->size()) : 0; }

BOOL CZvDesktop::GetAllCtrls(std::vector<CZvCtrlBase*>* list) const {
  if (!registry_) {
    if (list) list->clear();
    return 0;
  }
  return registry_->GetAllCtrls(list);
}
