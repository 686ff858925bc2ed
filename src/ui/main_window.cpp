/*
 * Builds the station's main window from the control definitions (ControlDefOf) and keeps every
 * widget, menu action and caption label in arrays indexed by ControlId. User input goes either
 * into the model (SetText, SetChecked, SetItemIndex, SetValue), or to station_.Activate through
 * Operate, or both. ShowControl, ShowGauge and ShowLayout copy model state back into the widgets
 * with their signals blocked. The On* handlers apply status, log, hex-view and close changes. The
 * constructor builds every widget before showing state and registering as the model's listener,
 * and the destructor unregisters. The first show runs the start-up callback from the event loop,
 * and closing goes through station_.FormClose.
 */
#include "ui/main_window.h"
#include "ui/edit_text.h"
#include "ui/hex_view_model.h"
#include "ui/key_preview.h"
#include "ui/qt_text.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "window/gauge_layout.h"

namespace tamselgp::ui {
namespace {

using window::ControlDefOf;
using window::ControlId;
using window::ControlKind;

// Sizes are in pixels. The client height includes the status bar, so the client widget itself gets
// 590 - 19 = 571.
constexpr int kClientWidth = 910;
constexpr int kClientHeight = 590;
constexpr int kStatusBarHeight = 19;
constexpr int kToolbarHeight = 38;
// The right column spans x 458 to 898, inside the 910-wide client.
constexpr int kRightColumnX = 458;
constexpr int kRightColumnWidth = 440;
constexpr int kInfoMemoTop = 35;

void Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
}

QLabel* Caption(std::string_view text, QWidget* parent, int x, int y, int width) {
  auto* label = new QLabel(Q(text), parent);
  Place(label, x, y, width, 22);
  return label;
}

}  // namespace

