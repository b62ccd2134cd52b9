#include "app/batch_model.h"

#include <QBrush>
#include <QColor>
#include <QTimer>
#include <algorithm>

#include "window/batch_table.h"

namespace lexomir::ui {
namespace {

// A cell shows at most this many bytes of its text: a row is one line, and a text of megabytes (a title kept
// by an older build, a page's worth of words) would be converted whole at every paint only to be elided.
constexpr std::size_t kLongestShownText = 4000;
// Rows the table takes in one turn of the event loop: it lays out every row it is given (a header section
// each), and a million at once would hold the window for longer than a frame.
constexpr std::size_t kRowsShownAtOnce = 10000;

QString shown(const std::string& text) {
  if (text.size() <= kLongestShownText) return QString::fromStdString(text);
  std::size_t keep = kLongestShownText;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(keep)) + QChar(0x2026);  // …
}

}  // namespace

int BatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::min(shown_, rows().size()));
}

int BatchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant BatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows().size())) return {};
  const BatchRow& row = rows()[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<BatchColumn>(index.column());
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    if (role == Qt::ToolTipRole && column == BatchColumn::kCut && !row.cut.fragments.empty()) {
      return QString::fromUtf8(kCutTiersLegend) + QLatin1Char('\n') + shown(cell_text(row, column));
    }
    return shown(cell_text(row, column));
  }
  if (role == Qt::ForegroundRole && column == BatchColumn::kStatus) {
    const StatusTone tone = status_tone(row);
    if (tone == StatusTone::kPlain) return {};
    const Rgb colour = tone_colour(tone);
    return QBrush(QColor(colour.red, colour.green, colour.blue));
  }
  return {};
}

QVariant BatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= static_cast<int>(kBatchColumns)) return {};
  return QString::fromUtf8(batch_columns()[static_cast<std::size_t>(section)].caption);
}

void BatchModel::reset() {
  beginResetModel();
  shown_ = std::min(rows().size(), kRowsShownAtOnce);
  ++batch_;
  endResetModel();
  if (shown_ < rows().size()) show_more(batch_);
}

void BatchModel::show_more(unsigned batch) {
  QTimer::singleShot(0, this, [this, batch] {
    if (batch != batch_ || shown_ >= rows().size()) return;
    const std::size_t more = std::min(rows().size() - shown_, kRowsShownAtOnce);
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(shown_ + more - 1));
    shown_ += more;
    endInsertRows();
    show_more(batch);
  });
}

void BatchModel::changed(std::size_t first, std::size_t last) {
  // Rows not yet shown are drawn as they are when they come.
  last = std::min(last, std::min(shown_, rows().size()) - std::min<std::size_t>(shown_, 1));
  if (first >= shown_ || first > last || last >= rows().size()) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), kColumns - 1));
}

}  // namespace lexomir::ui
