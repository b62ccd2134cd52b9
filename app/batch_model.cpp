#include "app/batch_model.h"

#include <QBrush>
#include <QColor>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace lexomir::ui {
namespace {

constexpr std::size_t kRowsFreedAside = 50000;
// Rows the table takes in one turn of the event loop: it lays out every row it is given (a header section
// each), and a million at once would hold the window for longer than a frame.
constexpr std::size_t kRowsShownAtOnce = 10000;

}  // namespace

int BatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int BatchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant BatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows().size())) return {};
  const BatchRow& row = rows()[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (index.column()) {
      case kTitle:
        return QString::fromStdString(row.title);
      case kResult:
        return QString::fromStdString(result_text(row));
      case kCut:
        if (role == Qt::ToolTipRole && !row.cut.fragments.empty()) {
          return QStringLiteral("〔整〕整个标题  〔分〕标题的一部分  〔扩〕标题里没有的词（同义、变体）\n") +
                 QString::fromStdString(cut_text(row.cut));
        }
        return QString::fromStdString(cut_text(row.cut));
      case kStatus:
        return QString::fromStdString(status_text(row));
    }
  }
  if (role == Qt::ForegroundRole && index.column() == kStatus && row.answer) {
    if (row.answer->kind != AnswerKind::kAsked) return QBrush(QColor(128, 128, 128));
    if (row.answer->report.verdict == Verdict::kOk) return QBrush(QColor(0, 128, 0));
    if (answer_failed(*row.answer)) return QBrush(QColor(200, 0, 0));
  }
  return {};
}

QVariant BatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case kTitle:
      return QStringLiteral("标题");
    case kResult:
      return QStringLiteral("分词结果");
    case kCut:
      return QStringLiteral("切分（层级 × 次数）");
    case kStatus:
      return QStringLiteral("状态");
  }
  return {};
}

void BatchModel::set_titles(std::vector<std::string> titles, const std::vector<std::size_t>& unaskable) {
  BatchRows rows;
  rows.set_titles(std::move(titles), unaskable);
  set_rows(std::move(rows));
}

void BatchModel::set_rows(BatchRows rows) {
  beginResetModel();
  std::swap(rows_, rows);
  shown_ = std::min(rows_.rows().size(), kRowsShownAtOnce);
  ++batch_;
  endResetModel();
  if (shown_ < rows_.rows().size()) show_more(batch_);
  // A batch of a million rows takes longer than a frame to free: the rows it replaced go on a thread of their
  // own, which owns nothing else.
  if (rows.rows().size() > kRowsFreedAside) std::thread([old = std::move(rows)] {}).detach();
}

void BatchModel::show_more(unsigned batch) {
  QTimer::singleShot(0, this, [this, batch] {
    if (batch != batch_ || shown_ >= rows_.rows().size()) return;
    const std::size_t more = std::min(rows_.rows().size() - shown_, kRowsShownAtOnce);
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(shown_ + more - 1));
    shown_ += more;
    endInsertRows();
    show_more(batch);
  });
}

void BatchModel::set_asking(std::size_t row) {
  if (rows_.set_asking(row)) changed(row);
}

void BatchModel::set_answer(std::size_t row, Answer answer) {
  if (rows_.set_answer(row, std::move(answer))) changed(row);
}

void BatchModel::settle_unanswered(RowState state) {
  const std::vector<std::size_t> rows = rows_.settle_unanswered(state);
  // One notice for the rows between the first and the last changed: a stop can change a million.
  if (!rows.empty()) changed(rows.front(), rows.back());
}

std::vector<std::size_t> BatchModel::take_failed() {
  std::vector<std::size_t> rows = rows_.take_failed();
  for (const std::size_t row : rows) changed(row);
  return rows;
}

QString BatchModel::row_as_tsv(std::size_t row) const {
  return row < rows().size() ? QString::fromStdString(row_tsv(rows()[row])) : QString();
}

void BatchModel::changed(std::size_t first, std::size_t last) {
  // Rows not yet shown are drawn as they are when they come.
  last = std::min(last, shown_ - std::min<std::size_t>(shown_, 1));
  if (first >= shown_ || first > last) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), kColumns - 1));
}

}  // namespace lexomir::ui
