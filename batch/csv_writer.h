#pragma once
#include "batch/answer_writer.h"

namespace lexomir {

// One row per word, quoted as RFC 4180 says, for spreadsheets: UTF-8 with a byte-order mark, so that a
// spreadsheet shows the Chinese, or GBK with --encoding gbk. A question without words still gets a row,
// so that its status shows.
class CsvWriter final : public AnswerWriter {
 public:
  explicit CsvWriter(TerminalEncoding encoding) : encoding_(encoding) {}
  std::string head() const override;
  std::string record(const Answer& answer) const override;
  std::string key(const Answer& answer) const override;

  static constexpr char kHeader[] = "question,status,method,word,count,tier\r\n";

 private:
  std::string field(const Text& gbk) const;
  TerminalEncoding encoding_;
};

// RFC 4180: a field holding a comma, a quote or a line break goes in quotes, its quotes doubled.
std::string csv_field(const std::string& text);
// The fields of every complete record of content, and how many bytes those records take.
std::vector<std::vector<std::string>> parse_csv(const std::string& content, std::size_t& complete_bytes);

}  // namespace lexomir
