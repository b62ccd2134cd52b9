#pragma once
// The batch window as the batch session sees it, for the session's tests: the settings boxes, the questions
// answered by the test, and the window's thread played by the test's own, which runs what was posted while
// it waits.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "window/batch_session.h"

namespace lexomir::ui {

class TestView final : public BatchView {
 public:
  std::vector<std::string> said;
  std::vector<std::string> questions;
  std::vector<BatchChoices> shown;
  BatchChoices boxes;
  std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };

  void say(const std::string& text) override { said.push_back(text); }
  void rows_changed(std::size_t, std::size_t) override {}
  void rows_reset() override {}
  void state_changed() override {}
  void show_columns(const std::vector<std::string>&, std::size_t) override {}
  BatchChoices choices() const override { return boxes; }
  void show_choices(const BatchChoices& choices) override {
    boxes = choices;
    shown.push_back(choices);
  }
  bool ask(const std::string& question) override {
    questions.push_back(question);
    return answer(question);
  }
  void post(std::function<void()> work) override {
    post_at(std::chrono::steady_clock::now(), std::move(work));
  }
  void post_after(int milliseconds, std::function<void()> work) override {
    post_at(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), std::move(work));
  }

  // Runs what was posted, as it comes due, until done holds; false when it did not within the bound.
  bool pump_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        const auto due = std::find_if(queue_.begin(), queue_.end(), [](const auto& posted) {
          return posted.first <= std::chrono::steady_clock::now();
        });
        if (due == queue_.end()) {
          posted_.wait_for(lock, std::chrono::milliseconds(20));
          continue;
        }
        work = std::move(due->second);
        queue_.erase(due);
      }
      work();
    }
    return true;
  }

 private:
  void post_at(std::chrono::steady_clock::time_point when, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(when, std::move(work));
    posted_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> queue_;
};

}  // namespace lexomir::ui
