/*
 * Builds the search address and caps a question's byte length so that address fits the fetch
 * limit.
 */
#include "segmentation/search_service.h"

#include <cstring>

namespace lexomir {

Text search_url(const SearchService& service, const Text& encoded_question) {
  return "http://" + service.host + kSearchPathAndQuery + encoded_question;
}

// The minus one keeps the path strictly below the limit; the division rounds down.
std::size_t longest_question_bytes() { return (kPagePathLimit - 1 - std::strlen(kSearchPathAndQuery)) / 3; }

}  // namespace lexomir
