#pragma once
// How the batch window's table is laid out: rows of one height, painted from the model as they come into
// sight, so that a million rows, or a cell of megabytes, cost no more to show than a screenful; and a status
// column wide enough to read a row's reason without hovering (the tooltip still has it whole).
class QTableView;

namespace lexomir::ui {

void style_batch_table(QTableView* table);

}  // namespace lexomir::ui
