#include "app/batch_model.h"

#include <QBrush>
#include <QColor>

#include "app/batch_import_titles.h"
#include "app/batch_import_tsv.h"
#include "app/gbk_string.h"
#include "segmentation/run_hint.h"

namespace lexomir::ui {

QString tier_caption(FragmentTier tier) {
  switch (tier) {
    case FragmentTier::kWhole:
      return QStringLiteral("整");
    case FragmentTier::kPart:
      return QStringLiteral("分");
    case FragmentTier::kExpansion:
      break;
  }
  return QStringLiteral("扩");
}

QString cut_text(const FragmentPicture& cut) {
  QStringList pieces;
  for (const Fragment& fragment : cut.fragments) {
    pieces << QStringLiteral("%1〔%2〕×%3")
                  .arg(from_gbk(fragment.text), tier_caption(fragment.tier))
                  .arg(fragment.count);
  }
  return pieces.join(QStringLiteral("  "));
}

bool answer_failed(const Answer& answer) {
  return answer.kind == AnswerKind::kAsked && !verdict_answered(answer.report.verdict);
}

QString status_text(const BatchRow& row) {
  switch (row.state) {
    case RowState::kWaiting:
      return row.unaskable ? QString::fromStdString(unaskable_status()) : QStringLiteral("等待");
    case RowState::kAsking:
      return QStringLiteral("正在分词…");
    case RowState::kStopped:
      return QStringLiteral("已停止，未分词");
    case RowState::kAnswered:
      break;
  }
  const Answer& answer = *row.answer;
  if (answer.kind == AnswerKind::kSkipped) return QStringLiteral("跳过：空白标题");
  if (answer.kind == AnswerKind::kUnreadable) return QStringLiteral("跳过：标题含有无法读取的字符");
  const QString reason = QString::fromStdString(lexomir::run_hint(answer.report));
  switch (answer.report.verdict) {
    case Verdict::kOk:
      return QStringLiteral("完成");
    case Verdict::kNoResults:
      return QStringLiteral("无结果：") + reason;
    case Verdict::kBlocked:
      return QStringLiteral("被拦截：") + reason;
    default:
      return QStringLiteral("失败：") + reason;
  }
}

int BatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BatchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant BatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const BatchRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (index.column()) {
      case kTitle:
        return QString::fromStdString(row.title);
      case kResult:
        return row.answer ? from_gbk(row.answer->result) : QString();
      case kCut:
        if (role == Qt::ToolTipRole && !row.cut.fragments.empty()) {
          return QStringLiteral("〔整〕整个标题  〔分〕标题的一部分  〔扩〕标题里没有的词（同义、变体）\n") +
                 cut_text(row.cut);
        }
        return cut_text(row.cut);
      case kStatus:
        return status_text(row);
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
  beginResetModel();
  rows_.clear();
  rows_.reserve(titles.size());
  for (std::string& title : titles) rows_.push_back({std::move(title), RowState::kWaiting, std::nullopt, {}});
  for (std::size_t row : unaskable) {
    if (row < rows_.size()) rows_[row].unaskable = true;
  }
  answered_ = 0;
  unexported_ = false;
  endResetModel();
}

void BatchModel::set_asking(std::size_t row) {
  if (row >= rows_.size() || rows_[row].answer) return;
  rows_[row].state = RowState::kAsking;
  changed(row);
}

void BatchModel::set_answer(std::size_t row, Answer answer) {
  if (row >= rows_.size()) return;
  BatchRow& target = rows_[row];
  if (!target.answer) ++answered_;
  unexported_ = true;
  target.cut = answer.method == BatchMethod::kHighlight && answer.kind == AnswerKind::kAsked
                   ? picture_fragments(answer.question, answer.report.fragment_list)
                   : FragmentPicture{};
  target.answer = std::move(answer);
  target.state = RowState::kAnswered;
  changed(row);
}

void BatchModel::settle_unanswered(RowState state) {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (!rows_[row].answer && rows_[row].state != state) {
      rows_[row].state = state;
      changed(row);
    }
  }
}

std::vector<std::size_t> BatchModel::unanswered() const {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (!rows_[row].answer) rows.push_back(row);
  }
  return rows;
}

std::vector<std::size_t> BatchModel::take_failed() {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    BatchRow& target = rows_[row];
    if (target.answer && answer_failed(*target.answer)) {
      target.answer.reset();
      target.cut = {};
      target.state = RowState::kWaiting;
      --answered_;
      rows.push_back(row);
      changed(row);
    }
  }
  return rows;
}

int BatchModel::failed() const {
  int count = 0;
  for (const BatchRow& row : rows_) count += row.answer && answer_failed(*row.answer) ? 1 : 0;
  return count;
}

QString BatchModel::row_as_tsv(std::size_t row) const {
  std::vector<std::string> cells;
  for (int column = 0; column < kColumns; ++column) {
    cells.push_back(data(index(static_cast<int>(row), column), Qt::DisplayRole).toString().toStdString());
  }
  return QString::fromStdString(clipboard_row(cells));
}

void BatchModel::changed(std::size_t row) {
  const int at = static_cast<int>(row);
  emit dataChanged(index(at, 0), index(at, kColumns - 1));
}

}  // namespace lexomir::ui
