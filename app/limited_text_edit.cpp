/*
 * Holds the user's input within the byte limit by trimming each way text can come in (a key press,
 * an input method's commit, a paste or a drop) to the head that fits beside what stays in the box.
 * The room is reckoned by question_room and fitting_units over UTF-16 units, so it counts the
 * box's content after the selection, which the input replaces, is taken out.
 */
#include "app/limited_text_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "window/question_limit.h"

namespace lexomir::ui {
namespace {

// A view over the string's own UTF-16 units, without a copy, so it is good only while that QString
// lives.
std::u16string_view units_of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

}  // namespace

LimitedTextEdit::LimitedTextEdit(std::size_t byte_limit, QWidget* parent)
    : QPlainTextEdit(parent), byte_limit_(byte_limit) {}

QString LimitedTextEdit::fitting_part(const QString& given) const {
  QString text = given;
  // CR LF must become LF before a lone CR does; the other order would turn each CR LF into two
  // line breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The selection is about to be replaced, so its bytes do not count against the room.
  const QString kept = toPlainText().remove(textCursor().selectionStart(),
                                            textCursor().selectionEnd() - textCursor().selectionStart());
  const std::size_t room = question_room(units_of(kept), byte_limit_);
  const std::size_t fits = fitting_units(units_of(text), room);
  return text.left(static_cast<qsizetype>(fits));
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  QString typed = event->text();
  const bool is_line_break = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (is_line_break) typed = QStringLiteral("\n");
  const bool inserts = !typed.isEmpty() && (is_line_break || typed.at(0).isPrint()) &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // A key whose text would not fit whole beeps and is swallowed; keys that insert nothing (arrows,
  // deletion, shortcuts) always pass through.
  if (inserts && fitting_part(typed) != typed) {
    QApplication::beep();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  const QString fits = fitting_part(event->commitString());
  if (fits == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // Keeps the preedit and its attributes and commits only the part that fits, over the same
  // replacement range.
  QInputMethodEvent trimmed(event->preeditString(), event->attributes());
  trimmed.setCommitString(fits, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&trimmed);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  QMimeData plain;
  // Only the text goes on, trimmed; any other formats in the source are dropped.
  plain.setText(fitting_part(source->text()));
  QPlainTextEdit::insertFromMimeData(&plain);
}

}  // namespace lexomir::ui
