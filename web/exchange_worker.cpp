/*
 * Runs one HTTP exchange from a request record: the record is read from the start of the exchange
 * file, then a session, a connection and a request are opened through the internet layer in that
 * order. The request goes out as GET or POST with default headers completed, and the body, raw
 * response headers and returned cookies go into the record, which is written back over the start
 * of the file. Failing to open any of the three handles writes the record back with those three
 * fields cleared.
 */
#include "web/exchange_worker.h"

#include <vector>

#include "platform/inet/scoped_handle.h"
#include "text/delimited.h"
#include "text/primitives.h"
#include "web/url.h"

namespace lexomir {

const char* const kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET "
    "CLR 3.5.21022)";
const char* const kDefaultAcceptLine =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const char* const kDefaultLanguageLine = "Accept-Language: zh-cn\r\n";
const char* const kFormContentTypeLine = "Content-Type: application/x-www-form-urlencoded\r\n";

namespace {

constexpr std::uint32_t kReadChunk = 2048;
constexpr int kRawHeaderBuffer = 2048;
constexpr int kHttpsPort = 443;
const Text kSetCookie = "Set-Cookie: ";

// Case-insensitive and anywhere in the text, so a name met inside another header or a value counts
// as present.
bool contains(const Text& text, const Text& sought) {
  return search(text, sought, 1, /*ignore_case=*/true) != -1;
}

// Any header holding "Accept", Accept-Language included, keeps the default Accept line out.
void complete_headers(Text& headers, const Text& url) {
  if (!contains(headers, "Accept")) headers += kDefaultAcceptLine;
  // "RefererNo" is checked before "Referer" because the marker itself holds "Referer" and would
  // otherwise count as a Referer already given; the marker is taken out and no Referer is added.
  if (contains(headers, "RefererNo")) {
    headers = replace_occurrences(headers, "RefererNo", "", 1, 1, /*exact_case=*/true);
  } else if (!contains(headers, "Referer")) {
    headers += "Referer: " + url + "\r\n";
  }
  if (!contains(headers, "Accept-Language")) headers += kDefaultLanguageLine;
}

// Each Set-Cookie line gives its name=value to the returned cookies and goes into the cookie store whole.
Text walk_cookies(const Text& raw_headers, const Text& host, platform::Internet& internet) {
  Text collected;
  if (!contains(raw_headers, kSetCookie)) return collected;
  // Raw headers end their lines in CRLF; splitting on LF and dropping a trailing CR leaves each
  // line bare.
  for (Text line : split(raw_headers, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!contains(line, kSetCookie)) continue;
    // rest is the line less as many leading bytes as "Set-Cookie: " has: for "Set-Cookie: a=1;
    // path=/" it is "a=1; path=/", which adds "a=1;" to the collected cookies.
    const Text rest = right_part(line, text_length(line) - text_length(kSetCookie));
    collected += text_before(rest, ";") + ";";
    const int eq = search(rest, "=");
    // Without an "=" the name is empty and the whole rest becomes the data.
    const Text name = eq == -1 ? Text() : left_part(rest, eq - 1);
    const Text data = eq == -1 ? rest : right_part(rest, text_length(rest) - eq);
    internet.set_cookie("http://" + host, name, data);
  }
  return collected;
}

}  // namespace

void run_exchange(ExchangeFile& file, platform::Internet& internet, platform::TransferOutcome* outcome) {
  platform::TransferOutcome unused;
  // With no outcome given, results go to a local that is dropped; said is cleared first, so any
  // early return leaves an empty outcome.
  platform::TransferOutcome& said = outcome ? *outcome : unused;
  said = {};
  RequestRecord record;
  file.rewind();
  if (!read_record(file, record)) return;

  const Text url = bytes_to_text(record[kUrlField]);
  const Text method = bytes_to_text(record[kMethodField]);
  const Text proxy = bytes_to_text(record[kProxyField]);
  Text headers = bytes_to_text(record[kExtraHeadersField]);
  const Bytes data = record[kSubmittedDataField];
  const Text cookies = bytes_to_text(record[kCookiesField]);
  const bool allow_redirects = bytes_to_text(record[kRedirectField]) == kTrueText;

  const bool https = search(lower_case(url), "https://") != -1;
  const Text host = url_host(url);
  const Text path = url_path(url);
  // The agent is the trimmed text between "User-Agent:" and the next CRLF, else the default; the
  // line itself stays in the headers sent.
  const Text agent = contains(headers, "User-Agent:")
                         ? trim_blanks(middle_text(headers, "User-Agent:", "\r\n"))
                         : kDefaultUserAgent;

  // A request that cannot even be opened returns no body and, rather than echo the method and the cookies
  // sent, no returned cookies and no returned headers either.
  auto write_back_failure = [&] {
    said.failure = platform::TransferFailure::kNotSent;
    said.detail = "the request could not be opened";
    record[kBodyField].clear();
    record[kReturnedCookiesField].clear();
    record[kReturnedHeadersField].clear();
    file.rewind();
    write_record(file, record);
  };

  // An empty proxy field opens directly; otherwise the proxy is passed as "http=" followed by it.
  platform::ScopedInternetHandle session(
      internet, record[kProxyField].empty()
                    ? internet.open(agent, platform::kOpenDirect, "", "", 0)
                    : internet.open(agent, platform::kOpenProxy, "http=" + proxy, "", 0));
  if (!session) return write_back_failure();
  const int port = https ? kHttpsPort : url_port(url);
  platform::ScopedInternetHandle connection(
      internet, internet.connect(session.get(), host, port, "", "", platform::kServiceHttp, 0, 0));
  if (!connection) {
    session.close();
    return write_back_failure();
  }

  std::uint32_t flags = platform::kFlagReload | platform::kFlagNeedFile;
  // Cookies given in the record switch on kFlagNoCookies; they then reach the server through the
  // Cookie line built below.
  if (!trim_blanks(cookies).empty()) flags |= platform::kFlagNoCookies;
  if (!allow_redirects) flags |= platform::kFlagNoAutoRedirect;
  if (https) {
    flags = platform::kFlagSecure;
  } else {
    flags |= platform::kFlagIgnoreRedirectToHttps;
  }
  platform::ScopedInternetHandle request(
      internet, internet.open_request(connection.get(), method, path, "HTTP/1.1", "", flags, 0));
  if (!request) {
    connection.close();
    session.close();
    return write_back_failure();
  }

  complete_headers(headers, url);
  // The cookie line ends in an empty line, closing the header block; with no cookies nothing is
  // appended.
  const Text cookie_line = cookies.empty() ? Text() : "Cookie: " + cookies + "\r\n\r\n";
  // A method other than GET or POST sends nothing and leaves said cleared, yet the reads below
  // still run and the record is still written back.
  if (method == "GET") {
    headers += cookie_line;
    internet.send_request(request.get(), headers, {});
    said = internet.outcome(request.get());
  } else if (method == "POST") {
    // Content-Type and Content-Length are added only for a POST with data, each only when missing;
    // the length counts the data's bytes.
    if (!data.empty()) {
      if (!contains(headers, "Content-Type")) headers += kFormContentTypeLine;
      if (!contains(headers, "Content-Length")) {
        headers += "Content-Length: " + std::to_string(data.size()) + "\r\n";
      }
    }
    headers += cookie_line;
    internet.send_request(request.get(), headers, data.view());
    said = internet.outcome(request.get());
  }

  Bytes& body = record[kBodyField];
  body.clear();
  std::vector<char> chunk(kReadChunk);
  // read is zeroed on every pass, so a read that fails without setting it also ends the loop.
  for (;;) {
    std::uint32_t read = 0;
    internet.read_file(request.get(), chunk.data(), kReadChunk, read);
    if (read == 0) break;
    body.append(chunk.data(), read);
  }

  Text raw_buffer = blank_text(kRawHeaderBuffer);
  std::uint32_t length = kRawHeaderBuffer;
  internet.query_info(request.get(), platform::kQueryRawHeadersCrlf, raw_buffer.data(), length);
  const Text raw_headers = bytes_to_text(raw_buffer);
  record[kReturnedHeadersField] = text_to_bytes(raw_headers);
  platform::note_announced_body(said, raw_headers);

  // The handles close innermost first, before the cookies go into the store and the record is
  // written once.
  request.close();
  connection.close();
  session.close();

  record[kReturnedCookiesField] = text_to_bytes(walk_cookies(raw_headers, host, internet));
  file.rewind();
  write_record(file, record);
}

}  // namespace lexomir
