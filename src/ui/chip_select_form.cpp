#include "ui/chip_select_form.h"
#include "ui/qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace tamselgp::ui {
namespace {

void Fill(QListWidget* list, const std::vector<std::string>& items, int current) {
  const QSignalBlocker blocker(list);
  list->clear();
  for (const std::string& item : items) list->addItem(QString::fromStdString(item));
  list->setCurrentRow(current);
}

}  // namespace

ChipSelectForm::ChipSelectForm(QWidget* parent, window::ChipSelectDialog& model)
    : StationDialog(parent), model_(model) {
  setWindowTitle(Q(window::ChipSelectDialog::kCaption));
  setFixedSize(460, 400);
  (new QLabel(Q(window::ChipSelectDialog::kSeriesLabel), this))->setGeometry(12, 10, 200, 20);
  (new QLabel(Q(window::ChipSelectDialog::kChipsLabel), this))->setGeometry(236, 10, 200, 20);
  series_ = new QListWidget(this);
  series_->setObjectName("ListBoxSeries");
  series_->setGeometry(12, 32, 210, 270);
  chips_ = new QListWidget(this);
  chips_->setObjectName("ListBoxChips");
  chips_->setGeometry(236, 32, 210, 270);
  (new QLabel(Q(window::ChipSelectDialog::kSelectedLabel), this))->setGeometry(12, 316, 110, 22);
  selected_ = new QLineEdit(this);
  selected_->setObjectName("EditSelChip");
  selected_->setReadOnly(true);
  selected_->setGeometry(122, 316, 200, 22);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BitBtnOK");
  ok->setGeometry(236, 356, 96, 30);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("BitBtnCancel");
  cancel->setGeometry(350, 356, 96, 30);

  connect(series_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    model_.ListBoxSeriesClick(row);
    ShowModel();
  });
  connect(chips_, &QListWidget::currentRowChanged, this, [this](int row) {
    model_.ListBoxChipsClick(row);
    selected_->setText(QString::fromStdString(model_.EditSelChip()));
  });
  connect(chips_, &QListWidget::itemDoubleClicked, this, [this] { ConfirmOk(); });
  connect(ok, &QPushButton::clicked, this, [this] { ConfirmOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

platform::DialogResult ChipSelectForm::Show() {
  model_.FormShow();
  ShowModel();
  chips_->setFocus();
  return RunModal();
}

void ChipSelectForm::ConfirmOk() {
  model_.BitBtnOKClick();
  accept();
}

void ChipSelectForm::ShowModel() {
  Fill(series_, model_.SeriesItems(), model_.SeriesIndex());
  Fill(chips_, model_.ChipItems(), model_.ChipIndex());
  selected_->setText(QString::fromStdString(model_.EditSelChip()));
}

}  // namespace tamselgp::ui
