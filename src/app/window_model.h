#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/info_pane.h"
#include "app/window_controls.h"
#include "image/hex_view_rows.h"
#include "operations/channel_reporter.h"

namespace tamselgp::app {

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

struct GaugeState {
  int position{0};
  int maximum{100};
  GaugeColour colour{GaugeColour::Blue};
  bool visible{true};
  int top{0};
};

/// The three hex grids: "Program Flash" (HexViewer), "Data Flash" (DataView), "Ext. Data" (ExDFView).
enum class HexViewId { Main, Data, Ext };
inline constexpr int kHexViewCount = 3;

inline constexpr int kGaugeCount = 10;
inline constexpr int kStatusPanelCount = 3;

/// What the model's listeners (the window view, the timers) are told; each call names what changed.
/// Default bodies ignore it.
class WindowModelListener {
 public:
  virtual ~WindowModelListener() = default;
  virtual void OnControlChanged(ControlId) {}
  virtual void OnGaugeChanged(int /*gauge*/) {}
  virtual void OnLayoutChanged() {}
  virtual void OnStatusChanged(int /*panel*/) {}
  virtual void OnTimersChanged() {}
  virtual void OnCloseRequested() {}
  /// The view shows a new window over its image: every row is drawn anew.
  virtual void OnHexViewReset(HexViewId) {}
  /// Rows first..last of the view changed their bytes.
  virtual void OnHexViewRowsChanged(HexViewId, std::size_t /*first*/, std::size_t /*last*/) {}
};

/// The main window as the station core sees it: every control's state, the gauges, the status bar,
/// the information pane and the two timers. The Qt window shows it and feeds operator input back.
class WindowModel {
 public:
  explicit WindowModel(platform::Clock& clock);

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

  const GaugeState& Gauge(int gauge) const { return gauges_.at(gauge); }
  void SetGaugeProgress(int gauge, int position);
  void SetGaugeMaximum(int gauge, int maximum);
  void SetGaugeColour(int gauge, GaugeColour colour);
  /// Shows the first `shown` gauges at the given tops and sizes the information pane.
  void SetGaugeLayout(int shown, const std::array<int, kGaugeCount>& tops, int infoMemoHeight);
  int InfoMemoHeight() const { return infoMemoHeight_; }

  const std::string& StatusText(int panel) const { return status_.at(panel); }
  void SetStatusText(int panel, const std::string& text);

  const image::HexViewWindow& HexView(HexViewId id) const { return hexViews_.at(static_cast<std::size_t>(id)); }
  void ShowHexView(HexViewId id, const image::HexViewWindow& window);
  /// Rows first..last (clamped to the view) are drawn again from the image; nothing when last < first.
  void RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last);

  InfoPane& Info() { return info_; }
  const InfoPane& Info() const { return info_; }

  bool Timer1Enabled() const { return timer1Enabled_; }
  bool Timer2Enabled() const { return timer2Enabled_; }
  void SetTimer2Enabled(bool enabled);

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
  int infoMemoHeight_{289};
  std::array<std::string, kStatusPanelCount> status_{"文件校验和：", "芯片校验和：", ""};
  std::array<image::HexViewWindow, kHexViewCount> hexViews_{};
  InfoPane info_;
  bool timer1Enabled_{true};
  bool timer2Enabled_{false};
  bool closeRequested_{false};
  /// A listener removed while the list is being walked leaves a null until the walk ends.
  std::vector<WindowModelListener*> listeners_;
  int notifying_{0};
};

}  // namespace tamselgp::app
