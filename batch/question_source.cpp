/*
 * Reads every file completely in the constructor, tagging each line with `file:number`, then adds
 * the TEXTs. Each `"-"` becomes an empty slot marking where standard input comes in. `next` walks
 * the slots in order and reads standard input line by line only when it reaches a slot. `total` is
 * unknown whenever standard input is a source.
 */
#include "batch/question_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/files/files.h"

namespace lexomir {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

void tidy(std::string& line, int number) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A byte-order mark is no part of the first question; a GBK file never starts with these bytes as text.
  if (number == 1 && line.rfind(kUtf8Bom, 0) == 0) line.erase(0, 3);
}

}  // namespace

QuestionSource::QuestionSource(const std::vector<std::string>& files, const std::vector<std::string>& texts,
                               std::istream& in, std::string& error)
    : in_(in) {
  for (const std::string& file : files) {
    std::ifstream stream(platform::system_path(file), std::ios::binary);
    if (!stream) {
      error = "cannot read '" + file + "': " + std::strerror(errno);
      // On a failure the constructor returns early, leaving only the questions read so far, so the
      // caller must check `error` before use.
      return;
    }
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
      tidy(line, number);
      // Blank lines are numbered too, so `"titles.txt:7"` is the seventh line as an editor counts
      // it.
      fixed_.emplace_back(RawQuestion{line, file + ":" + std::to_string(number), false});
    }
    if (stream.bad()) {
      error = "cannot read '" + file + "'";
      return;
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == "-") {
      fixed_.emplace_back(std::nullopt);
      uses_stdin_ = true;
      continue;
    }
    // TEXTs are numbered by their position among all TEXTs, `"-"` included: `{"a","-","b"}` gives
    // `"TEXT 1"` and `"TEXT 3"`.
    RawQuestion question{texts[i], "TEXT " + std::to_string(i + 1), true};
    fixed_.emplace_back(question);
    arguments_.push_back(question);
  }
  // With no files and no TEXTs, standard input is the only source.
  if (files.empty() && texts.empty()) {
    fixed_.emplace_back(std::nullopt);
    uses_stdin_ = true;
  }
}

std::optional<RawQuestion> QuestionSource::next() {
  for (;;) {
    if (reading_stdin_) {
      std::string line;
      if (std::getline(in_, line)) {
        ++stdin_line_;
        tidy(line, stdin_line_);
        return RawQuestion{line, "line " + std::to_string(stdin_line_), false};
      }
      // At the end of standard input, `next` goes on with the next fixed slot.
      reading_stdin_ = false;
    }
    if (position_ >= fixed_.size()) return std::nullopt;
    const std::optional<RawQuestion>& question = fixed_[position_++];
    if (!question) {
      // Standard input is read once, however often "-" is given.
      reading_stdin_ = stdin_line_ == 0;
      continue;
    }
    return *question;
  }
}

std::optional<std::size_t> QuestionSource::total() const {
  if (uses_stdin_) return std::nullopt;
  // Without standard input there are no empty slots, so the slot count equals the question count.
  return fixed_.size();
}

}  // namespace lexomir
