#include "ui/hex_view_model.h"

#include "app/window_controls.h"

namespace tamselgp::ui {
namespace {

constexpr int kAddressColumn = 0;
constexpr int kTextColumn = 17;
constexpr int kColumns = 18;

}  // namespace

HexViewModel::HexViewModel(std::span<const std::uint8_t> image, const app::WindowModel& window, app::HexViewId view,
                           QObject* parent)
    : QAbstractTableModel(parent), image_(image), window_(window), view_(view), shown_(window.HexView(view)) {}

int HexViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.rows);
}

int HexViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant HexViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const int column = index.column();
  if (column == kAddressColumn) {
    return QString::fromStdString(
        image::HexViewAddressCell(shown_.firstAddress + static_cast<std::uint32_t>(row * image::kHexRowBytes)));
  }
  const std::span<const std::uint8_t> bytes = image::HexViewRowBytes(image_, shown_, row);
  if (column == kTextColumn) return QString::fromLatin1(image::HexViewTextCell(bytes));
  const auto byte = static_cast<std::size_t>(column - 1);
  if (byte >= bytes.size()) return {};
  return QString::fromStdString(image::HexViewByteCell(bytes[byte]));
}

QVariant HexViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  static const auto header = app::HexGridHeader();
  return QString::fromStdString(header[static_cast<std::size_t>(section)]);
}

void HexViewModel::Reset() {
  beginResetModel();
  shown_ = window_.HexView(view_);
  endResetModel();
}

void HexViewModel::RowsChanged(std::size_t first, std::size_t last) {
  if (first >= shown_.rows) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), kColumns - 1));
}

}  // namespace tamselgp::ui
