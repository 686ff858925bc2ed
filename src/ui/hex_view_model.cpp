#include "ui/hex_view_model.h"

#include "window/window_controls.h"

namespace tamselgp::ui {
HexViewModel::HexViewModel(std::span<const std::uint8_t> image, const image::HexViewWindow& window, QObject* parent)
    : QAbstractTableModel(parent), image_(image), window_(window), shown_(window) {}

int HexViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.rows);
}

int HexViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : image::kHexColumnCount;
}

QVariant HexViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Latin-1: the text cell holds bytes 0x20 to 0x7F only, the others plain ASCII.
  return QString::fromLatin1(
      image::HexViewCellText(image_, shown_, static_cast<std::size_t>(index.row()), index.column()));
}

QVariant HexViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= image::kHexColumnCount)
    return {};
  static const auto header = window::HexGridHeader();
  return QString::fromStdString(header[static_cast<std::size_t>(section)]);
}

void HexViewModel::Reset() {
  beginResetModel();
  shown_ = window_;
  endResetModel();
}

void HexViewModel::RowsChanged(std::size_t first, std::size_t last) {
  if (first >= shown_.rows) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), image::kHexColumnCount - 1));
}

}  // namespace tamselgp::ui
