#pragma once
#include <functional>

#include "text/text.h"

namespace lexomir {

struct ExtractOptions {
  int max_length = 0;  // 0: no limit; otherwise items longer than this many bytes are dropped
  Text prefix;
  Text suffix;
  bool put_left_back = false;
  bool put_right_back = false;
};

// Empties output, then fills it with every text between left and the next right (letters ignoring case,
// never across a line break), in subject order. Returns the number of items.
int batch_extract(const Text& subject, const Text& left, const Text& right, TextArray& output,
                  const ExtractOptions& options = {});

// The items batch_extract gives with no options, each handed to `each` as the scan finds it rather than kept
// in a list: a page of many thousand fragments is then not held a second time as a list of copies. Where the
// delimiters need the pattern, whose failure midway empties the list, the items are handed over only once
// the whole list is there, so that both ways see the same items. Returns the number of items.
int batch_extract_each(const Text& subject, const Text& left, const Text& right,
                       const std::function<void(const Text&)>& each);

// batch_extract_each over a page that comes in pieces, in order, as though they were joined (none may hold a
// zero byte). Once may_let_go() says so, after a piece, it and those before it are emptied, so that a page
// of many megabytes is not held whole beside what is made of it; until then they are left as they came.
int batch_extract_each_piece(std::vector<Text>& pieces, const Text& left, const Text& right,
                             const std::function<void(const Text&)>& each,
                             const std::function<bool()>& may_let_go);

}  // namespace lexomir
