/*
 * Two table models over a batch's cut summary: one row per keyword and one per word. refresh()
 * rebuilds a model whole between beginResetModel and endResetModel, keeping only the rows whose
 * keyword or word holds the filter text. Column captions come from the summary tables the workbook
 * uses, without the titles' column, and data() answers by column number, so the two must stay in
 * the same order. For a chosen row, titles() lists its titles in index order, reading their text
 * from the summary it is given.
 */
#include "app/summary_models.h"

#include <QColor>
#include <algorithm>
#include <map>

#include "app/gbk_string.h"
#include "batch/cut_summary_table.h"
#include "batch/keyword_check.h"

namespace lexomir::ui {
namespace {

// The captions the workbook and lexomir-cli give the columns, without the titles' column: a view lists
// the titles of the chosen row beside the table.
QStringList captions(const SummaryTable& table) {
  // The key is compared as a std::string, so keys are matched by content, not by pointer.
  QStringList out;
  for (const SummaryColumn& column : table.columns)
    if (std::string(column.key) != "in_titles") out << QString::fromUtf8(column.caption);
  return out;
}

// Built once, from an empty summary, since only the captions are read; data() relies on the cut
// column landing second to last, as column 6, with the note as column 7.
const QStringList& keyword_captions() {
  static const QStringList kCaptions = [] {
    QStringList list = captions(keyword_table(CutSummary{}));
    // How it was cut, before the note.
    list.insert(list.size() - 1, QStringLiteral("切法"));
    return list;
  }();
  return kCaptions;
}

const QStringList& word_captions() {
  static const QStringList kCaptions = captions(word_table(CutSummary{}));
  return kCaptions;
}

// Shows the title's stored number: index 3 gives "3. " followed by the title decoded from GBK.
QString title_line(const CutSummary& summary, std::size_t index) {
  return QStringLiteral("%1. %2").arg(index).arg(from_gbk(summary.title(index)));
}

// Counts are right-aligned; every role other than display and alignment gets an empty value.
QVariant count_cell(int value, int role) {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::DisplayRole) return value;
  return {};
}

}  // namespace

void KeywordSummaryModel::refresh(const CutSummary& summary, const Text& containing) {
  beginResetModel();
  rows_.clear();
  for (const KeywordTally& tally : summary.keywords()) {
    // An empty filter keeps every keyword.
    if (!containing.empty() && !text_holds(tally.keyword, containing)) continue;
    // The ways the engine cut the keyword apart, most frequent first.
    std::map<Text, int> ways;
    // Only titles whose check has a cut that came apart are counted, keyed by the pieces' text, so
    // identical cuts merge.
    for (const KeywordTitle& title : tally.in_titles)
      if (title.check.has_cut && title.check.cut.verdict == KeywordVerdict::kCutApart)
        ++ways[pieces_text(title.check.cut.pieces)];
    std::vector<std::pair<Text, int>> ranked(ways.begin(), ways.end());
    // Stable, so equal counts keep the map's order by pieces: A×2, B×3, C×2 becomes B×3, A×2, C×2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList cuts;
    for (const auto& [pieces, times] : ranked)
      cuts << QStringLiteral("%1 ×%2").arg(from_gbk(pieces)).arg(times);
    rows_.push_back({tally, cuts.join(QStringLiteral("；"))});
  }
  endResetModel();
}

// Null for any row outside rows_; data() and titles() use this as their bounds check.
const KeywordTally* KeywordSummaryModel::tally(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)].tally
                                                          : nullptr;
}

std::vector<SummaryTitle> KeywordSummaryModel::titles(const CutSummary& summary, int row) const {
  std::vector<SummaryTitle> out;
  const KeywordTally* chosen = tally(row);
  if (!chosen) return out;
  std::vector<const KeywordTitle*> in_order;
  for (const KeywordTitle& title : chosen->in_titles) in_order.push_back(&title);
  // Pointers are sorted, so the tally's own list keeps its order and nothing is copied.
  std::sort(in_order.begin(), in_order.end(), [](auto* a, auto* b) { return a->index < b->index; });
  // Each entry pairs the zero-based position (index - 1) with the title line and the check's
  // caption.
  for (const KeywordTitle* title : in_order)
    out.push_back({title->index - 1, title_line(summary, title->index) + QStringLiteral(" —— ") +
                                         from_gbk(keyword_check_caption(title->check))});
  return out;
}

int KeywordSummaryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int KeywordSummaryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(keyword_captions().size());
}

QVariant KeywordSummaryModel::data(const QModelIndex& index, int role) const {
  const KeywordTally* keyword = tally(index.row());
  if (!keyword) return {};
  // Safe to index only after tally() has confirmed the row.
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case 0:
      if (role == Qt::DisplayRole) return from_gbk(keyword->keyword);
      if (role == Qt::ForegroundRole && keyword->weak) return QColor(110, 110, 110);
      return {};
    case 1:
      return count_cell(keyword->titles, role);
    case 2:
      return count_cell(keyword->whole, role);
    case 3:
      return count_cell(keyword->cut_apart, role);
    case 4:
      return count_cell(keyword->not_highlighted, role);
    case 5:
      // The tooltip explains a nonzero no-cut count; otherwise count_cell gives this column no
      // tooltip.
      if (role == Qt::ToolTipRole && keyword->no_cut > 0)
        return QStringLiteral("用百度知道分词的标题没有切分，无从知道百度怎样切这个词");
      return count_cell(keyword->no_cut, role);
    case 6:
      // The same text serves as tooltip, so a long list of cuts can be read whole.
      if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.cuts;
      return {};
    case 7:
      if (role == Qt::DisplayRole && keyword->weak) return QString::fromUtf8(kWeakKeywordNote);
      return {};
  }
  return {};
}

QVariant KeywordSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  // keyword_captions() supplies the header for every section, the inserted cut column included.
  return section >= 0 && section < keyword_captions().size() ? keyword_captions()[section] : QVariant();
}

void WordSummaryModel::refresh(const CutSummary& summary, const Text& containing) {
  beginResetModel();
  // The largest size_t as the limit keeps every word that passes the filter, with no cap.
  rows_ = summary.top_words(std::numeric_limits<std::size_t>::max(), containing);
  endResetModel();
}

const WordTally* WordSummaryModel::tally(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

std::vector<SummaryTitle> WordSummaryModel::titles(const CutSummary& summary, int row) const {
  std::vector<SummaryTitle> out;
  const WordTally* word = tally(row);
  if (!word) return out;
  // Sorted on a copy, so the tally's own order is left as it was.
  std::vector<std::size_t> indexes = word->title_indexes;
  std::sort(indexes.begin(), indexes.end());
  // As with keywords, the position is index - 1 while the line shows index itself.
  for (const std::size_t index : indexes) out.push_back({index - 1, title_line(summary, index)});
  return out;
}

int WordSummaryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WordSummaryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(word_captions().size());
}

QVariant WordSummaryModel::data(const QModelIndex& index, int role) const {
  const WordTally* word = tally(index.row());
  if (!word) return {};
  switch (index.column()) {
    case 0:
      return role == Qt::DisplayRole ? QVariant(from_gbk(word->word)) : QVariant();
    case 1:
      return count_cell(word->titles, role);
    case 2:
      return count_cell(word->total, role);
    case 3:
      return count_cell(word->whole, role);
    case 4:
      return count_cell(word->part, role);
    case 5:
      return count_cell(word->expansion, role);
    case 6:
      return count_cell(word->keyword_words, role);
  }
  return {};
}

QVariant WordSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section >= 0 && section < word_captions().size() ? word_captions()[section] : QVariant();
}

}  // namespace lexomir::ui
