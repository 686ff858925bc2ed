#include <QSerialPort>
#include <algorithm>

#include "qtports/qt_port_catalog.h"

namespace tamselgp::qtports {

namespace {

constexpr QStringView kUsbSerialPrefixes[] = {u"ttyACM", u"ttyUSB"};

/// The prefix length of a USB serial port name, or 0 when `name` is not one.
qsizetype UsbPrefixLength(QStringView name) {
  for (QStringView prefix : kUsbSerialPrefixes) {
    if (name.size() <= prefix.size() || !name.startsWith(prefix)) continue;
    const QStringView digits = name.mid(prefix.size());
    if (std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
      return prefix.size();
    }
  }
  return 0;
}

bool NaturalLess(const QString& a, const QString& b) {
  const qsizetype prefixA = UsbPrefixLength(a);
  const qsizetype prefixB = UsbPrefixLength(b);
  const int byPrefix = QStringView(a).left(prefixA).compare(QStringView(b).left(prefixB));
  if (byPrefix != 0) return byPrefix < 0;
  // Equal prefixes: compare the numbers, ignoring leading zeros, by length and then digit by digit.
  QStringView digitsA = QStringView(a).mid(prefixA);
  QStringView digitsB = QStringView(b).mid(prefixB);
  while (digitsA.size() > 1 && digitsA.front() == u'0') digitsA = digitsA.mid(1);
  while (digitsB.size() > 1 && digitsB.front() == u'0') digitsB = digitsB.mid(1);
  if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size();
  const int byNumber = digitsA.compare(digitsB);
  return byNumber != 0 ? byNumber < 0 : a < b;
}

}  // namespace

QStringList UsbSerialPortNames(const QStringList& names) {
  QStringList kept;
  for (const QString& name : names) {
    if (UsbPrefixLength(name) > 0 && !kept.contains(name)) kept.append(name);
  }
  std::sort(kept.begin(), kept.end(), NaturalLess);
  return kept;
}

QStringList OpenablePorts(const QStringList& names, std::vector<platform::RefusedPort>* refused) {
  QStringList openable;
  for (const QString& name : names) {
    QSerialPort port(name);
    if (port.open(QIODevice::ReadWrite)) {
      port.close();
      openable.append(name);
    } else if (refused != nullptr) {
      refused->push_back({name.toStdString(), port.errorString().toStdString()});
    }
  }
  return openable;
}

}  // namespace tamselgp::qtports
