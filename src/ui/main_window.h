/*
 * Declares the operator's main window, a Qt main window that is also a listener on the station
 * window's model. Controls, menu actions and captions are kept in fixed arrays indexed by
 * ControlId, and gauges, status panels and hex grids are indexed by their own numbers, so each
 * model notice maps straight to a Show method that refreshes one item. Operator input on a control
 * goes to Operate with that control's id. The window keeps a callback for its first show and a
 * flag that tells the first show from later ones.
 */
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

#include "window/station_window.h"
#include "window/window_model.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;

namespace tamselgp::ui {

class HexViewModel;

/// TTsxVantaFrm: the operator's window. It shows the station window's model and hands every click,
/// key and edit back to the station window; it holds no logic of its own.
class MainWindow final : public QMainWindow, private window::WindowModelListener {
  Q_OBJECT
 public:
  MainWindow(window::StationWindow& station, std::function<void()> onFirstShow);
  ~MainWindow() override;

  // Both arrays are indexed by the ControlId's underlying value, so id must be below
  // kControlCount; the entries start null.
  QWidget* ControlWidget(window::ControlId id) const { return widgets_[Index(id)]; }
  QAction* MenuAction(window::ControlId id) const { return actions_[Index(id)]; }
  QPlainTextEdit* InfoMemo() const { return infoMemo_; }
  // This accessor does not check gauge, so it must be below kGaugeCount; the same holds for view
  // against kHexViewCount below.
  QProgressBar* GaugeBar(int gauge) const { return gauges_[gauge]; }
  QTableView* HexGrid(app::HexViewId view) const { return hexGrids_[static_cast<std::size_t>(view)]; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  static std::size_t Index(window::ControlId id) { return static_cast<std::size_t>(id); }

  void BuildMenus();
  QWidget* BuildToolbar(QWidget* parent);
  QWidget* BuildChipSettingPage();
  QWidget* BuildChipGroup(QWidget* parent);
  QWidget* BuildProgramControlGroup(QWidget* parent);
  QWidget* BuildConnectionGroup(QWidget* parent);
  void BuildRightColumn(QWidget* page);
  QTableView* BuildHexGrid(app::HexViewId view, window::ControlId loadItem, window::ControlId saveItem);
  QWidget* MakeControl(window::ControlId id, QWidget* parent);
  void AddLabelled(window::ControlId id, QWidget* parent, int x, int y, int labelWidth, int width);

  void Operate(window::ControlId id);
  void ShowControl(window::ControlId id);
  void ShowGauge(int gauge);
  void ShowLayout();

  // WindowModelListener
  void OnControlChanged(window::ControlId id) override { ShowControl(id); }
  // Each model notice is routed to the Show or handler method that refreshes that one item from
  // model_.
  void OnGaugeChanged(int gauge) override { ShowGauge(gauge); }
  void OnLayoutChanged() override { ShowLayout(); }
  void OnStatusChanged(int panel) override;
  void OnCloseRequested() override;
  void OnLogChanged(const std::string* line) override;
  void OnHexViewReset(app::HexViewId view) override;
  void OnHexViewRowsChanged(app::HexViewId view, std::size_t first, std::size_t last) override;

  window::StationWindow& station_;
  // References to the station window and its model, not owned by the window; both must outlive it.
  window::WindowModel& model_;
  std::function<void()> onFirstShow_;
  // Set once the window has been shown, so the first show can be told apart from later ones.
  bool shownOnce_{false};
  std::array<QWidget*, window::kControlCount> widgets_{};
  std::array<QAction*, window::kControlCount> actions_{};
  std::array<QLabel*, window::kControlCount> captions_{};  // the label beside an edit, list or spin edit
  QTabWidget* viewPage_{nullptr};
  QTabWidget* pageControlPrg_{nullptr};
  QPlainTextEdit* infoMemo_{nullptr};
  std::array<QProgressBar*, window::kGaugeCount> gauges_{};
  std::array<QLabel*, window::kStatusPanelCount> statusPanels_{};
  std::array<QTableView*, app::kHexViewCount> hexGrids_{};
  std::array<HexViewModel*, app::kHexViewCount> hexModels_{};
};

}  // namespace tamselgp::ui