// All widgets exist before the ShowControl loop and before AddListener, so no state update can
// reach an empty slot of widgets_.
MainWindow::MainWindow(window::StationWindow& station, std::function<void()> onFirstShow)
    : station_(station), model_(station.Window()), onFirstShow_(std::move(onFirstShow)) {
  setWindowTitle("TamselStudio Programmer Wizard - For Renesas RH850xx Flash  MCU");
  // Title, system menu, minimize and close hints only: there is no maximize button, which fits the
  // fixed size set at the end.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  BuildMenus();
  // Keys reported by the preview are handed to the station as single characters.
  new KeyPreview(*this, [this](char key) { station_.FormKeyPress(key); });

  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
  BuildToolbar(client);
  viewPage_ = new QTabWidget(client);
  widgets_[Index(ControlId::ViewPage)] = viewPage_;
  // Width 910 - 4 = 906 and height 590 - 19 - 38 - 1 = 532, below the toolbar.
  Place(viewPage_, 2, kToolbarHeight, kClientWidth - 4, kClientHeight - kStatusBarHeight - kToolbarHeight - 1);
  widgets_[Index(ControlId::TabChipSetting)] = BuildChipSettingPage();
  // Passing ControlId::Count for both items gives the program flash grid no context menu.
  widgets_[Index(ControlId::TabProgramFlash)] = BuildHexGrid(app::HexViewId::Main, ControlId::Count, ControlId::Count);
  widgets_[Index(ControlId::TabExtData)] =
      BuildHexGrid(app::HexViewId::Ext, ControlId::LoadBootFlash1, ControlId::SavBootFlash1);
  widgets_[Index(ControlId::TabDataFlash)] =
      BuildHexGrid(app::HexViewId::Data, ControlId::LoadDataFlashFile1, ControlId::SaveDataFlashtoFile1);
  // Tabs are added in this order, so the currentChanged index passed to SetItemIndex is this
  // order's position.
  for (ControlId tab :
       {ControlId::TabChipSetting, ControlId::TabProgramFlash, ControlId::TabExtData, ControlId::TabDataFlash}) {
    viewPage_->addTab(widgets_[Index(tab)], Q(ControlDefOf(tab).caption));
  }
  connect(viewPage_, &QTabWidget::currentChanged, this,
          [this](int index) { model_.SetItemIndex(ControlId::ViewPage, index); });
  setCentralWidget(client);

  // One width per status panel, taken in panel order.
  const int widths[window::kStatusPanelCount] = {150, 150, 120};
  statusBar()->setFixedHeight(kStatusBarHeight);
  statusBar()->setSizeGripEnabled(false);
  for (int panel = 0; panel < window::kStatusPanelCount; ++panel) {
    statusPanels_[panel] = new QLabel(statusBar());
    statusPanels_[panel]->setFixedWidth(widths[panel]);
    statusPanels_[panel]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addWidget(statusPanels_[panel]);
    // Fills the panel with its current text at once instead of waiting for a change.
    OnStatusChanged(panel);
  }

  // Controls with no widget still get their menu action's visibility and enabled state set here.
  for (const window::ControlDef& desc : window::AllControlDefs()) ShowControl(desc.id);
  ShowLayout();
  model_.AddListener(this);

  // The window takes its natural size, is locked to it, and is centred in its screen's available
  // area.
  adjustSize();
  setFixedSize(size());
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() {
  model_.RemoveListener(this);
}

// The File, Command and Read menus go into the menu bar, and the three popup menus are created but
// not placed in it. A MenuLayout row whose id is Count becomes a separator. Every other row gets
// an action stored in actions_ and wired to Operate.
void MainWindow::BuildMenus() {
  std::map<window::MenuId, QMenu*> menus;
  for (window::MenuId id : {window::MenuId::File, window::MenuId::Command, window::MenuId::Read}) {
    menus[id] = menuBar()->addMenu(Q(window::MenuTitle(id)));
  }
  for (window::MenuId id : {window::MenuId::InfoPopup, window::MenuId::DataGridPopup, window::MenuId::ExtGridPopup}) {
    menus[id] = new QMenu(this);
  }
  for (const window::MenuRow& row : window::MenuLayout()) {
    if (row.id == ControlId::Count) {
      menus[row.menu]->addSeparator();
      continue;
    }
    const window::ControlDef& desc = ControlDefOf(row.id);
    auto* action = new QAction(Q(desc.caption), this);
    if (!desc.shortcut.empty()) action->setShortcut(QKeySequence(Q(desc.shortcut)));
    // The shortcut works wherever the focus is inside this window.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id = row.id] { Operate(id); });
    actions_[Index(row.id)] = action;
    // Rows of the OffLine and Help menus get actions but are placed by hand just below.
    if (row.menu == window::MenuId::OffLine || row.menu == window::MenuId::Help) continue;
    menus[row.menu]->addAction(action);
  }
  // A top-level item that runs a command, then the Help menu.
  menuBar()->addAction(actions_[Index(ControlId::StartOffLineProgram1)]);
  menuBar()->addMenu(Q(window::MenuTitle(window::MenuId::Help)))->addAction(actions_[Index(ControlId::About1)]);
  addAction(actions_[Index(ControlId::About1)]);
  for (window::MenuId id : {window::MenuId::InfoPopup, window::MenuId::DataGridPopup, window::MenuId::ExtGridPopup}) {
    menus[id]->setObjectName(QString("popup%1").arg(static_cast<int>(id)));
  }
}

// Toolbar buttons are 52 px wide on a 54 px step from x 3; the file info edit fills the rest. With
// five buttons x reaches 273, and the edit starts at 279 and is 910 - 273 - 12 = 625 wide.
QWidget* MainWindow::BuildToolbar(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Place(panel, 0, 0, kClientWidth, kToolbarHeight);
  int x = 3;
  for (ControlId id : window::ToolbarButtons()) {
    auto* button = new QToolButton(panel);
    button->setText(Q(ControlDefOf(id).caption));
    button->setToolTip(Q(ControlDefOf(id).hint));
    button->setAutoRaise(true);
    // Toolbar buttons take no focus: Space or Enter on a focused Auto button would run it twice, once
    // by the window's key preview and once as a click.
    button->setFocusPolicy(Qt::NoFocus);
    Place(button, x, 3, 52, kToolbarHeight - 6);
    x += 54;
    connect(button, &QToolButton::clicked, this, [this, id] { Operate(id); });
    widgets_[Index(id)] = button;
  }
  // The cast relies on FileInfoEdit being defined as an Edit control, which MakeControl turns into
  // a QLineEdit.
  auto* fileInfo = MakeControl(ControlId::FileInfoEdit, panel);
  static_cast<QLineEdit*>(fileInfo)->setReadOnly(true);
  Place(fileInfo, x + 6, 8, kClientWidth - x - 12, 22);
  return panel;
}

QWidget* MainWindow::BuildChipSettingPage() {
  auto* page = new QWidget;
  BuildChipGroup(page);
  BuildProgramControlGroup(page);
  BuildConnectionGroup(page);
  BuildRightColumn(page);
  return page;
}

// The five check boxes sit at y 76, 94, 112, 130 and 148 beside the two radio groups.
QWidget* MainWindow::BuildChipGroup(QWidget* parent) {
  auto* group = new QGroupBox("芯片设置", parent);
  Place(group, 4, 2, 448, 246);
  Caption(ControlDefOf(ControlId::MCUNameEdit).caption, group, 10, 22, 70);
  auto* name = static_cast<QLineEdit*>(MakeControl(ControlId::MCUNameEdit, group));
  name->setReadOnly(true);
  Place(name, 80, 22, 250, 22);
  Place(MakeControl(ControlId::DevButton, group), 334, 21, 30, 24);
  Caption(ControlDefOf(ControlId::LabelChipInfo).caption, group, 10, 48, 70);
  Place(MakeControl(ControlId::LabelChipInfo, group), 80, 48, 360, 22);
  Place(MakeControl(ControlId::RadioGroupPIF, group), 10, 74, 150, 92);
  Place(MakeControl(ControlId::RadioGroupVol, group), 168, 74, 96, 92);
  int y = 76;
  for (ControlId box : {ControlId::ChkBoxCrcEN, ControlId::ChkBoxErsExF, ControlId::ChkBoxPrgExF, ControlId::ChkBoxEpEr,
                        ControlId::ChkBoxEePg}) {
    Place(MakeControl(box, group), 276, y, 166, 20);
    y += 18;
  }
  AddLabelled(ControlId::ComboBoxClk, group, 10, 174, 90, 120);
  AddLabelled(ControlId::ComboBoxCPU, group, 232, 174, 80, 110);
  Place(MakeControl(ControlId::ButtonCfg, group), 10, 206, 150, 28);
  return group;
}

// One tab page is created per item of PageControlPrg. The code below fills pages[0] to pages[3],
// so that list needs at least four items.
QWidget* MainWindow::BuildProgramControlGroup(QWidget* parent) {
  auto* group = new QGroupBox(Q(ControlDefOf(ControlId::PageControlPrg).caption), parent);
  Place(group, 4, 250, 448, 168);
  pageControlPrg_ = new QTabWidget(group);
  widgets_[Index(ControlId::PageControlPrg)] = pageControlPrg_;
  Place(pageControlPrg_, 8, 20, 432, 140);
  std::vector<QWidget*> pages;
  for (std::string_view title : ControlDefOf(ControlId::PageControlPrg).items) {
    pages.push_back(new QWidget);
    pageControlPrg_->addTab(pages.back(), Q(title));
  }
  Place(MakeControl(ControlId::CheckBoxCtrl, pages[0]), 10, 10, 200, 22);
  AddLabelled(ControlId::SpinEditNum, pages[0], 10, 40, 50, 120);

  AddLabelled(ControlId::SNEdit, pages[1], 10, 8, 100, 110);
  AddLabelled(ControlId::GainEdit, pages[1], 10, 36, 100, 110);
  AddLabelled(ControlId::AddrEdit, pages[1], 10, 64, 100, 110);
  Place(MakeControl(ControlId::CheckBoxSN, pages[1]), 250, 8, 160, 22);
  Place(MakeControl(ControlId::CheckBoxOnlineSN, pages[1]), 250, 36, 160, 22);
  Place(MakeControl(ControlId::CheckBox4Byte, pages[1]), 250, 64, 160, 22);

  Place(MakeControl(ControlId::CheckBoxAutoDet, pages[2]), 10, 8, 300, 22);
  AddLabelled(ControlId::SpinEditInsert, pages[2], 10, 38, 150, 100);
  AddLabelled(ControlId::SpinEditRemove, pages[2], 10, 66, 150, 100);

  Place(MakeControl(ControlId::CheckBoxPwrOff, pages[3]), 10, 4, 260, 22);
  Place(MakeControl(ControlId::RadioGroupRST, pages[3]), 10, 28, 176, 78);
  AddLabelled(ControlId::SpinEditPwrOn, pages[3], 196, 30, 126, 90);
  AddLabelled(ControlId::SpinEditPwrOff, pages[3], 196, 58, 126, 90);
  AddLabelled(ControlId::SpinEditRstTime, pages[3], 196, 86, 126, 90);
  connect(pageControlPrg_, &QTabWidget::currentChanged, this,
          [this](int index) { model_.SetItemIndex(ControlId::PageControlPrg, index); });
  return group;
}

QWidget* MainWindow::BuildConnectionGroup(QWidget* parent) {
  auto* group = new QGroupBox("通讯配置", parent);
  Place(group, 4, 420, 448, 74);
  AddLabelled(ControlId::ComboBoxCOM, group, 10, 28, 70, 200);
  Place(MakeControl(ControlId::BitBtnFindDev, group), 290, 25, 146, 28);
  return group;
}

// The info memo starts with the log lines that exist at build time. Later lines arrive through
// OnLogChanged.
void MainWindow::BuildRightColumn(QWidget* page) {
  auto* panel = static_cast<QLabel*>(MakeControl(ControlId::InfoPanel, page));
  Place(panel, kRightColumnX, 4, kRightColumnWidth, 28);

  infoMemo_ = new QPlainTextEdit(page);
  infoMemo_->setObjectName("InfoMemo");
  infoMemo_->setReadOnly(true);
  infoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font("宋体");
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  infoMemo_->setFont(font);
  QPalette palette = infoMemo_->palette();
  palette.setColor(QPalette::Text, Qt::blue);
  // The memo's background takes the palette's button colour, and its text is blue.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  infoMemo_->setPalette(palette);
  infoMemo_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The memo's context menu offers only the Clear Information action.
  connect(infoMemo_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    menu.addAction(actions_[Index(ControlId::ClearInformation1)]);
    menu.exec(infoMemo_->mapToGlobal(at));
  });
  // As bounded as the pane it shows: the oldest lines leave the widget as the model lets them go.
  infoMemo_->setMaximumBlockCount(static_cast<int>(app::OperatorLog::kShownLines + app::OperatorLog::kSpillBatch));
  for (const std::string& line : station_.Core().Log().Lines())
    infoMemo_->appendPlainText(QString::fromStdString(line));

  // Gauges are named ProgBarX1 onward. Their position and visibility come later from ShowLayout.
  for (int gauge = 0; gauge < window::kGaugeCount; ++gauge) {
    gauges_[gauge] = new QProgressBar(page);
    gauges_[gauge]->setObjectName(QString("ProgBarX%1").arg(gauge + 1));
    gauges_[gauge]->setTextVisible(true);
    gauges_[gauge]->setFormat("%p%");
    gauges_[gauge]->setAlignment(Qt::AlignCenter);
    ShowGauge(gauge);
  }
}

