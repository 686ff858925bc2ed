#pragma once

#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <algorithm>

namespace tamselgp::ui {

/// Shows the model's text in an edit without a change signal. The models keep the length limits of their
/// edits, counted in characters, so the edits have none of their own (Qt would count UTF-16 units and
/// could cut a character in two): after every input the view shows the model's text again. An edit that
/// already shows it is left alone, and the operator's cursor stays where it was.
inline void ShowEditText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  const QSignalBlocker blocker(edit);
  const int cursor = edit->cursorPosition();
  edit->setText(text);
  if (edit->hasFocus()) edit->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
}

}  // namespace tamselgp::ui
