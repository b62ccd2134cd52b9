#pragma once
// The tables 目标关键词 and 词频 of the batch's summary in Qt's item views: the same columns the workbook and
// lexomir-cli show, with the titles of the chosen row listed beside them instead of in a cell.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "batch/cut_summary.h"

namespace lexomir::ui {

// A title of the summary as a list shows it: "12. 二手房源出售", with how a keyword fared there.
struct SummaryTitle {
  std::size_t row = 0;  // 0-based row of the batch's table
  QString text;
};

class KeywordSummaryModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The keywords of the summary that hold `containing` (GBK bytes, as the keywords are compared).
  void refresh(const CutSummary& summary, const Text& containing);
  const KeywordTally* tally(int row) const;
  // The titles that hold the keyword of `row`, in the batch's order, each with how the engine cut it there.
  std::vector<SummaryTitle> titles(const CutSummary& summary, int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    KeywordTally tally;
    QString cuts;  // "二手 | 房源 ×3；二手房 | 源 ×1"
  };
  std::vector<Row> rows_;
};

class WordSummaryModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Every word of the summary that holds `containing`, most titles first.
  void refresh(const CutSummary& summary, const Text& containing);
  const WordTally* tally(int row) const;
  std::vector<SummaryTitle> titles(const CutSummary& summary, int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<WordTally> rows_;
};

}  // namespace lexomir::ui
