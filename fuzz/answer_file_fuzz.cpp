// A file given to --resume, as hostile as it comes, through the readers of both formats. They never crash,
// and a file they take is one they understood whole: the head and the records they kept are the file's own
// bytes, in order, and what they keep of it reads back the same, so that the rewrite that follows a resume
// loses nothing. What they leave out is at most the last answer, cut short. The CSV cells' apostrophe escape
// is undone exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "batch/answer_reader.h"
#include "batch/answer_writer.h"
#include "batch/csv_writer.h"

namespace {

// The first byte chooses the format, the method and the encoding that the resume asks for.
lexomir::BatchOptions options_from(std::uint8_t choice) {
  lexomir::BatchOptions options;
  options.format = choice & 1 ? lexomir::OutputFormat::kCsv : lexomir::OutputFormat::kJsonLines;
  options.method = choice & 2 ? lexomir::BatchMethod::kKeywords : lexomir::BatchMethod::kHighlight;
  options.encoding = choice & 4 ? lexomir::TerminalEncoding::kGbk : lexomir::TerminalEncoding::kUtf8;
  return options;
}

bool same_answers(const lexomir::StoredFile& a, const lexomir::StoredFile& b) {
  if (a.answers.size() != b.answers.size() || a.complete_bytes != b.complete_bytes) return false;
  for (std::size_t i = 0; i < a.answers.size(); ++i) {
    if (a.answers[i].key != b.answers[i].key || a.answers[i].text != b.answers[i].text ||
        a.answers[i].status != b.answers[i].status || a.answers[i].index != b.answers[i].index)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const lexomir::BatchOptions options = options_from(data[0]);
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  // The CSV escape gives every text back, whatever it begins with.
  const std::string text(content.substr(0, 64));
  if (lexomir::CsvWriter::unescape_cell(lexomir::CsvWriter::escape_cell(text)) != text) std::abort();
  std::string problem;
  const auto file = lexomir::read_answer_file(content, options, problem);
  if (!file) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (!problem.empty() || file->complete_bytes > content.size()) std::abort();

  // The kept part is the head and the records, byte for byte.
  std::string kept = file->complete_bytes > 0
                         ? lexomir::make_answer_writer(options.format, options.encoding)->head()
                         : std::string();
  for (const lexomir::StoredAnswer& answer : file->answers) {
    if (answer.key.empty() || answer.text.empty() || answer.text.back() != '\n' || answer.index == 0)
      std::abort();
    kept += answer.text;
  }
  if (kept != content.substr(0, file->complete_bytes)) std::abort();

  // A JSON Lines record holds no line break but its last byte, so the part left out is one line cut short.
  const std::string_view left_out = content.substr(file->complete_bytes);
  if (options.format == lexomir::OutputFormat::kJsonLines && left_out.find('\n') != std::string_view::npos)
    std::abort();

  // What is kept reads back whole, as the same records.
  const auto again = lexomir::read_answer_file(kept, options, problem);
  if (!again || again->complete_bytes != kept.size() || !same_answers(*file, *again)) std::abort();
  return 0;
}
