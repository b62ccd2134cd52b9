#pragma once
// The batch's answers taken elsewhere: a workbook with a sheet of titles and a sheet of words and fragments,
// lexomir-cli's CSV, or tab-separated rows for the clipboard.
#include <string>
#include <vector>

#include "window/batch_rows.h"
#include "workbook/workbook_writer.h"

namespace lexomir::ui {

// What the cuts say across the answered rows: the sheet "词频" (every word by the titles it came in) and,
// given target keywords (GBK), "目标关键词" before it; each with a native bar chart of its first rows.
std::vector<WorkbookSheet> summary_sheets(const std::vector<BatchRow>& rows, const TextArray& keywords = {});

// The sheet "标题" (a row per title: title, result, cut, status, method), the sheet "词" (a row per word
// of the result and per highlighted fragment: title, word, source, count, tier), then the summary's sheets,
// with 目标关键词 when the window has target keywords (GBK).
std::vector<WorkbookSheet> batch_sheets(const std::vector<BatchRow>& rows, const TextArray& keywords = {});
WorkbookWritten export_workbook(const std::string& path, const std::vector<BatchRow>& rows,
                                const TextArray& keywords = {});

// The answered rows as lexomir-cli --format csv writes them (UTF-8 with a byte-order mark).
std::string batch_csv(const std::vector<BatchRow>& rows);
bool export_csv(const std::string& path, const std::vector<BatchRow>& rows, std::string& error);

}  // namespace lexomir::ui
