#pragma once
#include <cstddef>
#include <optional>

#include "segmentation/page_fetch.h"
#include "text/text.h"

namespace lexomir {

// The question service that both methods ask. Tests and lexomir-cli --host point it elsewhere.
inline constexpr char kDefaultSearchHost[] = "zhidao.baidu.com";
inline constexpr char kSearchPathAndQuery[] = "/search?lm=0&rn=1000&pn=0&fr=search&ie=gbk&word=";

struct SearchService {
  Text host = kDefaultSearchHost;  // HOST or HOST:PORT
  // Bounds on every page a run reads, the question pages' byte cap included.
  PageFetchLimits page_limits;
  // For the question pages; the timed request's own defaults when not given.
  std::optional<int> question_timeout_seconds;
  std::optional<int> connect_timeout_seconds;
};

// "http://" + host + the fixed search path and query + the encoded question.
Text search_url(const SearchService& service, const Text& encoded_question);

// The longest question, in GBK bytes, whose search path stays under the page fetch's limit: every byte
// is sent as three characters.
std::size_t longest_question_bytes();

}  // namespace lexomir
