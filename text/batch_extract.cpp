#include "text/batch_extract.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/codepage/codepage.h"
#include "platform/regexp/regexp.h"
#include "text/plain_delimiters.h"
#include "text/regex_matcher.h"

namespace lexomir {
namespace {

// Keeps the thread initialised for the scripting object while one extraction runs, on every path.
class ThreadInitialisation {
 public:
  ThreadInitialisation() { platform::co_initialize(); }
  ~ThreadInitialisation() { platform::co_uninitialize(); }
  ThreadInitialisation(const ThreadInitialisation&) = delete;
  ThreadInitialisation& operator=(const ThreadInitialisation&) = delete;
};

std::string_view up_to_nul(const Text& text) {
  std::string_view view(text);
  return view.substr(0, view.find('\0'));
}

// With delimiters that are plain text (nothing in them that the escaping leaves a meaning to, and no line
// feed) and a left one that is not empty, every match lies within one line: "." never takes a line feed.
bool matches_stay_within_lines(const Text& left, const Text& right) {
  const auto plain = [](const Text& text) {
    return text.find_first_of(std::string_view("\\.^$|\n")) == Text::npos;
  };
  return !left.empty() && plain(left) && plain(right);
}

// Pages are decoded and scanned a block of whole lines at a time, so the UTF-16 copy stays small.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The end of the block that begins at start: just after the last line feed within kBlockBytes, or after the
// first line feed beyond it when one line is longer, or the end of the page.
std::size_t block_end(std::string_view page, std::size_t start) {
  if (page.size() - start <= kBlockBytes) return page.size();
  const std::size_t last = page.rfind('\n', start + kBlockBytes - 1);
  if (last != std::string_view::npos && last >= start) return last + 1;
  const std::size_t next = page.find('\n', start + kBlockBytes);
  return next == std::string_view::npos ? page.size() : next + 1;
}

// Growing the list by doubling moved every item many times over on a page of many thousand; the part of the
// page read so far tells about how many the whole page holds, and the guess never takes more room than the
// page itself.
void reserve_for_the_rest(TextArray& output, std::size_t page_size, std::size_t read) {
  const std::size_t guess = output.size() + output.size() * (page_size - read) / read;
  output.reserve(std::min(guess, page_size / sizeof(Text)));
}

}  // namespace

// The item page[begin, end) between ASCII delimiters, decoded as the pattern over the decoded page would give
// it.
void decode_item(std::string_view page, std::size_t begin, std::size_t end, platform::CodePageConverter& ansi,
                 platform::WideChars& wide, Text& item) {
  const std::string_view bytes = page.substr(begin, end - begin);
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    item.assign(bytes);  // ASCII comes back from the round trip through UTF-16 as it was
    return;
  }
  // Decoded with the byte after it, as the whole page would be: a first byte at the end of the item meets the
  // right delimiter's first byte, which is never a second byte and decodes alone.
  wide.clear();
  ansi.to_wide(page.substr(begin, end - begin + 1), wide);
  wide.pop_back();
  item.clear();
  ansi.from_wide(platform::view_of(wide), item);
}

// Hands each item between ASCII delimiters to `found`, decoded. `first_block_read` hears once how far the
// scan got after its first block of the page.
void scan_bytes(std::string_view page, const Text& left, const Text& right, platform::CodePageConverter& ansi,
                platform::WideChars& wide, const std::function<void(const Text&)>& found,
                const std::function<void(std::size_t read)>& first_block_read) {
  Text item;
  bool told = false;
  for_each_item_between(page, left, right, [&](std::size_t begin, std::size_t end) {
    if (!told && begin >= kBlockBytes) {
      told = true;
      first_block_read(begin);
    }
    decode_item(page, begin, end, ansi, wide, item);
    found(item);
  });
}