// kNames and images are indexed by the HexViewId value (Main, Data, Ext in that order), so both
// arrays must follow that enum. The model is parented to the grid and kept in hexModels_ for
// OnHexViewReset and OnHexViewRowsChanged.
QTableView* MainWindow::BuildHexGrid(app::HexViewId view, ControlId loadItem, ControlId saveItem) {
  static const char* const kNames[] = {"HexViewer", "DataView", "ExDFView"};
  const auto slot = static_cast<std::size_t>(view);
  const image::ImageBytes* images[] = {&station_.Core().Images().MainFlashImage,
                                       &station_.Core().Images().DataFlashImage,
                                       &station_.Core().Images().ExtFlashImage};
  auto* grid = new QTableView;
  grid->setObjectName(kNames[slot]);
  hexModels_[slot] = new HexViewModel(*images[slot], model_.HexView(view), grid);
  grid->setModel(hexModels_[slot]);
  hexGrids_[slot] = grid;
  for (int column = 0; column < hexModels_[slot]->columnCount(); ++column) {
    // Column 0 is 70 px wide, column 17 is 135 px, and every other column is 28 px.
    grid->setColumnWidth(column, column == 0 ? 70 : column == 17 ? 135 : 28);
  }
  // Fixed row heights keep a grid of half a million rows as cheap as a small one.
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setFont(QFont("Courier New", 9));
  // Count as loadItem means the grid gets no load/save context menu.
  if (loadItem != ControlId::Count) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, loadItem, saveItem](const QPoint& at) {
      QMenu menu;
      menu.addAction(actions_[Index(loadItem)]);
      menu.addAction(actions_[Index(saveItem)]);
      menu.exec(grid->viewport()->mapToGlobal(at));
    });
  }
  return grid;
}

