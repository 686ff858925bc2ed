#include "ui/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tamselgp::ui {
namespace {

QMessageBox::Icon IconOf(platform::MessageKind kind) {
  switch (kind) {
    case platform::MessageKind::Information:
      return QMessageBox::Information;
    case platform::MessageKind::Warning:
      return QMessageBox::Warning;
    case platform::MessageKind::Error:
      return QMessageBox::Critical;
    default:
      return QMessageBox::NoIcon;
  }
}

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

void QtPrompter::ShowMessage(const std::string& text, platform::MessageKind kind) {
  QMessageBox box(IconOf(kind), QApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

bool QtPrompter::ConfirmOkAbort(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok | QMessageBox::Abort, parent_);
  return box.exec() == QMessageBox::Ok;
}

std::optional<std::string> QtPrompter::ChooseOpenFile(const std::string& title, const std::string& filter) {
  return Chosen(
      QFileDialog::getOpenFileName(parent_, QString::fromStdString(title), {}, QString::fromStdString(filter)));
}

std::optional<std::string> QtPrompter::ChooseSaveFile(const std::string& title, const std::string& filter) {
  return Chosen(
      QFileDialog::getSaveFileName(parent_, QString::fromStdString(title), {}, QString::fromStdString(filter)));
}

platform::DialogResult QtPrompter::ShowDialog(platform::DialogId dialog) {
  auto runner = dialogs_.find(dialog);
  if (runner == dialogs_.end()) return platform::DialogResult::Closed;
  return runner->second();
}

}  // namespace tamselgp::ui
