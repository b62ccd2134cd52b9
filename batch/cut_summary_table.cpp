/*
 * Builds the two summary tables from a CutSummary: one row per keyword tally and one per word
 * tally, with each row's values in the same order as the table's columns. Count cells carry both
 * their digits and their number, so an output can write either one, while text cells carry no
 * number. Titles and keywords are turned from GBK into UTF-8 as each cell is built. Every list of
 * titles goes through TitleList, which stops listing after kTitlesListed lines.
 */
#include "batch/cut_summary_table.h"

#include "text/codepage.h"

namespace lexomir {

namespace {

// The digits and the number together: a writer that keeps numbers uses the count, and one that
// writes only text still has "42" for 42.
SummaryValue count(long n) { return {std::to_string(n), n}; }
SummaryValue text(std::string utf8) { return {std::move(utf8), std::nullopt}; }

// Titles one a line, as a spreadsheet cell wraps them; a long list ends by saying how many it left out.
class TitleList {
 public:
  void add(const std::string& line) {
    // Once kTitlesListed lines are in, further titles are only counted. With 103 titles the cell
    // holds 100 lines, and text() adds one more line saying 3 are left out.
    if (listed_ == kTitlesListed) {
      ++left_out_;
      return;
    }
    if (!text_.empty()) text_ += '\n';
    text_ += line;
    ++listed_;
  }
  std::string text() const {
    if (left_out_ == 0) return text_;
    return text_ + "\n…另有 " + std::to_string(left_out_) + " 个标题";
  }

 private:
  std::string text_;
  std::size_t listed_ = 0;
  std::size_t left_out_ = 0;
};

}  // namespace

SummaryTable keyword_table(const CutSummary& summary) {
  // Bars are named by column 0, the keyword. Their values are columns 2, 3 and 4: the whole, cut
  // and not-highlighted counts.
  SummaryTable table{"目标关键词",
                     {{"keyword", "关键词"},
                      {"titles", "含该词的标题"},
                      {"whole", "整词"},
                      {"cut", "被切开"},
                      {"not_highlighted", "未命中"},
                      {"no_cut", "无切分"},
                      {"note", "说明"},
                      {"in_titles", "标题"}},
                     {},
                     0,
                     {2, 3, 4}};
  for (const KeywordTally& tally : summary.keywords()) {
    TitleList titles;
    for (const KeywordTitle& title : tally.in_titles)
      titles.add(gbk_to_utf8(summary.title(title.index)) + "：" +
                 gbk_to_utf8(keyword_check_caption(title.check)));
    table.rows.push_back({text(gbk_to_utf8(tally.keyword)), count(tally.titles), count(tally.whole),
                          count(tally.cut_apart), count(tally.not_highlighted), count(tally.no_cut),
                          text(tally.weak ? kWeakKeywordNote : ""), text(titles.text())});
  }
  return table;
}

SummaryTable word_table(const CutSummary& summary, std::size_t most) {
  // Bars are named by column 0, the word, and sized by column 1, its title count.
  SummaryTable table{"词频",
                     {{"word", "词"},
                      {"titles", "标题数"},
                      {"total", "次数"},
                      {"whole", "整句"},
                      {"part", "部分"},
                      {"expansion", "扩展"},
                      {"keyword_words", "问题关键词"},
                      {"in_titles", "标题"}},
                     {},
                     0,
                     {1}};
  for (const WordTally& tally : summary.top_words(most)) {
    TitleList titles;
    for (const std::size_t index : tally.title_indexes) titles.add(gbk_to_utf8(summary.title(index)));
    table.rows.push_back({text(gbk_to_utf8(tally.word)), count(tally.titles), count(tally.total),
                          count(tally.whole), count(tally.part), count(tally.expansion),
                          count(tally.keyword_words), text(titles.text())});
  }
  return table;
}

}  // namespace lexomir
