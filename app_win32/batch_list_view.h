#pragma once
// The batch window's table as a virtual list view: the control holds no rows of its own and asks for the
// text of each cell it shows when it shows it, so that 100,000 titles cost what the visible ones cost.
#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/batch_rows.h"

namespace lexomir::win32 {

class BatchListView {
 public:
  using Rows = std::function<const std::vector<ui::BatchRow>&()>;
  // Made as a child of parent; its rows are read from rows() whenever it draws.
  BatchListView(HWND parent, int id, Rows rows);
  BatchListView(const BatchListView&) = delete;
  BatchListView& operator=(const BatchListView&) = delete;

  HWND handle() const { return list_; }
  // The columns' widths for the window's DPI.
  void fit_columns(int dpi);
  // The rows were replaced: count of them now, none selected.
  void reset(std::size_t count);
  // Rows first..last show something new.
  void changed(std::size_t first, std::size_t last);
  std::vector<std::size_t> selected() const;
  void select_all();
  // The text a cell shows (UTF-16), as the list asks for it.
  std::wstring cell(std::size_t row, int column) const;

  // The list's notifications that are its own business (cell texts, the status's colour); nothing for the
  // rest, which the window handles.
  std::optional<LRESULT> notify(const NMHDR& header);

 private:
  LRESULT custom_draw(NMLVCUSTOMDRAW& draw) const;

  HWND list_ = nullptr;
  Rows rows_;
};

}  // namespace lexomir::win32