// The label sits at x and the control at x + labelWidth. The label is named after the control plus
// "Label" and kept in captions_, so ShowControl can hide it along with the control.
void MainWindow::AddLabelled(ControlId id, QWidget* parent, int x, int y, int labelWidth, int width) {
  QLabel* label = Caption(ControlDefOf(id).caption, parent, x, y, labelWidth);
  label->setObjectName(Q(ControlDefOf(id).name) + "Label");
  captions_[Index(id)] = label;
  Place(MakeControl(id, parent), x + labelWidth, y, width, 22);
}

// Each kind gets its own wiring. Buttons call Operate. Edits call SetText and re-show. Check
// boxes, radio groups and fixed combo boxes update the model, then call Operate. Spin boxes and
// the editable combo only update the model. Any other kind returns nullptr and is not registered
// in widgets_.
QWidget* MainWindow::MakeControl(ControlId id, QWidget* parent) {
  const window::ControlDef& desc = ControlDefOf(id);
  QWidget* widget = nullptr;
  switch (desc.kind) {
    case ControlKind::Button: {
      auto* button = new QPushButton(Q(desc.caption), parent);
      button->setToolTip(Q(desc.hint));
      connect(button, &QPushButton::clicked, this, [this, id] { Operate(id); });
      widget = button;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      // textEdited fires only on the user's typing, so ShowControl's own updates do not loop back
      // here.
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        model_.SetText(id, text.toStdString());
        ShowControl(id);  // the model may have cut the text to its length
      });
      widget = edit;
      break;
    }
    case ControlKind::Label:
      widget = new QLabel(parent);
      break;
    case ControlKind::Panel: {
      auto* panel = new QLabel(parent);
      panel->setFrameStyle(QFrame::Box | QFrame::Plain);
      panel->setAlignment(Qt::AlignCenter);
      panel->setStyleSheet("QLabel { color: red; font-weight: bold; }");
      widget = panel;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(Q(desc.caption), parent);
      connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
        model_.SetChecked(id, checked);
        Operate(id);
      });
      widget = box;
      break;
    }
    case ControlKind::RadioGroup: {
      auto* group = new QGroupBox(Q(desc.caption), parent);
      auto* layout = new QVBoxLayout(group);
      layout->setContentsMargins(8, 2, 4, 2);
      layout->setSpacing(0);
      auto* buttons = new QButtonGroup(group);
      for (int item = 0; item < static_cast<int>(desc.items.size()); ++item) {
        auto* radio = new QRadioButton(Q(desc.items[item]), group);
        buttons->addButton(radio, item);
        layout->addWidget(radio);
      }
      connect(buttons, &QButtonGroup::idClicked, this, [this, id](int item) {
        model_.SetItemIndex(id, item);
        Operate(id);
      });
      widget = group;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      for (std::string_view item : desc.items) combo->addItem(Q(item));
      // A combo box with no defined items is the port list: it is editable but read-only, so it
      // can show a text of its own, and ShowControl fills its items from the model state.
      if (desc.items.empty()) {
        combo->setEditable(true);  // the port list shows a text of its own
        combo->lineEdit()->setReadOnly(true);
        connect(combo, &QComboBox::activated, this,
                [this, id, combo](int) { model_.SetText(id, combo->currentText().toStdString()); });
      } else {
        connect(combo, &QComboBox::activated, this, [this, id](int item) {
          model_.SetItemIndex(id, item);
          Operate(id);
        });
      }
      widget = combo;
      break;
    }
    case ControlKind::SpinEdit: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(desc.minimum, desc.maximum);
      spin->setSingleStep(desc.step);
      connect(spin, &QSpinBox::valueChanged, this, [this, id](int value) { model_.SetValue(id, value); });
      widget = spin;
      break;
    }
    default:
      return nullptr;
  }
  // The object name comes from the control definition.
  widget->setObjectName(Q(desc.name));
  widgets_[Index(id)] = widget;
  return widget;
}

