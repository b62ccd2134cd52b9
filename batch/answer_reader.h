#pragma once
// A file of answers read back for --resume, by the reader of its format. A file is taken only when every
// byte of it is understood: the format's head, whole records of the method and encoding asked for, and at
// most one record cut short at the end (what a crash or a full disk leaves of the last append). Anything
// else is refused with a sentence that says what the file holds, so that it is never rewritten.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_options.h"

namespace lexomir {

struct StoredAnswer {
  std::size_t index = 0;  // the question's place in the input of the run that wrote it
  std::string identity;   // as AnswerWriter::identity gives it
  std::string key;        // identity and which of its occurrences in the input: see answer_key
  std::string status;
  std::string text;  // its bytes, line break included
};

struct StoredFile {
  std::vector<StoredAnswer> answers;  // in file order
  // The head and the whole records; the bytes after them are an answer cut short.
  std::size_t complete_bytes = 0;
};

// Nothing, with problem saying what the file holds and which option reads it, when content cannot be read
// whole as a file of answers in options' format, method and encoding.
std::optional<StoredFile> read_answer_file(std::string_view content, const BatchOptions& options,
                                           std::string& problem);

// What matches a record to its input line: the question, and which of the lines holding that question it
// is (1 for the first). A repeated question keeps one record per line, and lines put in or taken out
// between runs do not move the others' answers.
std::string answer_key(std::string_view identity, std::size_t occurrence);

// The statuses of answers that a resumed batch does not ask again; with retry_blocked (--retry-blocked) a
// blocked answer is asked again.
bool is_final_status(const std::string& status, bool retry_blocked);

}  // namespace lexomir
