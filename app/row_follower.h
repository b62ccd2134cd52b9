#pragma once
// Keeps the row being asked in sight as a batch runs, the way a log follows its last line: while the user
// leaves the table alone, or scrolls back to the row asked last, each newly asked row is scrolled into view;
// once the user scrolls elsewhere to read, the table stays where the user put it.
#include <QObject>
#include <functional>

class QTableView;

namespace lexomir::ui {

class RowFollower : public QObject {
 public:
  // is_asked: whether the model's row is being asked now (a changed row that is not is left alone).
  RowFollower(QTableView* table, std::function<bool(int row)> is_asked);

  bool following() const { return following_; }

 private:
  void changed(int first, int last);
  void scrolled();
  bool in_sight(int row) const;

  QTableView* table_;
  std::function<bool(int row)> is_asked_;
  bool following_ = true;
  bool moving_ = false;  // the scroll under way is ours
  int last_asked_ = -1;
};

}  // namespace lexomir::ui
