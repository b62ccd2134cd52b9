#include "app/result_box.h"

#include <QEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/gbk_string.h"

namespace lexomir::ui {

ResultBox::ResultBox(QWidget* parent) : QPlainTextEdit(parent) {
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(kAppendIntervalMs);
  connect(&flush_timer_, &QTimer::timeout, this, [this] { flush(); });
  connect(document(), &QTextDocument::contentsChange, this, &ResultBox::on_contents_change);
}

int ResultBox::document_length() const { return std::max(0, document()->characterCount() - 1); }

void ResultBox::append_text(const Text& text) {
  if (text.empty()) return;
  // A CR at the end and an LF at the start of what comes are one line break, already shown.
  const bool joins_break = !text_.empty() && text_.back() == '\r' && text.front() == '\n';
  text_ += text;
  pending_bytes_ += text.size();
  if (!index_stale_) index_.append(text);
  pending_ += shown_form(std::string_view(text).substr(joins_break ? 1 : 0));
  if (!flush_timer_.isActive()) flush_timer_.start();
}

void ResultBox::replace_text(const Text& text) {
  pending_.clear();
  pending_bytes_ = 0;
  flush_timer_.stop();
  text_ = text;
  index_.reset(text_);
  index_stale_ = false;
  own_edit_ = true;
  setPlainText(shown_form(text_));
  own_edit_ = false;
  shown_length_ = document_length();
}

bool ResultBox::contains(const Text& word) {
  if (index_stale_) {
    index_.reset(text_);
    index_stale_ = false;
  }
  return index_.contains(word);
}

void ResultBox::flush() {
  flush_timer_.stop();
  if (pending_.isEmpty()) return;
  QTextDocument* document = this->document();
  own_edit_ = true;
  // Switching undo off and on again empties the undo stack, as an edit that cannot be undone leaves it.
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(pending_);
  document->setUndoRedoEnabled(true);
  own_edit_ = false;
  pending_.clear();
  pending_bytes_ = 0;
  shown_length_ = document_length();
  setTextCursor(cursor);
  ensureCursorVisible();
}

void ResultBox::on_contents_change(int position, int removed, int added) {
  if (own_edit_) return;
  const int old_length = shown_length_;
  const int new_length = document_length();
  shown_length_ = new_length;
  // The counts Qt reports may take in more than changed (a whole block, or one unit past the end); only
  // the growth is certain, and the text around the change is compared to find what changed.
  position = std::clamp(position, 0, std::min(old_length, new_length));
  removed = std::clamp(removed, 0, old_length - position);
  added = removed + (new_length - old_length);
  if (added < 0 || position + added > new_length) {
    take_text_from_document();
    return;
  }
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(position + added, QTextCursor::KeepAnchor);
  QString now = cursor.selectedText();

  // Positions count shown units, and the gathered text is not shown yet: it stays at the end.
  const std::string_view kept(text_);
  std::size_t from = byte_offset_of_unit(kept, position);
  std::size_t to = byte_offset_of_unit(kept, position + removed);
  // Units the user did not change keep their bytes: a CR or a CR LF inside a word survives an edit
  // elsewhere in a block that Qt reports whole.
  QString before = shown_form(kept.substr(from, to - from));
  before.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
  qsizetype same_head = 0;
  while (same_head < before.size() && same_head < now.size() && before[same_head] == now[same_head])
    ++same_head;
  qsizetype same_tail = 0;
  while (same_tail < before.size() - same_head && same_tail < now.size() - same_head &&
         before[before.size() - 1 - same_tail] == now[now.size() - 1 - same_tail])
    ++same_tail;
  const std::size_t cut_from = from + byte_offset_of_unit(kept.substr(from, to - from), same_head);
  const std::size_t cut_to =
      from + byte_offset_of_unit(kept.substr(from, to - from), before.size() - same_tail);
  const Text typed = typed_form(now.mid(same_head, now.size() - same_head - same_tail));
  text_.replace(cut_from, cut_to - cut_from, typed);
  index_stale_ = true;

  // Bytes that met anew at the seams of the change can join into a character or a line break of their
  // own; then what is kept no longer maps unit by unit onto what is shown.
  if (shown_length(text_) != new_length + pending_.size()) take_text_from_document();
}

void ResultBox::take_text_from_document() {
  text_ = typed_form(document()->toPlainText()) + text_.substr(text_.size() - pending_bytes_);
  index_stale_ = true;
  shown_length_ = document_length();
}

QMimeData* ResultBox::createMimeDataFromSelection() const {
  // The selected part of the kept text, so that a copy holds its line breaks as they came.
  const QTextCursor cursor = textCursor();
  const std::string_view kept(text_);
  const std::size_t from = byte_offset_of_unit(kept, cursor.selectionStart());
  const std::size_t to = byte_offset_of_unit(kept, cursor.selectionEnd());
  auto* data = new QMimeData;
  data->setText(from_gbk(Text(kept.substr(from, to - from))));
  return data;
}

namespace {

// Whatever the user does comes after the words appended before it.
bool user_acts(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusIn:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ResultBox::event(QEvent* event) {
  if (user_acts(event)) flush();
  return QPlainTextEdit::event(event);
}

bool ResultBox::viewportEvent(QEvent* event) {
  if (user_acts(event)) flush();
  return QPlainTextEdit::viewportEvent(event);
}

}  // namespace lexomir::ui
