#include "app/batch_table.h"

#include <QHeaderView>
#include <QTableView>

#include "app/batch_model.h"

namespace lexomir::ui {

void style_batch_table(QTableView* table) {
  table->setWordWrap(false);
  table->setTextElideMode(Qt::ElideRight);
  // One height for every row, never measured from the cells: measuring lays out every row's text.
  QHeaderView* rows = table->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(table->fontMetrics().height() + 6);
  QHeaderView* columns = table->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(true);
  // The status, last, takes what the others leave: in a window of the usual width, room for a reason such as
  // "失败：无法连接到 127.0.0.1:8080（连接被拒绝）" whole.
  const int character = table->fontMetrics().horizontalAdvance(QChar(0x5B57));  // 字
  table->setColumnWidth(BatchModel::kTitle, 16 * character);
  table->setColumnWidth(BatchModel::kResult, 15 * character);
  table->setColumnWidth(BatchModel::kCut, 18 * character);
  columns->setMinimumSectionSize(4 * character);
}

}  // namespace lexomir::ui
