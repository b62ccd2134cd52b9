#pragma once
// The program's only window: its controls in fixed places, the handlers of the events it takes up, and
// the one-click dispatch that starts a method on a thread of its own.
#include <QWidget>
#include <functional>
#include <memory>

#include "app/ui_bridge.h"
#include "window/main_window_layout.h"
#include "window/method_runner.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lexomir::ui {

class BannerBox;
class LimitedTextEdit;
class ResultBox;

// Where the window's outer top-left corner goes at start: centred on the screen, and kept inside the
// screen's available area as far as the fixed size allows.
QPoint start_position(const QRect& screen, const QRect& available);

class MainWindow : public QWidget {
 public:
  explicit MainWindow(MethodSet methods, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window operations bound to this window, for method threads.
  std::shared_ptr<WindowOperations> operations() const { return operations_; }

  // Handlers, public so that tests can call them as the events would.
  void on_zhidao_clicked();
  void on_search_clicked();
  void one_click_dispatch();
  void copy_result();
  void clear_boxes();
  // What the batch link does: open the batch window. Nothing until set.
  void set_batch_opener(std::function<void()> opener) { batch_opener_ = std::move(opener); }
  void open_batch_window();
  // Asked before the window closes (a batch window mid-run asks its user); false keeps it open.
  void set_close_guard(std::function<bool()> guard) { close_guard_ = std::move(guard); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_controls();
  // Keeps the outer size, frame included, at the fixed size once the frame's width is known.
  void fit_outer_size();

  bool placed_ = false;
  MethodSet methods_;
  std::shared_ptr<UiBridge> bridge_;
  std::shared_ptr<WindowOperations> operations_;

  BannerBox* banner_ = nullptr;
  QGroupBox* question_group_ = nullptr;
  LimitedTextEdit* question_ = nullptr;
  QGroupBox* method_group_ = nullptr;
  QRadioButton* zhidao_ = nullptr;
  QRadioButton* search_ = nullptr;
  QLabel* label_ = nullptr;
  QGroupBox* proxy_group_ = nullptr;
  QLineEdit* proxy_ = nullptr;
  QGroupBox* result_group_ = nullptr;
  ResultBox* result_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* one_click_ = nullptr;
  QPushButton* copy_ = nullptr;
  QLabel* feedback_link_ = nullptr;
  QLabel* contact_link_ = nullptr;
  QLabel* batch_link_ = nullptr;
  std::function<void()> batch_opener_;
  std::function<bool()> close_guard_;
};

}  // namespace lexomir::ui