// Works as the regex matcher's execute and group text do, but streams the page through one converter and one
// compiled pattern: the matcher would keep the whole page twice more (its copy and its UTF-16 form) and open
// a converter for every group, which a page of many thousand highlights pays for in time and memory.
int batch_extract(const Text& subject, const Text& left, const Text& right, TextArray& output,
                  const ExtractOptions& options) {
  ThreadInitialisation thread_initialisation;
  output.clear();

  platform::CodePageConverter ansi(platform::kAnsi);
  platform::WideChars wide;

  // With a maximum length only one delimiter goes back, and the left one wins.
  const bool left_back = options.put_left_back;
  const bool right_back =
      options.max_length != 0 ? !options.put_left_back && options.put_right_back : options.put_right_back;
  Text item;
  const auto keep = [&](const Text& found) {
    if (options.max_length != 0 && static_cast<long long>(found.size()) > options.max_length) return;
    if (!left_back && !right_back && options.prefix.empty() && options.suffix.empty()) {
      output.push_back(found);
      return;
    }
    Text entry;
    entry.reserve((left_back ? left.size() : 0) + options.prefix.size() + found.size() +
                  options.suffix.size() + (right_back ? right.size() : 0));
    if (left_back) entry += left;
    entry += options.prefix;
    entry += found;
    entry += options.suffix;
    if (right_back) entry += right;
    output.push_back(std::move(entry));
  };
  const auto keep_item = [&] { keep(item); };

  const std::string_view page = up_to_nul(subject);
  if (scans_as_bytes(left, right)) {
    scan_bytes(page, left, right, ansi, wide, keep,
               [&](std::size_t read) { reserve_for_the_rest(output, page.size(), read); });
    return static_cast<int>(output.size());
  }

  const Text pattern = escape_pattern(left) + "(.*?)" + escape_pattern(right);
  ansi.to_wide(up_to_nul(pattern), wide);
  platform::RegExp object;
  object.IgnoreCase = true;
  object.Multiline = true;
  object.Global = true;
  object.Pattern.assign(wide.begin(), wide.end());
  const auto take_item = [&](const std::size_t* offsets, int groups) {
    item.clear();
    if (groups >= 1 && offsets[2] != platform::kNoOffset) {
      ansi.from_wide(platform::view_of(wide).substr(offsets[2], offsets[3] - offsets[2]), item);
    }
    keep_item();
  };
  const bool by_blocks = matches_stay_within_lines(left, right);
  std::size_t start = 0;
  bool first_block = true;
  do {
    const std::size_t end = by_blocks ? block_end(page, start) : page.size();
    wide.clear();
    ansi.to_wide(page.substr(start, end - start), wide);
    if (!object.ForEachMatch(platform::view_of(wide), take_item, true)) {
      output.clear();
      return 0;
    }
    start = end;
    if (first_block && start < page.size()) reserve_for_the_rest(output, page.size(), start);
    first_block = false;
  } while (start < page.size());
  return static_cast<int>(output.size());
}

int batch_extract_each(const Text& subject, const Text& left, const Text& right,
                       const std::function<void(const Text&)>& each) {
  if (!scans_as_bytes(left, right)) {
    TextArray items;
    const int count = batch_extract(subject, left, right, items);
    for (const Text& item : items) each(item);
    return count;
  }
  ThreadInitialisation thread_initialisation;
  platform::CodePageConverter ansi(platform::kAnsi);
  platform::WideChars wide;
  int count = 0;
  scan_bytes(
      up_to_nul(subject), left, right, ansi, wide,
      [&](const Text& item) {
        ++count;
        each(item);
      },
      [](std::size_t) {});
  return count;
}

int batch_extract_each_piece(std::vector<Text>& pieces, const Text& left, const Text& right,
                             const std::function<void(const Text&)>& each,
                             const std::function<bool()>& may_let_go) {
  if (!scans_as_bytes(left, right)) {
    Text page;
    for (const Text& piece : pieces) page += piece;
    return batch_extract_each(page, left, right, each);
  }
  ThreadInitialisation thread_initialisation;
  platform::CodePageConverter ansi(platform::kAnsi);
  platform::WideChars wide;
  int count = 0;
  Text item;
  // What the scan must see again with the next piece: from an opening that nothing has closed yet on. Mostly
  // a few bytes; a line without end over many pieces at worst.
  Text carry;
  std::size_t kept_from = 0;  // the pieces before it are let go
  const auto scan_part = [&](std::string_view part, bool last) {
    const auto take = [&](std::size_t begin, std::size_t end) {
      decode_item(part, begin, end, ansi, wide, item);
      ++count;
      each(item);
    };
    if (last) {
      for_each_item_between(part, left, right, take);
      return part.size();
    }
    return for_each_item_so_far(part, left, right, take);
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    std::string_view piece = pieces[i];
    if (!carry.empty()) {
      const std::size_t line_feed = piece.find('\n');
      if (line_feed == std::string_view::npos) {
        carry += piece;
        carry.erase(0, scan_part(carry, last));
        piece = {};
      } else {
        // The carried line ends within this piece: it is read to its end, and since no item runs past a line
        // feed, the rest of the piece is read in place as though the page began there.
        carry += piece.substr(0, line_feed + 1);
        scan_part(carry, true);
        carry.clear();
        piece.remove_prefix(line_feed + 1);
      }
    }
    if (!piece.empty()) carry.assign(piece.substr(scan_part(piece, last)));
    if (may_let_go()) {
      for (; kept_from <= i; ++kept_from) Text().swap(pieces[kept_from]);
    }
  }
  return count;
}

}  // namespace lexomir