void MainWindow::Operate(ControlId id) {
  station_.Activate(id);
}

// The action is updated even when the control has no widget.
void MainWindow::ShowControl(ControlId id) {
  const window::ControlState& state = model_.Control(id);
  const window::ControlDef& desc = ControlDefOf(id);
  if (QAction* action = actions_[Index(id)]) {
    action->setVisible(state.visible);
    action->setEnabled(state.enabled);
  }
  QWidget* widget = widgets_[Index(id)];
  if (!widget) return;
  // Setting checked, value or index would emit the same signals the user's input does, which would
  // write back into the model and call Operate. The blocker suppresses that for this widget.
  const QSignalBlocker blocker(widget);
  // Tab controls are pages of viewPage_, so their visibility and text are set on the tab bar. An
  // empty state text falls back to the defined caption.
  if (desc.kind == ControlKind::Tab) {
    const int tab = viewPage_->indexOf(widget);
    if (tab < 0) return;
    viewPage_->setTabVisible(tab, state.visible);
    viewPage_->setTabText(tab, state.text.empty() ? Q(desc.caption) : QString::fromStdString(state.text));
    return;
  }
  widget->setEnabled(state.enabled);
  widget->setVisible(state.visible);
  if (QLabel* caption = captions_[Index(id)]) caption->setVisible(state.visible);
  const QString text = QString::fromStdString(state.text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    ShowEditText(edit, text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setChecked(state.checked);
  } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    spin->setValue(state.value);
  } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    tabs->setCurrentIndex(state.index);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // The editable combo is rebuilt from state.items on every show, then its edit text is set.
    if (combo->isEditable()) {
      combo->clear();
      for (const std::string& item : state.items) combo->addItem(QString::fromStdString(item));
      combo->setEditText(text);
    } else {
      combo->setCurrentIndex(state.index);
    }
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    if (auto* buttons = group->findChild<QButtonGroup*>()) {
      // The radio buttons signal through the QButtonGroup, a separate object from the group box,
      // so it needs its own blocker.
      const QSignalBlocker groupBlocker(buttons);
      // An index with no matching button leaves the current selection as it is.
      if (QAbstractButton* radio = buttons->button(state.index)) radio->setChecked(true);
    }
  }
}

