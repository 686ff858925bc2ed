#include "ui/chip_config_form.h"
#include "ui/edit_text.h"
#include "ui/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace tamselgp::ui {
namespace {

using Model = window::ChipConfigDialog;

void SetChecked(QCheckBox* box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

void SetText(QLineEdit* edit, const std::string& text) {
  ShowEditText(edit, QString::fromStdString(text));
}

void SetItems(QComboBox* combo, const std::vector<std::string>& items, int index) {
  const QSignalBlocker blocker(combo);
  QStringList shown;
  for (const std::string& item : items) shown.append(QString::fromStdString(item));
  QStringList current;
  for (int i = 0; i < combo->count(); ++i) current.append(combo->itemText(i));
  if (current != shown) {
    combo->clear();
    combo->addItems(shown);
  }
  combo->setCurrentIndex(index);
}

}  // namespace

template <typename Handler>
void ChipConfigForm::Run(Handler handler) {
  handler();
  ShowModel();
}

ChipConfigForm::ChipConfigForm(QWidget* parent, Model& model) : StationDialog(parent), model_(model) {
  setWindowTitle(Q(Model::kCaption));
  setFixedSize(520, 420);
  auto* protection = new QGroupBox("Command Protection", this);
  protection->setGeometry(12, 8, 240, 122);
  wtSecEN_ = AddCheck("ChkBoxWtSecEN", Model::kWtSecENText, &Model::SetChkBoxWtSecEN, 10, 20, 226);
  wtSecEN_->setParent(protection);
  dnERS_ = AddCheck("ChkBoxDnERS", Model::kDnERSText, &Model::SetChkBoxDnERS, 10, 44, 220);
  dnERS_->setParent(protection);
  dnPRG_ = AddCheck("ChkBoxDnPRG", Model::kDnPRGText, &Model::SetChkBoxDnPRG, 10, 68, 220);
  dnPRG_->setParent(protection);
  dnRD_ = AddCheck("ChkBoxDnRD", Model::kDnRDText, &Model::SetChkBoxDnRD, 10, 92, 220);
  dnRD_->setParent(protection);

  auto* securityBox = new QGroupBox(Q(Model::kSecurityGroupText), this);
  securityBox->setObjectName("RadioGrpSECU");
  securityBox->setGeometry(264, 8, 244, 74);
  security_ = new QButtonGroup(securityBox);
  int y = 20;
  for (std::string_view item : {Model::kSecurityIdAuthText, Model::kSecurityCommandText}) {
    auto* radio = new QRadioButton(Q(item), securityBox);
    radio->setGeometry(10, y, 226, 22);
    security_->addButton(radio, static_cast<int>(security_->buttons().size()));
    y += 24;
  }
  connect(security_, &QButtonGroup::idClicked, this, [this](int item) { Run([&] { model_.SetRadioGrpSECU(item); }); });
  clrcfg_ = AddCheck("ChkBoxClrcfg", Model::kClrcfgText, &Model::SetChkBoxClrcfg, 264, 88, 244);
  enIDPRG_ = AddCheck("ChkBoxEnIDPRG", Model::kEnIDPRGText, &Model::SetChkBoxEnIDPRG, 264, 112, 244);

  (new QLabel(Q(Model::kIdCodeLabel), this))->setGeometry(12, 146, 160, 22);
  idCode_ = new QLineEdit(this);
  idCode_->setObjectName("EditIDC");
  idCode_->setGeometry(12, 168, 496, 24);
  connect(idCode_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { model_.SetEditIDC(text.toStdString()); }); });
  (new QLabel(Q(Model::kAuthIdLabel), this))->setGeometry(12, 200, 200, 22);
  authId_ = new QLineEdit(this);
  authId_->setObjectName("EditAuthIDC");
  authId_->setGeometry(12, 222, 496, 24);
  connect(authId_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { model_.SetEditAuthIDC(text.toStdString()); }); });

  stOpB_ = AddCheck("ChkBoxStOpB", Model::kStOpBText, &Model::SetChkBoxStOpB, 12, 262, 240);
  optionSelector_ = new QComboBox(this);
  optionSelector_->setObjectName("ComBoxOptB");
  optionSelector_->setGeometry(264, 262, 110, 24);
  connect(optionSelector_, &QComboBox::activated, this,
          [this](int index) { Run([&] { model_.SelectOption(index); }); });
  option_ = new QLineEdit(this);
  option_->setObjectName("EditOption");
  option_->setGeometry(384, 262, 124, 24);
  connect(option_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Run([&] { model_.SetEditOption(text.toStdString()); }); });
  connect(option_, &QLineEdit::editingFinished, this, [this] { Run([this] { model_.EditOptionExit(); }); });
  extOpB_ = AddCheck("ChkBoxExtOpB", Model::kExtOpBText, nullptr, 12, 290, 240);
  extOpB_->setEnabled(false);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BitBtn1");
  ok->setGeometry(300, 376, 96, 30);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("BitBtn2");
  cancel->setGeometry(412, 376, 96, 30);
  connect(ok, &QPushButton::clicked, this, [this] { Store(true); });
  connect(cancel, &QPushButton::clicked, this, [this] { Store(false); });
}

QCheckBox* ChipConfigForm::AddCheck(const char* name, std::string_view caption, void (Model::*set)(bool), int x, int y,
                                    int width) {
  auto* box = new QCheckBox(Q(caption), this);
  box->setObjectName(name);
  box->setGeometry(x, y, width, 22);
  // std::invoke, not (model_.*set)(checked): GCC 12 with -fsanitize=vptr miscompiles the latter here.
  if (set)
    connect(box, &QCheckBox::clicked, this,
            [this, set](bool checked) { Run([&] { std::invoke(set, model_, checked); }); });
  return box;
}

platform::DialogResult ChipConfigForm::Show() {
  Run([this] { model_.FormShow(); });
  return RunModal();
}

void ChipConfigForm::ShowModel() {
  SetText(idCode_, model_.EditIDC());
  SetText(authId_, model_.EditAuthIDC());
  SetItems(optionSelector_, model_.ComBoxOptBItems(), model_.ComBoxOptBIndex());
  SetText(option_, model_.EditOption());
  if (QAbstractButton* radio = security_->button(model_.RadioGrpSECU())) radio->setChecked(true);
  SetChecked(wtSecEN_, model_.ChkBoxWtSecEN());
  SetChecked(dnERS_, model_.ChkBoxDnERS());
  SetChecked(dnPRG_, model_.ChkBoxDnPRG());
  SetChecked(dnRD_, model_.ChkBoxDnRD());
  SetChecked(clrcfg_, model_.ChkBoxClrcfg());
  SetChecked(enIDPRG_, model_.ChkBoxEnIDPRG());
  SetChecked(stOpB_, model_.ChkBoxStOpB());
  SetChecked(extOpB_, model_.ChkBoxExtOpB());
}

void ChipConfigForm::Store(bool ok) {
  Run([this] { model_.BitBtn1Click(); });
  if (ok) {
    accept();
  } else {
    Cancel();
  }
}

}  // namespace tamselgp::ui
