/*
 * Builds a fixed-size Qt dialog over a log configuration model: an on/off check box, two radio
 * groups (creation and customer file mode), a file name edit with a browse button, and OK. Every
 * control signal calls one model method through Run, which then calls ShowModel to rewrite every
 * control's state and enabled flag from the model. Show refreshes the controls before running the
 * dialog modally, so it opens matching the model. OK closes the dialog only when the model's
 * OKClick agrees.
 */
#include "ui/log_config_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/qt_text.h"

namespace tamselgp::ui {
namespace {

using Model = window::LogConfigDialog;

// Stacks one radio button per item 24 px apart from y 22 (the third item, i = 2, lands at y 70).
// Each button's id is its item index, so the ids can be cast straight back to the model's enums.
template <std::size_t N>
QButtonGroup* AddRadioItems(QGroupBox* box, const std::string_view (&items)[N], int width) {
  auto* group = new QButtonGroup(box);
  for (std::size_t i = 0; i < N; ++i) {
    auto* radio = new QRadioButton(Q(items[i]), box);
    radio->setGeometry(12, 22 + static_cast<int>(i) * 24, width, 22);
    group->addButton(radio, static_cast<int>(i));
  }
  return group;
}

}  // namespace

LogConfigForm::LogConfigForm(QWidget* parent, Model& model) : StationDialog(parent), model_(model) {
  setWindowTitle(Q(Model::kCaption));
  setFixedSize(440, 300);
  switch_ = new QCheckBox(Q(Model::kSwitchCaption), this);
  switch_->setObjectName("CheckBoxLog");
  switch_->setGeometry(16, 12, 200, 22);
  // Every handler goes through Run, so a change to one control can enable, disable or reset the
  // others.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) { Run([&] { model_.CheckBoxLogClick(on); }); });

  creationBox_ = new QGroupBox(Q(Model::kCreationCaption), this);
  creationBox_->setObjectName("RadioGrpCreat");
  creationBox_->setGeometry(16, 40, 200, 80);
  creation_ = AddRadioItems(creationBox_, Model::kCreationItems, 180);
  // The clicked id is the item's index in kCreationItems, so that list's order has to follow the
  // log::LogCreation values.
  connect(creation_, &QButtonGroup::idClicked, this,
          [this](int item) { Run([&] { model_.RadioGrpCreatClick(static_cast<log::LogCreation>(item)); }); });

  modeBox_ = new QGroupBox(Q(Model::kModeCaption), this);
  modeBox_->setObjectName("RadioGrpMod");
  modeBox_->setGeometry(224, 40, 200, 104);
  mode_ = AddRadioItems(modeBox_, Model::kModeItems, 180);
  connect(mode_, &QButtonGroup::idClicked, this,
          [this](int item) { Run([&] { model_.RadioGrpModClick(static_cast<log::CustomerFileMode>(item)); }); });

  (new QLabel(Q(Model::kNameLabel), this))->setGeometry(16, 160, 200, 22);
  name_ = new QLineEdit(this);
  name_->setObjectName("EditLogName");
  name_->setGeometry(16, 186, 330, 24);
  // textEdited fires only on the user's typing, not on ShowModel's setText, so refreshing the edit
  // does not feed back into the model.
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { model_.SetCustomerFileName(text.toStdString()); }); });
  browse_ = new QPushButton(Q(Model::kBrowseCaption), this);
  browse_->setObjectName("SpeedButtonOP");
  browse_->setGeometry(352, 186, 72, 24);
  connect(browse_, &QPushButton::clicked, this, [this] { Run([&] { model_.SpeedButtonOPClick(); }); });

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setGeometry(328, 252, 96, 30);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    // When OKClick refuses, the dialog stays open and the model decides whether the name edit
    // takes focus.
    if (model_.OKClick()) return accept();
    if (model_.FocusNameEdit()) name_->setFocus();
  });
}

platform::DialogResult LogConfigForm::Show() {
  ShowModel();
  return RunModal();
}

// The handler runs first and ShowModel after it, so the controls show whatever the handler changed
// in the model.
template <typename Handler>
void LogConfigForm::Run(Handler handler) {
  handler();
  ShowModel();
}

void LogConfigForm::ShowModel() {
  const log::LogConfig& config = model_.Config();
  switch_->setChecked(config.enabled);
  creationBox_->setEnabled(model_.CreationEnabled());
  // The enum value is used as the button id that AddRadioItems gave to the matching item.
  creation_->button(static_cast<int>(config.creation))->setChecked(true);
  modeBox_->setEnabled(model_.CustomerControlsEnabled());
  mode_->button(static_cast<int>(config.customerMode))->setChecked(true);
  browse_->setEnabled(model_.CustomerControlsEnabled());
  name_->setEnabled(model_.CustomerControlsEnabled());
  // Writing identical text would move the cursor to the end on each keystroke, because ShowModel
  // runs after every edit.
  if (name_->text() != Q(config.customerFileName)) name_->setText(Q(config.customerFileName));
}

}  // namespace tamselgp::ui
