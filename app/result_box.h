#pragma once
// The result box. It keeps the result text itself, byte for byte as the methods gave it: the widget turns
// CR and CR LF into its own line breaks, and a word holding one would no longer be found in what the
// widget gives back. Beside the text it keeps a substring index, so that "does the box hold this word" is
// answered in the time of the word, never by reading the box back. Whatever the user does to the box is
// carried into the kept text, and the index follows it.
//
// Methods append a word at a time, and laying out the box's text again costs time in proportion to its
// length, so appended text is gathered and shown at most once per short interval, a slice at a time. The
// result is one long paragraph, and the widget lays out a paragraph whole whenever it changes; so what the
// program appends is cut into paragraphs of a few lines each, each cut where the widget's wrapping starts a
// line anyway, so that it looks the same. These soft breaks are not part of the text: before the user
// edits the box they are taken out again, and the next append cuts anew. The gathered text belongs to the
// box at once: text(), contains(), replace_text and anything the user does see it, in the order in which
// it came.
#include <QPlainTextEdit>
#include <QTimer>

class QLabel;
#include <vector>

#include "text/substring_index.h"
#include "text/text.h"

namespace lexomir::ui {

class ResultBox : public QPlainTextEdit {
 public:
  explicit ResultBox(QWidget* parent = nullptr);

  // At the end, caret after it, scrolled into view, nothing to undo; shown within kAppendIntervalMs.
  void append_text(const Text& text);
  // Replaces everything, as the program does: not an edit of the user's. Also takes away the hint, so that
  // it goes when a run starts or the box is cleared.
  void replace_text(const Text& text);
  // Grey text shown while the box is empty, and in a strip over the foot of the box while it holds words (a
  // run that gave some words and still has something to say); never part of the text. An empty hint shows
  // nothing.
  void show_hint(const QString& hint);
  // The strip, for tests.
  const QLabel* hint_strip() const { return hint_strip_; }
  // Exactly what was given, with what the user changed since.
  const Text& text() const { return text_; }
  // The text primitives' search: exact bytes, a match beginning only where a character begins; the empty
  // word is held by any non-empty text.
  bool contains(const Text& word);
  // Shows what was gathered now.
  void flush();
  // The text as shown, without the soft breaks.
  QString shown_text() const;

  static constexpr int kAppendIntervalMs = 25;
  // Units shown in one slice, and lines in one soft paragraph: both keep one layout short.
  static constexpr int kSliceUnits = 512;
  static constexpr int kLinesPerParagraph = 16;

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Carries a change of the document that did not come from this class into the kept text.
  void on_contents_change(int position, int removed, int added);
  // Makes the kept text what the box shows, for the rare change that cannot be carried over exactly.
  void take_text_from_document();
  int document_length() const;
  // Shows up to `units` of what was gathered, cutting soft paragraphs as it goes.
  void show_slice(qsizetype units);
  void cut_soft_paragraphs();
  // Takes the soft breaks out, keeping the caret and the selection where they were.
  void join_soft_paragraphs();
  // The unit of the kept text that a document position stands for.
  int kept_unit(int position) const;
  // The strip shows the hint while the box is not empty, along the foot of the viewport.
  void place_hint_strip();

  // Takes the last shown unit out of the document, as the program's own edit.
  void remove_last_shown_unit();

  std::vector<int> soft_breaks_;  // document positions of the breaks the box put in, ascending
  int viewport_width_ = -1;

  Text text_;
  // Where a character of text_ begins with every byte before it walked; 0 after any edit.
  std::size_t walked_ = 0;
  SubstringIndex index_;
  bool index_stale_ = false;
  QString pending_;                // gathered, not shown yet: the end of text_
  std::size_t pending_bytes_ = 0;  // what it takes of text_
  int shown_length_ = 0;           // the document's length in units, as last seen
  bool own_edit_ = false;
  QTimer flush_timer_;
  QLabel* hint_strip_ = nullptr;
};

}  // namespace lexomir::ui
