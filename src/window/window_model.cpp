/*
 * Holds the main window's mutable state and tells registered listeners of each change. The
 * constructor seeds every control from the ControlDef table. The control setters go through
 * Change, which writes and notifies only on a real difference, while the gauge, layout, status,
 * hex-view, log and close calls always notify. Notify copes with listeners being added or removed
 * during a walk: it nulls removed entries and erases them when the outermost walk ends.
 */
#include "window/window_model.h"

#include <algorithm>

#include "text/utf8_text.h"

namespace tamselgp::window {

// Gauges start visible and gaugeTops_ starts at zero. Only the fields common to both structs are
// copied, so a def's items are not copied and every control's model items start empty.
WindowModel::WindowModel() {
  gaugeVisible_.fill(true);
  for (const ControlDef& desc : AllControlDefs()) {
    ControlState& state = controls_[Index(desc.id)];
    state.text = desc.text;
    state.checked = desc.checked;
    state.index = desc.index;
    state.value = desc.value;
    state.enabled = desc.enabled;
    state.visible = desc.visible;
  }
}

void WindowModel::AddListener(WindowModelListener* listener) {
  // A null pointer and a listener already in the list are both ignored, so no listener is told of
  // a change twice.
  if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void WindowModel::RemoveListener(WindowModelListener* listener) {
  const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found == listeners_.end()) return;
  // Erasing during a walk would shift the indices Notify is stepping through. Nulling the entry
  // keeps them stable until the walk ends.
  if (notifying_ > 0) {
    *found = nullptr;
  } else {
    listeners_.erase(found);
  }
}

template <typename... Params, typename... Args>
void WindowModel::Notify(void (WindowModelListener::*event)(Params...), const Args&... args) {
  // A counter rather than a flag is used because a listener's handler may call a setter, starting
  // a nested Notify. Only the outermost walk, where the counter returns to 0, erases the nulls.
  ++notifying_;
  // By index and up to the count at the start: a listener may add or remove listeners meanwhile.
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (listeners_[i] != nullptr) (listeners_[i]->*event)(args...);
  }
  if (--notifying_ == 0) std::erase(listeners_, nullptr);
}

template <typename Field, typename T>
bool WindowModel::Change(ControlId id, Field ControlState::*field, const T& value) {
  Field& current = controls_[Index(id)].*field;
  // An unchanged value returns false without notifying, so listeners never hear of a change that
  // did not happen.
  if (current == value) return false;
  current = value;
  Notify(&WindowModelListener::OnControlChanged, id);
  return true;
}

bool WindowModel::SetText(ControlId id, const std::string& text) {
  const int maxLength = ControlDefOf(id).maxLength;
  if (maxLength > 0) {
    // The comparison is made against the truncated text. Typing past the limit while keeping the
    // same prefix therefore changes nothing and notifies no one.
    return Change(id, &ControlState::text, std::string(text::Utf8Prefix(text, static_cast<std::size_t>(maxLength))));
  }
  return Change(id, &ControlState::text, text);
}

bool WindowModel::PutText(ControlId id, const std::string& text) {
  return Change(id, &ControlState::text, text);
}

bool WindowModel::SetChecked(ControlId id, bool checked) {
  return Change(id, &ControlState::checked, checked);
}
bool WindowModel::SetItemIndex(ControlId id, int index) {
  return Change(id, &ControlState::index, index);
}
bool WindowModel::SetEnabled(ControlId id, bool enabled) {
  return Change(id, &ControlState::enabled, enabled);
}
bool WindowModel::SetVisible(ControlId id, bool visible) {
  return Change(id, &ControlState::visible, visible);
}

bool WindowModel::SetValue(ControlId id, int value) {
  const ControlDef& desc = ControlDefOf(id);
  // With a real range, out-of-range input is pulled in, e.g. 2000 for SpinEditInsert becomes 1500.
  // Controls left at the default 0..0 range store the value unchanged.
  if (desc.maximum > desc.minimum) value = std::clamp(value, desc.minimum, desc.maximum);
  return Change(id, &ControlState::value, value);
}

// Always notifies, with no comparison against the old entries, and leaves index untouched.
void WindowModel::SetItems(ControlId id, std::vector<std::string> items) {
  controls_[Index(id)].items = std::move(items);
  Notify(&WindowModelListener::OnControlChanged, id);
}

void WindowModel::ShowGauge(int gauge, const GaugeState& state) {
  // at() throws std::out_of_range for a bad gauge number before anything is stored or told.
  gauges_.at(gauge) = state;
  Notify(&WindowModelListener::OnGaugeChanged, gauge);
}

void WindowModel::SetGaugeLayout(int shown, const std::array<int, kGaugeCount>& tops, int infoMemoHeight) {
  for (int gauge = 0; gauge < kGaugeCount; ++gauge) {
    // With shown = 4, gauges 0..3 are visible at their tops, and the rest are hidden with their
    // tops reset to 0.
    gaugeVisible_[gauge] = gauge < shown;
    gaugeTops_[gauge] = gauge < shown ? tops[gauge] : 0;
  }
  infoMemoHeight_ = infoMemoHeight;
  Notify(&WindowModelListener::OnLayoutChanged);
}

void WindowModel::SetStatusText(int panel, const std::string& text) {
  status_.at(panel) = text;
  Notify(&WindowModelListener::OnStatusChanged, panel);
}

void WindowModel::ShowHexView(HexViewId id, const image::HexViewWindow& window) {
  hexViews_.at(static_cast<std::size_t>(id)) = window;
  Notify(&WindowModelListener::OnHexViewReset, id);
}

void WindowModel::RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last) {
  const std::size_t rows = HexView(id).rows;
  // Nothing is sent for an empty view, a reversed range, or a start past the end. last is clamped
  // to the final row, so with 8 rows, 5..20 is sent as 5..7.
  if (rows == 0 || last < first || first >= rows) return;
  Notify(&WindowModelListener::OnHexViewRowsChanged, id, first, std::min(last, rows - 1));
}

void WindowModel::ShowLogChange(const std::string* line) {
  Notify(&WindowModelListener::OnLogChanged, line);
}

void WindowModel::RequestClose() {
  // The flag is set before notifying, so a listener reading CloseRequested during the call already
  // sees true.
  closeRequested_ = true;
  Notify(&WindowModelListener::OnCloseRequested);
}

}  // namespace tamselgp::window
