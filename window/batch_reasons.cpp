/*
 * Turns the fault kinds reported by the file, workbook, CSV and proxy-list code into Chinese
 * messages for the window. Each function is a switch over one kind, with a general message for the
 * kinds it does not name, and the workbook-export message hands its saving case on to the
 * file-write one.
 */
#include "window/batch_reasons.h"

#include "batch/proxy_pool.h"

namespace lexomir::ui {

using platform::FileFault;

std::string file_read_reason(FileFault fault) {
  switch (fault) {
    case FileFault::kMissing:
      return "文件不存在";
    case FileFault::kDenied:
      return "没有读取这个文件的权限";
    case FileFault::kInUse:
      return "文件正被另一个程序使用，请关闭那个程序后再试";
    case FileFault::kFolder:
      return "这是一个文件夹，不是文件";
    case FileFault::kNotRegular:
      return "这不是普通文件";
    case FileFault::kTooLarge:
      return "文件太大，不像是标题列表";
    case FileFault::kBadName:
      return "文件名太长，或含有系统不接受的字符";
    // Any other read fault, disk-full included, gets the general cannot-read message.
    default:
      return "无法读取文件";
  }
}

std::string file_write_reason(FileFault fault) {
  switch (fault) {
    case FileFault::kMissing:
      return "文件夹不存在";
    case FileFault::kDenied:
      return "没有在这里写文件的权限，请换一个文件夹（例如“文档”）";
    case FileFault::kInUse:
      return "文件正被另一个程序（例如 Excel）打开，请关闭它后再导出，或换一个文件名";
    case FileFault::kDiskFull:
      return "磁盘已满";
    case FileFault::kFolder:
      return "这个名字是一个文件夹，请换一个文件名";
    case FileFault::kNotRegular:
      return "这个名字不是普通文件，请换一个文件名";
    case FileFault::kBadName:
      return "文件名太长，或含有系统不接受的字符";
    default:
      return "无法写入文件";
  }
}

std::string worksheet_reason(WorksheetFault fault) {
  switch (fault) {
    case WorksheetFault::kNotWorkbook:
      return "这不是 Excel 工作簿（.xlsx）";
    case WorksheetFault::kDamaged:
      return "Excel 工作簿已损坏，请在 Excel 里打开并另存为 .xlsx 后再导入";
    case WorksheetFault::kTooLarge:
      return "工作表太大，超出了可以导入的大小；请只留下标题所在的列，或分成几个文件";
    case WorksheetFault::kOutOfMemory:
      return "内存不足，无法读取这个工作簿";
    case WorksheetFault::kStopped:
      return "导入已取消";
    default:
      return "无法读取这个 Excel 工作簿";
  }
}

// line goes into the message as given, so the caller decides how lines are numbered.
std::string csv_reason(CsvFault fault, std::size_t line) {
  std::string what;
  switch (fault) {
    case CsvFault::kQuoteInCell:
      what = "单元格中间有引号";
      break;
    case CsvFault::kCarriageReturnInCell:
      what = "单元格里有单独的回车符";
      break;
    case CsvFault::kTextAfterQuotedCell:
      what = "带引号的单元格后面还有文字";
      break;
    default:
      what = "格式不对";
      break;
  }
  return "CSV 文件第 " + std::to_string(line) + " 行无法读取（" + what + "）";
}

std::string workbook_write_reason(const WorkbookWritten& written) {
  // Only kTooManyRows and kSaving are told apart; every other workbook fault is put down to the
  // temporary folder.
  switch (written.fault) {
    case WorkbookFault::kTooManyRows:
      return "行数超过了 Excel 工作表的上限（1048576 行），请改为导出 CSV";
    case WorkbookFault::kSaving:
      // A failed save is told by the file fault beside it, with the same texts as any other
      // export.
      return file_write_reason(written.file_fault);
    default:
      return "无法在临时文件夹里生成工作簿（磁盘可能已满）";
  }
}

// The count comes from ProxyPool::kFailuresInARow, so the note gives the same number of failures
// after which the pool sets a proxy aside.
std::string proxy_set_aside_note(const std::string& proxy) {
  return "代理 " + proxy + " 连续 " + std::to_string(ProxyPool::kFailuresInARow) +
         " 个页面失败，这批标题剩下的不再用它。";
}

// Each case names the one part of the proxy text that is wrong; the message quotes fault.shown and
// ends with the expected IP:port form.
std::string proxy_reason(const ProxyListFault& fault) {
  std::string what;
  switch (fault.kind) {
    case ProxyFault::kEmpty:
      what = "是空的";
      break;
    case ProxyFault::kBlank:
      what = "中间有空格或控制字符";
      break;
    case ProxyFault::kScheme:
      what = "只能用 http:// 代理";
      break;
    case ProxyFault::kEmptyUser:
      what = "“@”前面的用户名是空的";
      break;
    case ProxyFault::kUnclosedIpv6:
      what = "IPv6 地址缺少“]”";
      break;
    case ProxyFault::kBadIpv6:
      what = "IPv6 地址不对";
      break;
    case ProxyFault::kNoPort:
      what = "缺少“:端口号”";
      break;
    case ProxyFault::kBadHost:
      what = "地址不对";
      break;
    case ProxyFault::kUserWithoutHost:
      what = "“用户名:密码”后面缺少“@IP地址:端口号”";
      break;
    case ProxyFault::kBadPort:
      what = "端口号不对";
      break;
    case ProxyFault::kPortOutOfRange:
      what = "端口号应在 1 到 65535 之间";
      break;
  }
  return "代理“" + fault.shown + "”写得不对：" + what + "（应为 IP地址:端口号）";
}

}  // namespace lexomir::ui
