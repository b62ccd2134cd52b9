/*
 * Turns a finished RunReport into the one Chinese sentence the window shows. The verdict picks the
 * sentence. For the failing verdicts, the search page's outcome, the question pages' statuses or
 * the proxy text's problem supply the cause. cause maps a transfer failure to a short phrase that
 * several sentences embed.
 */
#include "segmentation/run_hint.h"

#include <algorithm>

#include "text/codepage.h"

namespace lexomir {
namespace {

using platform::TransferFailure;

std::string cause(TransferFailure failure) {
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
      return "找不到代理主机";
    case TransferFailure::kProxyRefused:
      return "代理拒绝连接";
    case TransferFailure::kProxyFailed:
      return "代理不可用";
    case TransferFailure::kBrokenOff:
      return "连接中断";
    case TransferFailure::kConnectionReset:
      return "连接被重置";
    case TransferFailure::kTooManyRedirects:
      return "重定向次数过多";
    // kNone and every failure not listed above get the generic network-error phrase.
    default:
      return "网络错误";
  }
}

bool is_proxy_failure(TransferFailure failure) {
  return failure == TransferFailure::kProxyNotResolved || failure == TransferFailure::kProxyRefused ||
         failure == TransferFailure::kProxyFailed;
}

// Why a question page gave nothing: its transfer's failure, or the error status it came with.
std::string page_cause(const PageReport& page) {
  // With no transfer failure but a status recorded, the status is the cause, for example "HTTP
  // 404".
  if (page.failure == TransferFailure::kNone && page.http_status != 0)
    return "HTTP " + std::to_string(page.http_status);
  return cause(page.failure);
}

std::string pages_count(const RunReport& report) { return std::to_string(report.pages.size()); }

}  // namespace

std::string run_hint(const RunReport& report) {
  const auto& search = report.search;
  // The search page counts as come when nothing failed, or when a failure struck after a response
  // arrived.
  const bool search_page_came = search.failure == TransferFailure::kNone || search.responded();
  switch (report.verdict) {
    case Verdict::kOk:
      return {};
    case Verdict::kNoResults:
      return "没有分词结果";
    case Verdict::kBlocked:
      // The search page never goes through the proxy box's proxy, in either method.
      return "百度返回了安全验证页面，请稍后再试";
    case Verdict::kNotSent:
      return "问题太长，没有发出";
    case Verdict::kProxyFailed:
      switch (report.proxy_problem) {
        case ProxyTextProblem::kFullWidthColon:
          return "代理不可用：地址和端口之间的冒号是全角的“：”，请改为半角的“:”";
        case ProxyTextProblem::kPortOutOfRange:
          return "代理不可用：端口号超出范围（1-65535）";
        case ProxyTextProblem::kNone:
          break;
      }
      // With no problem found in the proxy text, the hint falls back to the count of question
      // pages, none of which came.
      return "代理不可用：" + pages_count(report) + " 个问题页都没有取到";
    case Verdict::kHttpError:
      // A search page outside 2xx is named first; otherwise the question pages are the ones at
      // fault.
      if (!search.success_status()) return "搜索页返回了错误（HTTP " + std::to_string(search.status) + "）";
      return pages_count(report) + " 个问题页都返回了错误";
    case Verdict::kCutOff:
      return "搜索页没有收完就被截断了（" + cause(search.failure) + "），结果只来自已收到的部分";
    case Verdict::kPartial: {
      // A page counts as failed unless it is ok or no_keywords: 5 pages with 2 failed gives "5 … 2
      // …".
      const auto failed = std::count_if(report.pages.begin(), report.pages.end(), [](const PageReport& page) {
        return page.status != PageStatus::kOk && page.status != PageStatus::kNoKeywords;
      });
      return pages_count(report) + " 个问题页中有 " + std::to_string(failed) + " 个没有取到，结果不全";
    }
    case Verdict::kUnreachable:
      // Only the first question page's cause is named.
      if (search_page_came && !report.pages.empty()) {
        return pages_count(report) + " 个问题页都没有取到（" + page_cause(report.pages.front()) + "）";
      }
      if (is_proxy_failure(search.failure)) {
        // The search page goes through the system's proxy (http_proxy and kin) when one is set.
        return "没有取到搜索页：系统设置的代理不可用（" + cause(search.failure) + "）";
      }
      // The host is held in GBK, so it is converted here because the hint is UTF-8.
      return "没有取到搜索页：" + cause(search.failure) + "（" + gbk_to_utf8(report.host) + "）";
  }
  // Reached only for a verdict value outside the enum.
  return {};
}

}  // namespace lexomir
