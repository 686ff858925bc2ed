#include "ui/about_form.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tamselgp::ui {
namespace {

QPixmap Logo() {
  QPixmap logo(64, 64);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(30, 80, 200));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(4, 4, 56, 56, 10, 10);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(22);
  painter.setFont(font);
  painter.drawText(logo.rect(), Qt::AlignCenter, "GP");
  return logo;
}

}  // namespace

AboutForm::AboutForm(QWidget* parent) : StationDialog(parent) {
  setWindowTitle("About");
  setFixedSize(382, 238);
  auto* logo = new QLabel(this);
  logo->setPixmap(Logo());
  logo->setGeometry(24, 24, 64, 64);
  auto* title = new QLabel("TamselGP8700 Flash MCU Programmer", this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setGeometry(104, 34, 260, 22);
  auto* version = new QLabel("Version V3.9", this);
  version->setGeometry(104, 62, 260, 22);
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(151, 190, 80, 28);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tamselgp::ui
