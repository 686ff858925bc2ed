#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/station_observer.h"
#include "image/hex_view_rows.h"
#include "operations/channel_record.h"
#include "window/window_controls.h"

namespace tamselgp::window {

/// The state of one control that logic reads or writes.
struct ControlState {
  std::string text;
  bool checked{false};
  int index{-1};
  int value{0};
  bool enabled{true};
  bool visible{true};
  std::vector<std::string> items;  // only the port list changes its entries at run time
};

using operations::GaugeColour;
using operations::GaugeState;

/// The three hex grids: "Program Flash" (HexViewer), "Data Flash" (DataView), "Ext. Data" (ExDFView).
using app::HexViewId;
using app::kHexViewCount;

inline constexpr int kGaugeCount = 10;
inline constexpr int kStatusPanelCount = 3;

/// What the model's listeners (the window view) are told; each call names what changed.
/// Default bodies ignore it.
class WindowModelListener {
 public:
  virtual ~WindowModelListener() = default;
  virtual void OnControlChanged(ControlId) {}
  virtual void OnGaugeChanged(int /*gauge*/) {}
  virtual void OnLayoutChanged() {}
  virtual void OnStatusChanged(int /*panel*/) {}
  /// A line was added to the station's log (`line`), or the log was cleared (nullptr).
  virtual void OnLogChanged(const std::string* /*line*/) {}
  virtual void OnCloseRequested() {}
  /// The view shows a new window over its image: every row is drawn anew.
  virtual void OnHexViewReset(HexViewId) {}
  /// Rows first..last of the view changed their bytes.
  virtual void OnHexViewRowsChanged(HexViewId, std::size_t /*first*/, std::size_t /*last*/) {}
};

/// The main window's state: every control's state, the gauges, the status bar and the hex views. The
/// station window keeps it in step with the station core; the Qt window shows it and feeds operator input back.
class WindowModel {
 public:
  WindowModel();

  const ControlState& Control(ControlId id) const { return controls_[Index(id)]; }
  const std::string& Text(ControlId id) const { return Control(id).text; }
  bool Checked(ControlId id) const { return Control(id).checked; }
  int ItemIndex(ControlId id) const { return Control(id).index; }
  int Value(ControlId id) const { return Control(id).value; }
  bool Enabled(ControlId id) const { return Control(id).enabled; }
  bool Visible(ControlId id) const { return Control(id).visible; }

  /// Each setter tells the listeners only when the state really changes; it returns whether it did.
  bool SetText(ControlId id, const std::string& text);
  /// The text as the program puts it: an edit's length limit holds for what the operator types, not for
  /// this (a serial step of 0x270F shows as "0x270F" in its four-character edit).
  bool PutText(ControlId id, const std::string& text);
  bool SetChecked(ControlId id, bool checked);
  bool SetItemIndex(ControlId id, int index);
  bool SetValue(ControlId id, int value);
  bool SetEnabled(ControlId id, bool enabled);
  bool SetVisible(ControlId id, bool visible);
  void SetItems(ControlId id, std::vector<std::string> items);

  /// The gauge as its channel's operation last set it.
  const GaugeState& Gauge(int gauge) const { return gauges_.at(gauge); }
  bool GaugeVisible(int gauge) const { return gaugeVisible_.at(gauge); }
  int GaugeTop(int gauge) const { return gaugeTops_.at(gauge); }
  void ShowGauge(int gauge, const GaugeState& state);
  /// Shows the first `shown` gauges at the given tops and sizes the information pane.
  void SetGaugeLayout(int shown, const std::array<int, kGaugeCount>& tops, int infoMemoHeight);
  int InfoMemoHeight() const { return infoMemoHeight_; }

  const std::string& StatusText(int panel) const { return status_.at(panel); }
  void SetStatusText(int panel, const std::string& text);

  const image::HexViewWindow& HexView(HexViewId id) const { return hexViews_.at(static_cast<std::size_t>(id)); }
  void ShowHexView(HexViewId id, const image::HexViewWindow& window);
  /// Rows first..last (clamped to the view) are drawn again from the image; nothing when last < first.
  void RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last);

  /// Tells the listeners of a line added to the station's log, or of the log cleared (nullptr).
  void ShowLogChange(const std::string* line);

  /// Asks the window to close as its close box would; the view then runs the shutdown.
  void RequestClose();
  bool CloseRequested() const { return closeRequested_; }

  /// Listeners hear every change in the order they were added; one added twice still hears it once.
  /// A listener may add or remove listeners, itself included, while it is being told of a change: one
  /// removed then hears nothing more, one added then hears the next change.
  void AddListener(WindowModelListener* listener);
  void RemoveListener(WindowModelListener* listener);

 private:
  static std::size_t Index(ControlId id) { return static_cast<std::size_t>(id); }
  template <typename Field, typename T>
  bool Change(ControlId id, Field ControlState::*field, const T& value);
  /// Tells every listener `event`.
  template <typename... Params, typename... Args>
  void Notify(void (WindowModelListener::*event)(Params...), const Args&... args);

  std::array<ControlState, kControlCount> controls_;
  std::array<GaugeState, kGaugeCount> gauges_;
  std::array<bool, kGaugeCount> gaugeVisible_;
  std::array<int, kGaugeCount> gaugeTops_{};
  int infoMemoHeight_{289};
  std::array<std::string, kStatusPanelCount> status_{"文件校验和：", "芯片校验和：", ""};
  std::array<image::HexViewWindow, kHexViewCount> hexViews_{};
  bool closeRequested_{false};
  /// A listener removed while the list is being walked leaves a null until the walk ends.
  std::vector<WindowModelListener*> listeners_;
  int notifying_{0};
};

}  // namespace tamselgp::window
