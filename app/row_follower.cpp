#include "app/row_follower.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace lexomir::ui {

RowFollower::RowFollower(QTableView* table, std::function<bool(int row)> is_asked)
    : QObject(table), table_(table), is_asked_(std::move(is_asked)) {
  QAbstractItemModel* model = table->model();
  connect(model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
            changed(top_left.row(), bottom_right.row());
          });
  // A new list starts at its top, followed again.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    following_ = true;
    last_asked_ = -1;
  });
  connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
}

void RowFollower::changed(int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (!is_asked_(row)) continue;
    last_asked_ = row;
    if (!following_) continue;
    moving_ = true;
    // Asked at once after a new list came: the table has not measured it yet, and would scroll nowhere.
    if (table_->verticalScrollBar()->maximum() == 0) table_->doItemsLayout();
    table_->scrollTo(table_->model()->index(row, 0), QAbstractItemView::EnsureVisible);
    moving_ = false;
  }
}

void RowFollower::scrolled() {
  if (moving_) return;
  // The user scrolled: away from the row asked last stops following, back to it takes it up again.
  following_ = last_asked_ < 0 || in_sight(last_asked_);
}

bool RowFollower::in_sight(int row) const {
  const QHeaderView* rows = table_->verticalHeader();
  const int top = rows->sectionViewportPosition(row);
  return top >= 0 && top + rows->sectionSize(row) <= table_->viewport()->height();
}

}  // namespace lexomir::ui
