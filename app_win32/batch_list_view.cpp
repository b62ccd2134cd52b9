/*
 * Wraps an owner-data report list view whose rows live outside it: the rows_ callback is read each
 * time a cell is drawn or asked for, and cell() turns a row and column into UTF-16 through the
 * batch table's cell_text. The owning window forwards its WM_NOTIFY messages to notify(), which
 * answers the text and colour requests and leaves the rest to the window. reset() and changed()
 * are how the owner tells the list the new count or which rows to repaint.
 */
#include "app_win32/batch_list_view.h"

#include <algorithm>

#include "app_win32/dpi.h"
#include "app_win32/wide_text.h"
#include "window/batch_table.h"

namespace lexomir::win32 {

BatchListView::BatchListView(HWND parent, int id, Rows rows) : rows_(std::move(rows)) {
  list_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // If the control could not be made, list_ stays null and no columns are added.
  if (!list_) return;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
  // The sub-item index given here is the same number that cell() later casts to BatchColumn.
  int index = 0;
  for (const ui::BatchColumnLook& look : ui::batch_columns()) {
    // caption has to outlive the insert call, since pszText points into its buffer.
    std::wstring caption = from_utf8(look.caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = caption.data();
    column.cx = look.width;
    column.iSubItem = index;
    ListView_InsertColumn(list_, index, &column);
    ++index;
  }
}

void BatchListView::fit_columns(int dpi) {
  const auto& columns = ui::batch_columns();
  // i + 1 < size leaves the last column out: with three columns, 0 and 1 get scaled widths and 2
  // is stretched below.
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
    ListView_SetColumnWidth(list_, static_cast<int>(i), scaled(columns[i].width, dpi));
  }
  // The last one to the table's edge.
  ListView_SetColumnWidth(list_, static_cast<int>(columns.size() - 1), LVSCW_AUTOSIZE_USEHEADER);
}

void BatchListView::reset(std::size_t count) {
  // The selection is cleared first, with -1 meaning every item, so old indices are not left
  // selected over the new rows.
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // An owner-data list keeps only this count of its rows; the texts come from cell() when drawn.
  ListView_SetItemCountEx(list_, static_cast<int>(count), 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void BatchListView::changed(std::size_t first, std::size_t last) {
  ListView_RedrawItems(list_, static_cast<int>(first), static_cast<int>(last));
}

std::vector<std::size_t> BatchListView::selected() const {
  std::vector<std::size_t> rows;
  // Reserves by the selected count, then walks from -1 with LVNI_SELECTED, which yields each
  // selected index in ascending order until it gives -1.
  rows.reserve(static_cast<std::size_t>(ListView_GetSelectedCount(list_)));
  for (int at = ListView_GetNextItem(list_, -1, LVNI_SELECTED); at >= 0;
       at = ListView_GetNextItem(list_, at, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(at));
  }
  return rows;
}

void BatchListView::select_all() { ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED); }

std::wstring BatchListView::cell(std::size_t row, int column) const {
  const std::vector<ui::BatchRow>& rows = rows_();
  // The list may ask for a row beyond the vector rows_() now returns; such a row, or a column
  // outside the table, shows empty.
  if (row >= rows.size() || column < 0 || column >= static_cast<int>(ui::kBatchColumns)) return {};
  return from_utf8(ui::cell_text(rows[row], static_cast<ui::BatchColumn>(column)));
}

std::optional<LRESULT> BatchListView::notify(const NMHDR& header) {
  if (header.hwndFrom != list_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      // For LVN_GETDISPINFOW the header is the start of an NMLVDISPINFOW, so the cast reaches the
      // item the list wants filled.
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const std::wstring text = cell(static_cast<std::size_t>(item.iItem), item.iSubItem);
        // What does not fit the list's buffer the list would not show anyway.
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::copy_n(text.data(), length, item.pszText);
        item.pszText[length] = L'\0';
      }
      return 0;
    }
    case LVN_ODCACHEHINT:
      return 0;  // nothing to fetch ahead: the rows are in memory
    case LVN_ODFINDITEMW:
      return -1;  // typing does not jump to a title
    case NM_CUSTOMDRAW:
      return custom_draw(reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header)));
    default:
      return std::nullopt;
  }
}

LRESULT BatchListView::custom_draw(NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    // The colour is reset on every sub-item, so a status colour does not carry into the next cell
    // of the row.
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
      const std::vector<ui::BatchRow>& rows = rows_();
      const std::size_t row = draw.nmcd.dwItemSpec;
      if (draw.iSubItem == static_cast<int>(ui::BatchColumn::kStatus) && row < rows.size()) {
        const ui::StatusTone tone = ui::status_tone(rows[row]);
        if (tone != ui::StatusTone::kPlain) {
          const ui::Rgb colour = ui::tone_colour(tone);
          draw.clrText = RGB(colour.red, colour.green, colour.blue);
        }
      }
      // CDRF_NEWFONT makes the list draw with the clrText set above.
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace lexomir::win32
