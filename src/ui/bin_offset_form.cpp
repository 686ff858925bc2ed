#include "ui/bin_offset_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/qt_text.h"

namespace tamselgp::ui {

BinOffsetForm::BinOffsetForm(QWidget* parent, window::BinOffsetDialog& model) : StationDialog(parent), model_(model) {
  setWindowTitle(Q(window::BinOffsetDialog::kCaption));
  setFixedSize(360, 110);
  auto* label = new QLabel(Q(window::BinOffsetDialog::kLabel), this);
  label->setObjectName("Label1");
  label->setGeometry(12, 14, 200, 22);
  edit_ = new QLineEdit(Q(model_.EditOfsAddr), this);
  edit_->setObjectName("EditOfsAddr");
  edit_->setGeometry(212, 14, 136, 22);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BitBtn1");
  ok->setGeometry(252, 64, 96, 30);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    model_.EditOfsAddr = edit_->text().toStdString();
    model_.BitBtn1Click();
    accept();
  });
}

platform::DialogResult BinOffsetForm::Show() {
  model_.FormShow();
  edit_->setText(Q(model_.EditOfsAddr));
  edit_->selectAll();
  edit_->setFocus();
  return RunModal();
}

}  // namespace tamselgp::ui
