#pragma once
// Where a batch's questions come from, in order: the lines of each -i FILE, then the TEXTs, "-" (or no
// TEXT and no FILE at all) standing for the lines of standard input, read as they come so that a slow
// producer sees each answer before it sends the next question.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace lexomir {

struct RawQuestion {
  std::string text;   // as read, in the terminal's encoding, line break taken off
  std::string where;  // "TEXT 2", "line 5" (standard input), "titles.txt:7"
  bool argument = false;
};

class QuestionSource {
 public:
  // Reads the files at once; error says which could not be read.
  QuestionSource(const std::vector<std::string>& files, const std::vector<std::string>& texts,
                 std::istream& in, std::string& error);

  std::optional<RawQuestion> next();
  // How many questions there are, when standard input is not among the sources.
  std::optional<std::size_t> total() const;
  // Every question given as an argument, for checking them all before the first request.
  const std::vector<RawQuestion>& arguments() const { return arguments_; }

 private:
  std::vector<std::optional<RawQuestion>> fixed_;  // files and TEXTs; nothing where standard input comes in
  std::size_t position_ = 0;
  std::vector<RawQuestion> arguments_;
  std::istream& in_;
  bool reading_stdin_ = false;
  bool uses_stdin_ = false;
  int stdin_line_ = 0;
};

}  // namespace lexomir
