/*
 * Builds the fixed-size window from the layout table, wires its controls to the handlers, and
 * sizes and places the window when it is first shown. The widgets must exist before the
 * WindowBinding is made, since it takes pointers to the question box, proxy box, one-click button
 * and result box; the same UiBridge goes to that binding and is closed in the destructor before
 * any widget is destroyed. Which radio button is checked decides which method a one-click starts,
 * and also whether the proxy group is enabled.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "app/banner_box.h"
#include "app/gbk_string.h"
#include "app/jpeg_image.h"
#include "app/limited_text_edit.h"
#include "app/result_box.h"
#include "app/window_binding.h"
#include "window/captions.h"
#include "window/links.h"
#include "window/main_window_layout.h"
#include "window/question_limit.h"

namespace lexomir::ui {
namespace {

// Named and placed from the window core's table; a control inside a group box is placed relative to it.
template <typename W>
W* place(W* widget, Control control) {
  // Dereferenced without a check, so every Control passed here needs an entry in the table.
  const ControlPlace& at = *place_of(control);
  widget->setObjectName(QString::fromUtf8(at.name));
  widget->setGeometry(at.rect.x, at.rect.y, at.rect.width, at.rect.height);
  return widget;
}

// Black on white, and no selection shown while the box has not the focus.
void dress_edit_box(QWidget* box) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  // Inactive highlight set to the plain colours, so a selection is invisible until the box has the
  // focus.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  box->setPalette(palette);
}

QPlainTextEdit* dress_multi_line(QPlainTextEdit* box) {
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves the focus on instead of putting a tab in the text.
  box->setTabChangesFocus(true);
  box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  dress_edit_box(box);
  return box;
}

QPushButton* dress_button(QPushButton* button, const char* caption) {
  button->setText(QString::fromUtf8(caption));
  // Enter must press no button.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLabel* make_link(QWidget* parent, const char* caption, const char* target) {
  auto* link = new QLabel(parent);
  // Only the caption is HTML-escaped; the target goes into the href as it stands.
  link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromUtf8(target), QString::fromUtf8(caption).toHtmlEscaped()));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  link->setOpenExternalLinks(true);
  return link;
}

}  // namespace

// No maximize button is asked for; together with the fixed size the window cannot be resized.
MainWindow::MainWindow(MethodSet methods, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      methods_(std::move(methods)),
      bridge_(std::make_shared<UiBridge>(this)) {
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  setWindowIcon(QIcon(QStringLiteral(":/lexomir/lexomir.png")));
  // The frame is not known yet, so this first fixed size is the whole outer size; fit_outer_size
  // later takes the frame off.
  setFixedSize(kOuterWidth, kOuterHeight);
  build_controls();
  // Made only after build_controls, as it takes the widgets' pointers.
  operations_ =
      std::make_shared<WindowBinding>(bridge_, BoundWidgets{question_, proxy_, one_click_, result_});

  // Escape closes through close(), so the close guard is still asked.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  // clicked, not toggled, so setChecked from code runs no handler.
  connect(zhidao_, &QRadioButton::clicked, this, [this] { on_zhidao_clicked(); });
  connect(search_, &QRadioButton::clicked, this, [this] { on_search_clicked(); });
  connect(one_click_, &QPushButton::clicked, this, [this] { one_click_dispatch(); });
  connect(copy_, &QPushButton::clicked, this, [this] { copy_result(); });
  connect(clear_, &QPushButton::clicked, this, [this] { clear_boxes(); });
}

MainWindow::~MainWindow() {
  // Before any widget goes: a method thread waiting in a hand-over is let go and touches nothing.
  bridge_->close();
}

void MainWindow::build_controls() {
  banner_ = place(new BannerBox(this), Control::banner);
  QFile banner_file(QStringLiteral(":/lexomir/banner.jpg"));
  // A file that cannot be opened leaves the banner without a picture; a broken JPEG sets a null
  // image.
  if (banner_file.open(QIODevice::ReadOnly)) banner_->set_picture(decode_jpeg(banner_file.readAll()));

  question_group_ =
      place(new QGroupBox(QString::fromUtf8(kQuestionGroupCaption), this), Control::group_question);
  question_ = place(new LimitedTextEdit(kQuestionByteLimit, question_group_), Control::question_box);
  dress_multi_line(question_);

  method_group_ = place(new QGroupBox(QString::fromUtf8(kMethodGroupCaption), this), Control::group_method);
  zhidao_ = place(new QRadioButton(QString::fromUtf8(kZhidaoCaption), method_group_), Control::radio_zhidao);
  search_ = place(new QRadioButton(QString::fromUtf8(kSearchCaption), method_group_), Control::radio_search);
  // Zhidao starts checked, matching the proxy group's enabled state.
  zhidao_->setChecked(true);
  label_ = place(new QLabel(QString::fromUtf8(kLabelText), method_group_), Control::label);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Its own style sheet, so that no skin can take the colour away.
  label_->setStyleSheet(QStringLiteral("color: rgb(0, 136, 255); background: transparent; border: none;"));

  proxy_group_ = place(new QGroupBox(QString::fromUtf8(kProxyGroupCaption), this), Control::group_proxy);
  proxy_ = place(new QLineEdit(proxy_group_), Control::proxy_box);
  // The box takes text of any length; Qt's line edit would stop at 32767 characters.
  proxy_->setMaxLength(std::numeric_limits<int>::max());
  dress_edit_box(proxy_);

  result_group_ = place(new QGroupBox(QString::fromUtf8(kResultGroupCaption), this), Control::group_result);
  result_ = place(new ResultBox(result_group_), Control::result_box);
  dress_multi_line(result_);

  clear_ = place(dress_button(new QPushButton(this), kClearCaption), Control::clear_button);
  one_click_ = place(dress_button(new QPushButton(this), kOneClickCaption), Control::one_click_button);
  copy_ = place(dress_button(new QPushButton(this), kCopyCaption), Control::copy_button);

  feedback_link_ = place(make_link(this, kFeedbackCaption, kFeedbackTarget), Control::feedback_link);
  contact_link_ = place(make_link(this, kContactCaption, kContactTarget), Control::contact_link);
  contact_link_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  batch_link_ = place(make_link(this, kBatchCaption, "#batch"), Control::batch_link);
  batch_link_->setAlignment(Qt::AlignCenter);
  // The batch link opens nothing outside; its activation goes to open_batch_window instead.
  batch_link_->setOpenExternalLinks(false);
  connect(batch_link_, &QLabel::linkActivated, this, [this] { open_batch_window(); });

  // Tab walks the controls top to bottom; the question box has the focus when the window opens.
  setTabOrder(question_, zhidao_);
  setTabOrder(zhidao_, search_);
  setTabOrder(search_, proxy_);
  setTabOrder(proxy_, result_);
  setTabOrder(result_, clear_);
  setTabOrder(clear_, one_click_);
  setTabOrder(one_click_, copy_);
  question_->setFocus();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fit_outer_size();
  // Window managers report their frame only after the first show.
  QTimer::singleShot(0, this, [this] { fit_outer_size(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // With no guard set the window always closes.
  if (close_guard_ && !close_guard_()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void MainWindow::fit_outer_size() {
  QMargins frame;
  if (QWindow* handle = windowHandle()) frame = handle->frameMargins();
  // A frame of 8, 30, 8 and 8 on left, top, right and bottom gives an inside of kOuterWidth - 16
  // by kOuterHeight - 38.
  const QSize inside(kOuterWidth - frame.left() - frame.right(), kOuterHeight - frame.top() - frame.bottom());
  if (size() != inside) setFixedSize(inside);
  // Only the first call moves the window; the later call from the timer only corrects the size.
  if (placed_) return;
  placed_ = true;
  if (QScreen* screen = this->screen()) move(start_position(screen->geometry(), screen->availableGeometry()));
}

QPoint start_position(const QRect& screen, const QRect& available) {
  QPoint at(screen.left() + (screen.width() - kOuterWidth) / 2,
            screen.top() + (screen.height() - kOuterHeight) / 2);
  // Centred, unless that puts part of the window off the area that panels leave free, or off the screen on
  // a small or scaled one: then moved in as far as it takes, the top-left corner (title bar, banner) first.
  at.setX(std::max(available.left(), std::min(at.x(), available.left() + available.width() - kOuterWidth)));
  // With a screen of 1024 x 768, an available height of 728 and an 800 x 700 window, centring
  // gives y 34 but the free area allows at most 28, so y becomes 28 while x stays at 112; a window
  // taller than the free area is pinned to its top.
  at.setY(std::max(available.top(), std::min(at.y(), available.top() + available.height() - kOuterHeight)));
  return at;
}

void MainWindow::on_zhidao_clicked() {
  // The proxy box matters only to the zhidao method, so the search choice greys it out.
  if (zhidao_->isChecked()) proxy_group_->setEnabled(true);
}

void MainWindow::on_search_clicked() {
  if (search_->isChecked()) proxy_group_->setEnabled(false);
}

void MainWindow::one_click_dispatch() {
  // With neither button checked a click does nothing, and a thread that cannot be made leaves the
  // window as it was.
  if (zhidao_->isChecked()) {
    start_method_thread(methods_.keyword, operations_);
  } else if (search_->isChecked()) {
    start_method_thread(methods_.highlight, operations_);
  }
}

void MainWindow::open_batch_window() {
  // Nothing happens while no opener has been set.
  if (batch_opener_) batch_opener_();
}

void MainWindow::copy_result() { put_on_clipboard(result_->text()); }

void MainWindow::clear_boxes() {
  // setPlainText is not limited by the byte count; replace_text also drops any appended text still
  // waiting to be shown.
  question_->setPlainText({});
  result_->replace_text({});
}

}  // namespace lexomir::ui
