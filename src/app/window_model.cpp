/*
 * Holds the main window's state and reports changes to its listener, if one is set. The
 * constructor seeds every control from its definition. Control setters go through Change, which
 * compares before storing, so an unchanged value returns false and reports nothing. Values are
 * bounded before they are stored: text to an edit's positive maxLength, values to the definition's
 * range, and gauge positions to 0..maximum. Gauges, layout, status texts and hex views report on
 * every call, even when nothing differs.
 */
#include "app/window_model.h"

#include <algorithm>

#include "text/utf8_text.h"

namespace tamselgp::app {

// Each definition's start values are copied in, so a fresh model reads as a window nobody has
// touched.
WindowModel::WindowModel(platform::Clock& clock) : info_(clock) {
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

// The pointer to member lets one body serve every field; a repeated SetChecked(id, true) returns
// false and stays silent.
template <typename Field, typename T>
bool WindowModel::Change(ControlId id, Field ControlState::*field, const T& value) {
  Field& current = controls_[Index(id)].*field;
  if (current == value) return false;
  current = value;
  if (listener_) listener_->OnControlChanged(id);
  return true;
}

bool WindowModel::SetText(ControlId id, const std::string& text) {
  const int maxLength = ControlDefOf(id).maxLength;
  // The cut happens before the comparison, so a long text whose prefix equals the current text
  // changes nothing.
  if (maxLength > 0) {
    return Change(id, &ControlState::text, std::string(text::Utf8Prefix(text, static_cast<std::size_t>(maxLength))));
  }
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
  // The range holds only when maximum > minimum: with 1..255, a value of 300 is stored as 255;
  // with 0..0, any value passes.
  if (desc.maximum > desc.minimum) value = std::clamp(value, desc.minimum, desc.maximum);
  return Change(id, &ControlState::value, value);
}

void WindowModel::SetItems(ControlId id, std::vector<std::string> items) {
  // Items are not compared, so the listener is told on every call.
  controls_[Index(id)].items = std::move(items);
  if (listener_) listener_->OnControlChanged(id);
}

void WindowModel::SetGaugeProgress(int gauge, int position) {
  GaugeState& state = gauges_.at(gauge);
  state.position = std::clamp(position, 0, state.maximum);
  if (listener_) listener_->OnGaugeChanged(gauge);
}

void WindowModel::SetGaugeMaximum(int gauge, int maximum) {
  GaugeState& state = gauges_.at(gauge);
  // A negative maximum becomes 0, and the position follows it down: position 80 with a new maximum
  // of 50 becomes 50.
  state.maximum = std::max(maximum, 0);
  state.position = std::min(state.position, state.maximum);
  if (listener_) listener_->OnGaugeChanged(gauge);
}

void WindowModel::SetGaugeColour(int gauge, GaugeColour colour) {
  gauges_.at(gauge).colour = colour;
  if (listener_) listener_->OnGaugeChanged(gauge);
}

void WindowModel::SetGaugeLayout(int shown, const std::array<int, kGaugeCount>& tops, int infoMemoHeight) {
  for (int gauge = 0; gauge < kGaugeCount; ++gauge) {
    gauges_[gauge].visible = gauge < shown;
    gauges_[gauge].top = gauge < shown ? tops[gauge] : 0;
  }
  infoMemoHeight_ = infoMemoHeight;
  if (listener_) listener_->OnLayoutChanged();
}

void WindowModel::SetStatusText(int panel, const std::string& text) {
  status_.at(panel) = text;
  if (listener_) listener_->OnStatusChanged(panel);
}

void WindowModel::ShowHexView(HexViewId id, const image::HexViewWindow& window) {
  hexViews_.at(static_cast<std::size_t>(id)) = window;
  if (listener_) listener_->OnHexViewReset(id);
}

void WindowModel::RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last) {
  const std::size_t rows = HexView(id).rows;
  // With 10 rows, a request for 8..20 reports 8..9; one starting at 10 reports nothing.
  if (rows == 0 || last < first || first >= rows) return;
  if (listener_) listener_->OnHexViewRowsChanged(id, first, std::min(last, rows - 1));
}

void WindowModel::SetTimer2Enabled(bool enabled) {
  if (timer2Enabled_ == enabled) return;
  timer2Enabled_ = enabled;
  if (listener_) listener_->OnTimersChanged();
}

void WindowModel::RequestClose() {
  closeRequested_ = true;
  if (listener_) listener_->OnCloseRequested();
}

}  // namespace tamselgp::app
