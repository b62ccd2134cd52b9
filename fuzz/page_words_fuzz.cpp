// A page as a server sends it, through to the words of the highlight method: the page bytes are decoded to
// text, the "<em>" fragments extracted, and each appended if new to the console window that lexomir-cli
// uses. A plain window, which reads and searches its whole text for every word, must end with the same
// result and the same words appended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "batch/console_window.h"
#include "segmentation/append_if_new.h"
#include "text/batch_extract.h"
#include "text/primitives.h"

namespace {

class PlainWindow final : public lexomir::WindowOperations {
 public:
  lexomir::Text read_question_text() override { return {}; }
  lexomir::Text read_proxy_text() override { return {}; }
  void set_button_enabled(bool) override {}
  void set_button_caption(const lexomir::Text&) override {}
  void set_result_text(const lexomir::Text& text) override { result = text; }
  lexomir::Text read_result_text() override { return result; }
  void append_result_text(const lexomir::Text& text) override { result += text; }
  void put_clipboard_text(const lexomir::Text&) override {}

  lexomir::Text result;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page_bytes(reinterpret_cast<const char*>(data), size);
  const lexomir::Text page = lexomir::bytes_to_text(page_bytes);
  if (page.size() > size || page.find('\0') != lexomir::Text::npos) std::abort();

  lexomir::TextArray words;
  const int count = lexomir::batch_extract(page, "<em>", "</em>", words);
  if (count != static_cast<int>(words.size())) std::abort();

  // One console window for every input, as lexomir-cli keeps one for a whole batch and each run begins by
  // setting its result; now and then the box already holds something, as the user may leave it.
  static lexomir::ConsoleWindow console;
  PlainWindow plain;
  const lexomir::Text initial = size % 3 == 0 && !words.empty() ? words.back() : lexomir::Text();
  console.set_result_text(initial);
  plain.set_result_text(initial);
  lexomir::TextArray appended;
  for (const lexomir::Text& word : words) {
    const bool by_console = lexomir::append_if_new(console, word);
    const bool by_plain = lexomir::append_if_new(plain, word);
    if (by_console != by_plain) std::abort();
    if (by_plain) appended.push_back(word);
  }
  if (console.result() != plain.result || console.read_result_text() != plain.result) std::abort();
  if (console.words() != appended) std::abort();
  return 0;
}