// A maximum of 0 would make QProgressBar show a busy indicator, so the bar keeps a maximum of at
// least 1 and shows 0% instead. A red gauge colour gives a red chunk, and any other colour gives
// blue.
void MainWindow::ShowGauge(int gauge) {
  const window::GaugeState& state = model_.Gauge(gauge);
  QProgressBar* bar = gauges_[gauge];
  bar->setMaximum(std::max(state.maximum, 1));
  bar->setValue(state.maximum > 0 ? state.position : 0);
  const char* colour = state.colour == window::GaugeColour::Red ? "#d01818" : "#1e50c8";
  bar->setStyleSheet(QString("QProgressBar { border: 1px solid #808080; background: white; }"
                             "QProgressBar::chunk { background: %1; }")
                         .arg(colour));
}

// The memo's height and each gauge's top and visibility come from the model, so the right column's
// layout can change at run time.
void MainWindow::ShowLayout() {
  infoMemo_->setGeometry(kRightColumnX, kInfoMemoTop, kRightColumnWidth, model_.InfoMemoHeight());
  for (int gauge = 0; gauge < window::kGaugeCount; ++gauge) {
    gauges_[gauge]->setGeometry(kRightColumnX, model_.GaugeTop(gauge), kRightColumnWidth, window::kGaugeHeight);
    gauges_[gauge]->setVisible(model_.GaugeVisible(gauge));
  }
}

void MainWindow::OnStatusChanged(int panel) {
  statusPanels_[panel]->setText(QString::fromStdString(model_.StatusText(panel)));
}

// A null line means the log was cleared.
void MainWindow::OnLogChanged(const std::string* line) {
  if (line) {
    infoMemo_->appendPlainText(QString::fromStdString(*line));
  } else {
    infoMemo_->clear();
  }
}

void MainWindow::OnHexViewReset(app::HexViewId view) {
  hexModels_[static_cast<std::size_t>(view)]->Reset();
}

void MainWindow::OnHexViewRowsChanged(app::HexViewId view, std::size_t first, std::size_t last) {
  hexModels_[static_cast<std::size_t>(view)]->RowsChanged(first, last);
}

// Queued, so the window closes after the current call returns and not in the middle of the model's
// code.
void MainWindow::OnCloseRequested() {
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // shownOnce_ keeps later show events, such as restoring from minimized, from running start-up
  // again.
  if (shownOnce_) return;
  shownOnce_ = true;
  // Start-up runs inside the event loop, so its message boxes and a quit request behave normally.
  QTimer::singleShot(0, this, [this] {
    if (onFirstShow_) onFirstShow_();
  });
}

// The station is told first, and the close is always accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
  station_.FormClose();
  event->accept();
}

}  // namespace tamselgp::ui
