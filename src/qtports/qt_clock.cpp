#include "qtports/qt_clock.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <vector>

namespace tamselgp::qtports {

namespace {

/// One piece of a time format: a quoted literal, a time-zone token or any other single character.
struct Piece {
  enum class Kind { Quoted, Zone, Char } kind;
  QString text;
};

qsizetype QuotedEnd(const QString& format, qsizetype start) {
  qsizetype i = start + 1;
  while (i < format.size()) {
    if (format[i] != u'\'') {
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == u'\'' && i != start + 1) {
      i += 2;  // a doubled quote inside quoted text stands for one quote
    } else {
      return i + 1;
    }
  }
  return format.size();
}

std::vector<Piece> SplitFormat(const QString& format) {
  std::vector<Piece> pieces;
  qsizetype i = 0;
  while (i < format.size()) {
    qsizetype end = i + 1;
    Piece::Kind kind = Piece::Kind::Char;
    if (format[i] == u'\'') {
      end = QuotedEnd(format, i);
      kind = Piece::Kind::Quoted;
    } else if (format[i] == u't') {
      while (end < format.size() && format[end] == u't') ++end;
      kind = Piece::Kind::Zone;
    }
    pieces.push_back({kind, format.mid(i, end - i)});
    i = end;
  }
  return pieces;
}

bool IsChar(const std::vector<Piece>& pieces, std::size_t index, char16_t c) {
  return index < pieces.size() && pieces[index].kind == Piece::Kind::Char && pieces[index].text[0] == c;
}

/// Blanks of any width, as locales put no-break and narrow spaces between fields.
bool IsBlank(const std::vector<Piece>& pieces, std::size_t index) {
  return index < pieces.size() && pieces[index].kind == Piece::Kind::Char && pieces[index].text[0].isSpace();
}

}  // namespace

QString TimeFormatWithoutZone(const QString& format) {
  std::vector<Piece> pieces = SplitFormat(format);
  std::size_t i = 0;
  while (i < pieces.size()) {
    if (pieces[i].kind != Piece::Kind::Zone) {
      ++i;
      continue;
    }
    std::size_t first = i;     // first piece removed
    std::size_t last = i + 1;  // one past the last piece removed
    if (first > 0 && last < pieces.size() &&
        ((IsChar(pieces, first - 1, u'(') && IsChar(pieces, last, u')')) ||
         (IsChar(pieces, first - 1, u'[') && IsChar(pieces, last, u']')))) {
      --first;
      ++last;
    }
    const std::size_t before = first;
    while (first > 0 && (IsBlank(pieces, first - 1) || IsChar(pieces, first - 1, u','))) --first;
    if (first == before) {
      while (IsBlank(pieces, last)) ++last;
    }
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                 pieces.begin() + static_cast<std::ptrdiff_t>(last));
    i = first;
  }
  QString result;
  for (const Piece& piece : pieces) result += piece.text;
  return result;
}

std::string QtClock::ShortDate() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string QtClock::LongTime() {
  const QLocale locale = QLocale::system();
  return locale.toString(QTime::currentTime(), TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)))
      .toStdString();
}

}  // namespace tamselgp::qtports
