#pragma once
// Starts a segmentation method on a thread of its own, as the one-click button does. The window never waits
// for a run; the count of runs under way lets the program's end skip the teardown that a still-running thread
// could trip over.
#include <functional>
#include <memory>

#include "segmentation/search_service.h"
#include "segmentation/window_operations.h"

namespace lexomir::ui {

using Method = std::function<void(WindowOperations&)>;

// The two methods the window can start. Tests put recorders here to see which one a click starts.
struct MethodSet {
  Method keyword;
  Method highlight;
};

// after_run, when given, runs on the method's thread once a run has said how it ended: the program leaves
// what lasts between runs (its cookies) there, so a program that ends abruptly loses none of it.
MethodSet real_methods(const SearchService& service, std::function<void()> after_run = {});

// False when no thread could be made; nothing else happens then.
bool start_method_thread(const Method& method, std::shared_ptr<WindowOperations> window);

int runs_under_way();
// Counted among the runs under way for as long as the token lives: for threads of other kinds (a batch).
std::shared_ptr<void> run_under_way_token();

}  // namespace lexomir::ui
