#include "app/result_box.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "app/gbk_string.h"
#include "platform/codepage/gbk_pairs.h"

namespace lexomir::ui {

ResultBox::ResultBox(QWidget* parent) : QPlainTextEdit(parent) {
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(kAppendIntervalMs);
  connect(&flush_timer_, &QTimer::timeout, this, [this] {
    show_slice(kSliceUnits);
    // More waiting: the next slice once the events that came meanwhile have been handled.
    if (!pending_.isEmpty()) flush_timer_.start(0);
  });
  connect(document(), &QTextDocument::contentsChange, this, &ResultBox::on_contents_change);
  hint_strip_ = new QLabel(this);
  hint_strip_->setObjectName(QStringLiteral("hint_strip"));
  hint_strip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_strip_->setWordWrap(true);
  hint_strip_->setStyleSheet(
      QStringLiteral("color: rgb(110, 110, 110); background: rgba(255, 255, 240, 230); padding: 1px 3px;"));
  hint_strip_->hide();
  connect(this, &QPlainTextEdit::textChanged, this, &ResultBox::place_hint_strip);
}

void ResultBox::show_hint(const QString& hint) {
  setPlaceholderText(hint);
  hint_strip_->setText(hint);
  place_hint_strip();
}

void ResultBox::place_hint_strip() {
  const bool show = !placeholderText().isEmpty() && (document_length() > 0 || !text_.empty());
  if (!show) {
    hint_strip_->hide();
    return;
  }
  const QRect area = viewport()->geometry();
  const int height = hint_strip_->heightForWidth(area.width());
  hint_strip_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
  hint_strip_->show();
  hint_strip_->raise();
}

int ResultBox::document_length() const { return std::max(0, document()->characterCount() - 1); }

int ResultBox::kept_unit(int position) const {
  // A soft break at p lies before every position after p.
  const auto before = std::lower_bound(soft_breaks_.begin(), soft_breaks_.end(), position);
  return position - static_cast<int>(before - soft_breaks_.begin());
}

QString ResultBox::shown_text() const {
  QString text = document()->toPlainText();
  for (auto it = soft_breaks_.rbegin(); it != soft_breaks_.rend(); ++it) text.remove(*it, 1);
  return text;
}

void ResultBox::append_text(const Text& text) {
  if (text.empty()) return;
  // A CR at the end and an LF at the start of what comes are one line break, already shown.
  const bool joins_break = !text_.empty() && text_.back() == '\r' && text.front() == '\n';
  // A first byte alone at the end and the first byte of what comes can be one character: the box shows
  // them as the whole text decodes, which is what the kept bytes say.
  walked_ = last_character_start(text_, walked_);
  const bool joins_pair =
      walked_ + 1 == text_.size() && platform::takes_pair(static_cast<unsigned char>(text_.back()),
                                                          static_cast<unsigned char>(text.front()));
  text_ += text;
  pending_bytes_ += text.size();
  if (!index_stale_) index_.append(text);
  if (joins_pair) {
    if (pending_.isEmpty()) {
      remove_last_shown_unit();
      pending_bytes_ += 1;
    } else {
      pending_.chop(1);
    }
    pending_ += shown_form(std::string_view(text_).substr(walked_));
  } else {
    pending_ += shown_form(std::string_view(text).substr(joins_break ? 1 : 0));
  }
  if (!flush_timer_.isActive()) {
    flush_timer_.setInterval(kAppendIntervalMs);
    flush_timer_.start();
  }
}

void ResultBox::remove_last_shown_unit() {
  own_edit_ = true;
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.deletePreviousChar();
  document()->setUndoRedoEnabled(true);
  own_edit_ = false;
  shown_length_ = document_length() - static_cast<int>(soft_breaks_.size());
}

void ResultBox::replace_text(const Text& text) {
  pending_.clear();
  pending_bytes_ = 0;
  flush_timer_.stop();
  setPlaceholderText({});
  hint_strip_->hide();
  text_ = text;
  walked_ = 0;
  index_.reset(text_);
  index_stale_ = false;
  soft_breaks_.clear();
  own_edit_ = true;
  setPlainText(QString());
  own_edit_ = false;
  shown_length_ = 0;
  // Shown like appended text, so that a long text is cut into soft paragraphs too.
  if (!text_.empty()) {
    pending_ = shown_form(text_);
    pending_bytes_ = text_.size();
    flush();
  }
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
  while (!pending_.isEmpty()) show_slice(kSliceUnits);
}

void ResultBox::show_slice(qsizetype units) {
  if (pending_.isEmpty()) return;
  QTextDocument* document = this->document();
  // After the user's edits the text is one paragraph again; cut it anew before it grows.
  const QTextBlock last = document->lastBlock();
  if (soft_breaks_.empty() && last.isValid() && last.length() > 2 * kSliceUnits) {
    const QString shown = shown_text();
    own_edit_ = true;
    setPlainText(QString());
    own_edit_ = false;
    pending_.prepend(shown);
  }
  const qsizetype take = std::min(units, pending_.size());
  const qsizetype old_bytes = static_cast<qsizetype>(pending_bytes_);
  own_edit_ = true;
  // Switching undo off and on again empties the undo stack, as an edit that cannot be undone leaves it.
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(pending_.left(take));
  cut_soft_paragraphs();
  document->setUndoRedoEnabled(true);
  own_edit_ = false;
  pending_.remove(0, take);
  // The bytes still waiting: those of the units not shown yet.
  if (pending_.isEmpty()) {
    pending_bytes_ = 0;
  } else {
    const std::string_view tail =
        std::string_view(text_).substr(text_.size() - static_cast<std::size_t>(old_bytes));
    pending_bytes_ = tail.size() - byte_offset_of_unit(tail, take);
  }
  shown_length_ = document_length() - static_cast<int>(soft_breaks_.size());
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void ResultBox::cut_soft_paragraphs() {
  QTextDocument* document = this->document();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  for (;;) {
    const QTextBlock block = document->lastBlock();
    layout->blockBoundingRect(block);  // lays the block out when it is not yet
    const QTextLayout* lines = block.layout();
    if (lines == nullptr || lines->lineCount() <= kLinesPerParagraph) return;
    // Where the widget's wrapping starts the first line past the limit: a break there changes nothing seen.
    const int at = block.position() + lines->lineAt(kLinesPerParagraph).textStart();
    if (at <= block.position()) return;
    QTextCursor cursor(document);
    cursor.setPosition(at);
    cursor.insertBlock();
    soft_breaks_.push_back(at);
  }
}

void ResultBox::join_soft_paragraphs() {
  if (soft_breaks_.empty()) return;
  const QTextCursor before = textCursor();
  const int anchor = kept_unit(before.anchor());
  const int position = kept_unit(before.position());
  const int scroll = verticalScrollBar()->value();
  const QString shown = shown_text();
  soft_breaks_.clear();
  own_edit_ = true;
  document()->setPlainText(shown);
  own_edit_ = false;
  shown_length_ = document_length();
  QTextCursor after(document());
  after.setPosition(std::min(anchor, shown_length_));
  after.setPosition(std::min(position, shown_length_), QTextCursor::KeepAnchor);
  setTextCursor(after);
  verticalScrollBar()->setValue(scroll);
}

void ResultBox::on_contents_change(int position, int removed, int) {
  if (own_edit_) return;
  const int new_document_length = document_length();
  // A change that did not come through the user's events (a call of the widget's own functions): the soft
  // breaks before it stay, those in it go, those after it move.
  if (!soft_breaks_.empty()) {
    const int old_document_length = shown_length_ + static_cast<int>(soft_breaks_.size());
    const int clamped_removed = std::clamp(removed, 0, std::max(0, old_document_length - position));
    const int shift = new_document_length - old_document_length;
    std::vector<int> kept;
    for (const int at : soft_breaks_) {
      if (at < position) {
        kept.push_back(at);
      } else if (at >= position + clamped_removed) {
        kept.push_back(at + shift);
      }
    }
    soft_breaks_.clear();
    for (const int at : kept) {
      if (at >= 0 && at < new_document_length && document()->characterAt(at) == QChar::ParagraphSeparator)
        soft_breaks_.push_back(at);
    }
  }
  const int old_length = shown_length_;
  const int new_length = new_document_length - static_cast<int>(soft_breaks_.size());
  shown_length_ = new_length;

  // What the text is from the change's start on, compared with what it was: the counts Qt reports may
  // take in more than changed, so the common head and tail find what really did.
  const int start =
      std::clamp(kept_unit(std::min(position, new_document_length)), 0, std::min(old_length, new_length));
  QString now = shown_text().mid(start);
  now.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);

  // Positions count shown units, and the gathered text is not shown yet: it stays at the end.
  const std::string_view kept(text_);
  const std::size_t from = byte_offset_of_unit(kept, start);
  const std::size_t to = from + byte_offset_of_unit(kept.substr(from), old_length - start);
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
  const std::string_view changed = kept.substr(from, to - from);
  const std::size_t cut_from = from + byte_offset_of_unit(changed, same_head);
  const std::size_t cut_to = from + byte_offset_of_unit(changed, before.size() - same_tail);
  const Text typed = typed_form(now.mid(same_head, now.size() - same_head - same_tail));
  text_.replace(cut_from, cut_to - cut_from, typed);
  index_stale_ = true;
  walked_ = 0;

  // Bytes that met anew at the seams of the change can join into a character or a line break of their
  // own; then what is kept no longer maps unit by unit onto what is shown.
  if (shown_length(text_) != new_length + pending_.size()) take_text_from_document();
}

void ResultBox::take_text_from_document() {
  text_ = typed_form(shown_text()) + text_.substr(text_.size() - pending_bytes_);
  index_stale_ = true;
  walked_ = 0;
  shown_length_ = document_length() - static_cast<int>(soft_breaks_.size());
}

QMimeData* ResultBox::createMimeDataFromSelection() const {
  // The selected part of the kept text, so that a copy holds its line breaks as they came.
  const QTextCursor cursor = textCursor();
  const std::string_view kept(text_);
  const std::size_t from = byte_offset_of_unit(kept, kept_unit(cursor.selectionStart()));
  const std::size_t to = byte_offset_of_unit(kept, kept_unit(cursor.selectionEnd()));
  auto* data = new QMimeData;
  data->setText(from_gbk(Text(kept.substr(from, to - from))));
  return data;
}

void ResultBox::keyPressEvent(QKeyEvent* event) {
  join_soft_paragraphs();
  QPlainTextEdit::keyPressEvent(event);
}

void ResultBox::inputMethodEvent(QInputMethodEvent* event) {
  join_soft_paragraphs();
  QPlainTextEdit::inputMethodEvent(event);
}

void ResultBox::insertFromMimeData(const QMimeData* source) {
  join_soft_paragraphs();
  QPlainTextEdit::insertFromMimeData(source);
}

void ResultBox::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  // The soft breaks sit where the old width wrapped; a new width wraps elsewhere.
  const int width = viewport()->width();
  if (width != viewport_width_ && viewport_width_ >= 0) join_soft_paragraphs();
  viewport_width_ = width;
  place_hint_strip();
}

void ResultBox::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // Another font or style (a skin) wraps the lines elsewhere too.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) join_soft_paragraphs();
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
