#pragma once
// What the layers below report (files, workbooks, CSV), said in the window's Chinese with what the user can
// do about it. The layers keep their English texts for lexomir-cli and logs and report a kind beside them;
// the window says the kind.
#include <cstddef>
#include <string>

#include "batch/csv_writer.h"
#include "batch/proxy_list.h"
#include "platform/files/files.h"
#include "workbook/workbook_reader.h"
#include "workbook/workbook_writer.h"

namespace lexomir::ui {

// Why a file could not be read (a list of titles), or written (an export) to.
std::string file_read_reason(platform::FileFault fault);
std::string file_write_reason(platform::FileFault fault);

// Why a workbook gave no worksheet to take titles from.
std::string worksheet_reason(WorksheetFault fault);

// Why a CSV file stops being one, at its line.
std::string csv_reason(CsvFault fault, std::size_t line);

// What is wrong with a proxy in the proxies box: "代理“…”写得不对：缺少“:端口号”（应为 IP地址:端口号）".
std::string proxy_reason(const ProxyListFault& fault);

// A proxy that failed several pages in a row, which the rest of the batch no longer uses.
std::string proxy_set_aside_note(const std::string& proxy);

// Why a workbook could not be exported.
std::string workbook_write_reason(const WorkbookWritten& written);

}  // namespace lexomir::ui
