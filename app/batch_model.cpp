#include "app/batch_model.h"

#include <QBrush>
#include <QColor>

namespace lexomir::ui {

int BatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows().size());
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

void BatchModel::reset() {
  beginResetModel();
  endResetModel();
}

void BatchModel::changed(std::size_t first, std::size_t last) {
  if (first > last || last >= rows().size()) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), kColumns - 1));
}

}  // namespace lexomir::ui
