// The request and response values of the loopback server.
#include <algorithm>
#include <cstdio>

#include "tests/support/loopback_server.h"

namespace lexomir::testing {
namespace {

// Folds only ASCII A to Z. The four-iterator std::equal also requires equal lengths, so "Host"
// never equals "Hostname".
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Matches the text before a line's first colon; a line without a colon never matches, and blanks
// before the colon are kept, so "Name :" does not match "Name".
bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    const auto colon = line.find(':');
    return colon != std::string::npos && equals_ignoring_case(std::string_view(line).substr(0, colon), name);
  });
}

}  // namespace

std::string RecordedRequest::path() const {
  const auto scheme_end = target.find("://");
  // Empty targets, origin-form targets such as "/p?q" and targets without "://" are returned as
  // they stand.
  if (target.empty() || target[0] == '/' || scheme_end == std::string::npos) return target;
  const auto path_start = target.find('/', scheme_end + 3);
  return path_start == std::string::npos ? std::string("/") : target.substr(path_start);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The first line of that name, in header order, wins over later repeats.
    if (equals_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_values(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) values.push_back(value);
  }
  return values;
}

ScriptedResponse ScriptedResponse::ok(std::string body, std::string content_type) {
  ScriptedResponse response;
  response.headers.push_back("Content-Type: " + content_type);
  response.body = std::move(body);
  return response;
}

ScriptedResponse ScriptedResponse::redirect(std::string location, std::string status_line) {
  ScriptedResponse response;
  response.status_line = std::move(status_line);
  response.headers.push_back("Location: " + location);
  return response;
}

ScriptedResponse ScriptedResponse::hang() {
  ScriptedResponse response;
  response.never_answer = true;
  return response;
}

ScriptedResponse ScriptedResponse::cut_mid_body(std::string body, std::size_t sent) {
  ScriptedResponse response;
  response.body = std::move(body);
  // Clamped to the body size: sent 500 on a 100-byte body sends the whole body.
  response.cut_body_after = std::min(sent, response.body.size());
  return response;
}

ScriptedResponse ScriptedResponse::chunked_without_last_chunk(const std::string& body) {
  ScriptedResponse response;
  response.headers.push_back("Transfer-Encoding: chunked");
  // The chunk sizes frame the body, so head() must not add a Content-Length for the encoded
  // length.
  response.content_length = false;
  // Two chunks, so that the client has decoded whole chunks before the stream ends.
  const std::size_t half = body.size() / 2;
  for (const std::string& piece : {body.substr(0, half), body.substr(half)}) {
    // With a body of 0 or 1 byte the first half is empty; skipping it keeps a zero-size chunk,
    // which would mark the end, out of the stream.
    if (piece.empty()) continue;
    char size[20];
    // Lower-case hex size line: a 26-byte piece gives "1a\r\n".
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    response.body += size + piece + "\r\n";
  }
  return response;
}

ScriptedResponse ScriptedResponse::reset_mid_body(std::string body, std::size_t sent) {
  // Built on cut_mid_body, so the head still announces the whole body.
  ScriptedResponse response = cut_mid_body(std::move(body), sent);
  response.reset_at_end = true;
  return response;
}

std::string ScriptedResponse::head() const {
  if (raw_head) return *raw_head;
  std::string head = status_line + "\r\n";
  for (const auto& line : headers) head += line + "\r\n";
  // Only added when no header line names Content-Length in any letter case, and it counts body
  // bytes, not what cut_body_after lets through.
  if (content_length && !has_header(headers, "Content-Length")) {
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  if (!has_header(headers, "Connection"))
    head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  head += "\r\n";
  return head;
}

ScriptedResponse& ScriptedResponse::pad_head_to(std::size_t size) {
  // The padding line is added with an empty value first, so head() measures everything, this line
  // included; with 2000 bytes and size 2048 the value gets 48 'a's, and when size is not larger it
  // stays empty.
  headers.push_back("X-Padding: ");
  const std::size_t bare = head().size();
  if (size > bare) headers.back().append(size - bare, 'a');
  return *this;
}

}  // namespace lexomir::testing
