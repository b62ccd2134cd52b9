#include "app/run_hint.h"

#include <algorithm>

#include "app/gbk_string.h"

namespace lexomir::ui {
namespace {

using platform::TransferFailure;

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
    case TransferFailure::kProxyRefused:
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

QString pages_count(const RunReport& report) { return QString::number(report.pages.size()); }

}  // namespace

QString run_hint(const RunReport& report) {
  const auto& search = report.search;
  const bool search_page_came = search.failure == TransferFailure::kNone || search.responded();
  switch (report.verdict) {
    case Verdict::kOk:
      return {};
    case Verdict::kNoResults:
      return QStringLiteral("没有分词结果");
    case Verdict::kBlocked:
      return QStringLiteral("百度返回了安全验证页面，请稍后再试或换一个代理");
    case Verdict::kNotSent:
      return QStringLiteral("问题太长，没有发出");
    case Verdict::kProxyFailed:
      return QStringLiteral("代理不可用：%1 个问题页都没有取到").arg(pages_count(report));
    case Verdict::kHttpError:
      if (!search.success_status()) {
        return QStringLiteral("搜索页返回了错误（HTTP %1）").arg(search.status);
      }
      return QStringLiteral("%1 个问题页都返回了错误").arg(pages_count(report));
    case Verdict::kPartial: {
      const auto failed = std::count_if(report.pages.begin(), report.pages.end(), [](const PageReport& page) {
        return page.status != PageStatus::kOk && page.status != PageStatus::kNoKeywords;
      });
      return QStringLiteral("%1 个问题页中有 %2 个没有取到，结果不全").arg(pages_count(report)).arg(failed);
    }
    case Verdict::kUnreachable:
      if (search_page_came && !report.pages.empty()) {
        return QStringLiteral("%1 个问题页都没有取到").arg(pages_count(report));
      }
      return QStringLiteral("没有取到搜索页：%1（%2）").arg(cause(search.failure), from_gbk(report.host));
  }
  return {};
}

}  // namespace lexomir::ui
