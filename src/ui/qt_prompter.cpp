/*
 * Implements the core's Prompter with Qt's modal message boxes and file dialogs, each parented to
 * the widget given to SetParent and titled with the application name. File dialogs turn the core's
 * filter list into Qt name filters, preselect the requested filter by its 1-based index, and
 * report the chosen file with the 1-based index of the filter in use. Station dialogs run through
 * runners registered by id.
 */
#include "ui/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tamselgp::ui {
namespace {

// Error maps to Qt's Critical icon, and any value not listed gets no icon.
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

// "*.HEX;*.MOT" as Qt wants it, each pattern also in the other letter case, since file names on
// this system are case-sensitive and the lists are written in capitals.
QString QtFilter(const platform::FileFilter& filter) {
  QStringList patterns;
  // Empty pieces, such as one after a trailing ';', are skipped.
  for (const QString& pattern : QString::fromStdString(filter.patterns).split(u';', Qt::SkipEmptyParts)) {
    // The pattern as written comes first and duplicates are dropped, so "*.HEX" yields "*.HEX
    // *.hex" and a mixed "*.Hex" yields all three forms.
    for (const QString& variant : {pattern, pattern.toUpper(), pattern.toLower()}) {
      if (!patterns.contains(variant)) patterns << variant;
    }
  }
  // Example: description "Hex files" with patterns "*.HEX;*.MOT" gives "Hex files (*.HEX *.hex
  // *.MOT *.mot)".
  return QString::fromStdString(filter.description) + QStringLiteral(" (") + patterns.join(QChar(u' ')) + QChar(u')');
}

std::optional<platform::FileChoice> RunFileDialog(QWidget* parent, const platform::FileDialogRequest& request,
                                                  QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
  // An open dialog accepts only an existing file; a save dialog accepts any name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filters;
  for (const platform::FileFilter& filter : request.filters) filters << QtFilter(filter);
  dialog.setNameFilters(filters);
  // filterIndex counts from 1, so a value of 0 or one past the list leaves the dialog's default
  // selection.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters.at(request.filterIndex - 1));
  }
  // Cancelling, closing, or accepting with no file selected all give no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // indexOf gives -1 when the selected filter is not in the list, so chosen becomes 0 and the
  // reported filter falls back to 1.
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return platform::FileChoice{dialog.selectedFiles().constFirst().toStdString(), chosen > 0 ? chosen : 1};
}

}  // namespace

void QtPrompter::ShowMessage(const std::string& text, platform::MessageKind kind) {
  QMessageBox box(IconOf(kind), QApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

bool QtPrompter::ConfirmOkAbort(const std::string& text, platform::MessageKind kind) {
  QMessageBox box(IconOf(kind), QApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok | QMessageBox::Abort, parent_);
  // Only the Ok button confirms; Abort and any other way of leaving the box return false.
  return box.exec() == QMessageBox::Ok;
}

std::optional<platform::FileChoice> QtPrompter::ChooseOpenFile(const platform::FileDialogRequest& request) {
  return RunFileDialog(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<platform::FileChoice> QtPrompter::ChooseSaveFile(const platform::FileDialogRequest& request) {
  return RunFileDialog(parent_, request, QFileDialog::AcceptSave);
}

platform::DialogResult QtPrompter::ShowDialog(platform::DialogId dialog) {
  auto runner = dialogs_.find(dialog);
  // A dialog id with no registered runner shows nothing and reports Closed.
  if (runner == dialogs_.end()) return platform::DialogResult::Closed;
  return runner->second();
}

}  // namespace tamselgp::ui
