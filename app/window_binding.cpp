/*
 * Carries out each window operation by converting text between GBK bytes and Qt strings on the
 * calling thread, and handing only the widget access to bridge_->run. Each read fills a local
 * captured by reference inside the lambda and returns it right after run, so it relies on run
 * having executed the lambda by then.
 */
#include "app/window_binding.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/gbk_string.h"
#include "app/result_box.h"
#include "segmentation/run_hint.h"

namespace lexomir::ui {

WindowBinding::WindowBinding(std::shared_ptr<UiBridge> bridge, BoundWidgets widgets)
    : bridge_(std::move(bridge)), widgets_(widgets) {}

// Conversions happen off the window's thread where they can, so the hand-over holds the window briefly.

Text WindowBinding::read_question_text() {
  QString text;
  bridge_->run([&] { text = widgets_.question->toPlainText(); });
  // with_crlf_breaks is applied to the Qt string before to_gbk, so the break handling never works
  // on GBK bytes.
  return to_gbk(with_crlf_breaks(text));
}

Text WindowBinding::read_proxy_text() {
  QString text;
  bridge_->run([&] { text = widgets_.proxy->text(); });
  return to_gbk(text);
}

void WindowBinding::set_button_enabled(bool enabled) {
  bridge_->run([&] { widgets_.button->setEnabled(enabled); });
}

void WindowBinding::set_button_caption(const Text& caption) {
  // The caption is converted before the hand-over, so the window's thread only sets the text.
  const QString text = from_gbk(caption);
  bridge_->run([&] { widgets_.button->setText(text); });
}

void WindowBinding::set_result_text(const Text& text) {
  bridge_->run([&] { widgets_.result->replace_text(text); });
}

// The box keeps the text as it was given, so what it gives back is byte for byte what it got.
Text WindowBinding::read_result_text() {
  Text text;
  bridge_->run([&] { text = widgets_.result->text(); });
  return text;
}

bool WindowBinding::result_contains(const Text& word) {
  bool found = false;
  bridge_->run([&] { found = widgets_.result->contains(word); });
  return found;
}

void WindowBinding::append_result_text(const Text& text) {
  bridge_->run([&] { widgets_.result->append_text(text); });
}

void WindowBinding::put_clipboard_text(const Text& text) {
  bridge_->run([&] { put_on_clipboard(text); });
}

void WindowBinding::show_run_outcome(const RunReport& report) {
  // The hint is built from the report on the calling thread; only show_hint runs on the window's
  // thread.
  const QString hint = QString::fromStdString(lexomir::run_hint(report));
  bridge_->run([&] { widgets_.result->show_hint(hint); });
}

void put_on_clipboard(const Text& text) {
  // When the application gives no clipboard, nothing is put and no error is raised.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(from_gbk(text));
}

}  // namespace lexomir::ui
