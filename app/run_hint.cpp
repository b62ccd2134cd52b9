/*
 * Turns a run report into one short sentence by switching on its verdict, with an empty string for
 * a run that ended ok. Failed transfers become a cause phrase through cause(), and question pages
 * are counted and described through pages_count() and page_cause(). For a proxy verdict, a problem
 * found in the proxy text is named before the count of pages that never came.
 */
#include "app/run_hint.h"

#include <algorithm>

#include "app/gbk_string.h"

namespace lexomir::ui {
namespace {

using platform::TransferFailure;

// Each named failure has its own phrase; any other value, kNone included, falls to the generic
// network-error phrase.
QString cause(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kHostNotResolved:
      return QStringLiteral("找不到主机");
    case TransferFailure::kConnectionRefused:
      return QStringLiteral("连接被拒绝");
    case TransferFailure::kConnectTimedOut:
      return QStringLiteral("连接超时");
    case TransferFailure::kIdleTimedOut:
      return QStringLiteral("长时间没有收到数据");
    case TransferFailure::kDeadline:
      return QStringLiteral("超时");
    case TransferFailure::kTooLarge:
      return QStringLiteral("页面太大");
    case TransferFailure::kProxyNotResolved:
      return QStringLiteral("找不到代理主机");
    case TransferFailure::kProxyRefused:
      return QStringLiteral("代理拒绝连接");
    case TransferFailure::kProxyFailed:
      return QStringLiteral("代理不可用");
    case TransferFailure::kBrokenOff:
      return QStringLiteral("连接中断");
    case TransferFailure::kTooManyRedirects:
      return QStringLiteral("重定向次数过多");
    default:
      return QStringLiteral("网络错误");
  }
}

// Lets an unreachable search page be blamed on the system's proxy rather than on the host.
bool is_proxy_failure(TransferFailure failure) {
  return failure == TransferFailure::kProxyNotResolved || failure == TransferFailure::kProxyRefused ||
         failure == TransferFailure::kProxyFailed;
}

// Why a question page gave nothing: its transfer's failure, or the error status it came with.
QString page_cause(const PageReport& page) {
  // A status is named only when the transfer itself did not fail; a failed transfer is described
  // by its failure, and kNone with status 0 gives the generic phrase.
  if (page.failure == TransferFailure::kNone && page.http_status != 0)
    return QStringLiteral("HTTP %1").arg(page.http_status);
  return cause(page.failure);
}

QString pages_count(const RunReport& report) { return QString::number(report.pages.size()); }

}  // namespace

QString run_hint(const RunReport& report) {
  const auto& search = report.search;
  // The search page counts as come when its transfer raised no failure, or when it failed but a
  // response had still arrived.
  const bool search_page_came = search.failure == TransferFailure::kNone || search.responded();
  switch (report.verdict) {
    case Verdict::kOk:
      return {};
    case Verdict::kNoResults:
      return QStringLiteral("没有分词结果");
    case Verdict::kBlocked:
      // The search page never goes through the proxy box's proxy, in either method.
      return QStringLiteral("百度返回了安全验证页面，请稍后再试");
    case Verdict::kNotSent:
      return QStringLiteral("问题太长，没有发出");
    case Verdict::kProxyFailed:
      // A fault in how the proxy was written explains the failure better than a page count, so it
      // goes first; kNone falls through to the count.
      switch (report.proxy_problem) {
        case ProxyTextProblem::kFullWidthColon:
          return QStringLiteral("代理不可用：地址和端口之间的冒号是全角的“：”，请改为半角的“:”");
        case ProxyTextProblem::kPortOutOfRange:
          return QStringLiteral("代理不可用：端口号超出范围（1-65535）");
        case ProxyTextProblem::kNone:
          break;
      }
      return QStringLiteral("代理不可用：%1 个问题页都没有取到").arg(pages_count(report));
    case Verdict::kHttpError:
      // A bad status on the search page is named first; only when the search page itself succeeded
      // are the question pages blamed.
      if (!search.success_status()) {
        return QStringLiteral("搜索页返回了错误（HTTP %1）").arg(search.status);
      }
      return QStringLiteral("%1 个问题页都返回了错误").arg(pages_count(report));
    case Verdict::kCutOff:
      return QStringLiteral("搜索页没有收完就被截断了（%1），结果只来自已收到的部分")
          .arg(cause(search.failure));
    case Verdict::kPartial: {
      // A page that came but held no keywords is not failed: with 5 pages, 2 ok, 1 without
      // keywords and 2 otherwise, the sentence reads 5 pages, 2 not fetched.
      const auto failed = std::count_if(report.pages.begin(), report.pages.end(), [](const PageReport& page) {
        return page.status != PageStatus::kOk && page.status != PageStatus::kNoKeywords;
      });
      return QStringLiteral("%1 个问题页中有 %2 个没有取到，结果不全").arg(pages_count(report)).arg(failed);
    }
    case Verdict::kUnreachable:
      // The first page's cause stands for all of them; without any question pages, the search page
      // is what failed.
      if (search_page_came && !report.pages.empty()) {
        return QStringLiteral("%1 个问题页都没有取到（%2）")
            .arg(pages_count(report), page_cause(report.pages.front()));
      }
      if (is_proxy_failure(search.failure)) {
        // The search page goes through the system's proxy (http_proxy and kin) when one is set.
        return QStringLiteral("没有取到搜索页：系统设置的代理不可用（%1）").arg(cause(search.failure));
      }
      return QStringLiteral("没有取到搜索页：%1（%2）").arg(cause(search.failure), from_gbk(report.host));
  }
  // Reached only for a verdict outside the cases above, which then shows nothing, as ok does.
  return {};
}

}  // namespace lexomir::ui
