// What a server controls in one exchange: the raw response headers and the body. The exchange worker walks
// the headers for Set-Cookie lines; every cookie it hands on then goes, as the worker's name and data, into
// the real cookie store of the internet layer, whose parser turns it into a stored cookie (or refuses it).
// Input: the raw headers up to the first zero byte, then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "platform/inet/cookie_store.h"
#include "platform/inet/internet.h"
#include "tests/web/recording_internet.h"
#include "web/exchange_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lexomir::fuzzing::Input input{data, size};
  lexomir::testing::RecordingInternet server;
  server.raw_headers = input.text();
  server.body.assign(reinterpret_cast<const char*>(input.p), input.n);

  lexomir::RequestRecord record;
  record[lexomir::kUrlField] = lexomir::Bytes(std::string("http://127.0.0.1:8080/search?word=x"));
  record[lexomir::kMethodField] = lexomir::Bytes(std::string("GET"));
  record[lexomir::kRedirectField] = lexomir::Bytes(std::string(lexomir::kTrueText));
  lexomir::ExchangeFile file;
  lexomir::write_record(file, record);
  lexomir::run_exchange(file, server);

  file.rewind();
  if (!lexomir::read_record(file, record)) std::abort();
  if (record[lexomir::kBodyField].data() != server.body) std::abort();
  const std::string& returned = record[lexomir::kReturnedCookiesField].data();
  if (returned.empty() != server.cookies_set.empty()) std::abort();
  if (!returned.empty() && returned.back() != ';') std::abort();

  static const std::shared_ptr<lexomir::platform::Internet> store = lexomir::platform::make_internet();
  for (const auto& [url, name, value] : server.cookies_set) {
    if (url.rfind("http://", 0) != 0) std::abort();
    store->set_cookie(url, name, value);
  }
  // One input's cookies must not pile up under the next one's.
  if (!server.cookies_set.empty()) lexomir::platform::clear_cookies();
  return 0;
}
