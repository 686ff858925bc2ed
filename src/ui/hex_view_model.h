#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <span>

#include "image/hex_view_rows.h"

namespace tamselgp::ui {

/// One hex grid as a virtual table over its image: cells are formatted when drawn, so showing an
/// 8 MiB area costs no more than showing a small one.
class HexViewModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  /// `window` is where its owner keeps the view's window over the image; Reset reads it again.
  HexViewModel(std::span<const std::uint8_t> image, const image::HexViewWindow& window, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  /// The view shows a new window over the image.
  void Reset();
  /// Rows first..last changed their bytes.
  void RowsChanged(std::size_t first, std::size_t last);

 private:
  std::span<const std::uint8_t> image_;
  const image::HexViewWindow& window_;
  image::HexViewWindow shown_;
};

}  // namespace tamselgp::ui
