#include "segmentation/run_hint.h"

#include "platform/codepage/codepage.h"

namespace lexomir {
namespace {

using platform::TransferFailure;

const char* cause(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kHostNotResolved:
      return "找不到主机";
    case TransferFailure::kConnectionRefused:
      return "连接被拒绝";
    case TransferFailure::kConnectTimedOut:
      return "连接超时";
    case TransferFailure::kIdleTimedOut:
      return "长时间没有收到数据";
    case TransferFailure::kDeadline:
      return "超时";
    case TransferFailure::kTooLarge:
      return "页面太大";
    case TransferFailure::kProxyNotResolved:
    case TransferFailure::kProxyRefused:
    case TransferFailure::kProxyFailed:
      return "代理不可用";
    case TransferFailure::kBrokenOff:
      return "连接中断";
    case TransferFailure::kTooManyRedirects:
      return "重定向次数过多";
    default:
      return "网络错误";
  }
}

std::string utf8_of_gbk(const Text& gbk) {
  platform::WideChars wide;
  platform::CodePageConverter(platform::kGbk).to_wide(gbk, wide);
  std::string utf8;
  platform::CodePageConverter(platform::kUtf8).from_wide(platform::view_of(wide), utf8);
  return utf8;
}

std::string pages_count(const RunReport& report) { return std::to_string(report.pages.size()); }

}  // namespace

std::string run_hint(const RunReport& report) {
  const auto& search = report.search;
  const bool search_page_came = search.failure == TransferFailure::kNone || search.responded();
  switch (report.verdict) {
    case Verdict::kOk:
      return {};
    case Verdict::kNoResults:
      return "没有分词结果";
    case Verdict::kBlocked:
      return "百度返回了安全验证页面，请稍后再试或换一个代理";
    case Verdict::kNotSent:
      return "问题太长，没有发出";
    case Verdict::kProxyFailed:
      return "代理不可用：" + pages_count(report) + " 个问题页都没有取到";
    case Verdict::kHttpError:
      if (!search.success_status()) return "搜索页返回了错误（HTTP " + std::to_string(search.status) + "）";
      return pages_count(report) + " 个问题页都返回了错误";
    case Verdict::kUnreachable:
      if (search_page_came && !report.pages.empty()) return pages_count(report) + " 个问题页都没有取到";
      return std::string("没有取到搜索页：") + cause(search.failure) + "（" + utf8_of_gbk(report.host) + "）";
  }
  return {};
}

}  // namespace lexomir
