// Times what a start and an end of either program do with a cookie file of many cookies: reading it into the
// store, then merging it with this run's cookies and writing it back, each under its lock.
// Usage: cookies_bench COUNT FOLDER [write]. Writes FOLDER/cookies.txt (half of the cookies for one domain,
// half each for a host of its own); without "write", then prints the seconds of the load and of the save, and
// the file's size.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/inet/cookie_file.h"
#include "platform/inet/cookie_store.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "write")) {
    std::fprintf(stderr, "usage: cookies_bench COUNT FOLDER [write]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const std::string folder = argv[2];
  const std::string path = folder + "/cookies.txt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "# Netscape HTTP Cookie File\n";
    for (long i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      if (i % 2 == 0) {
        out << ".baidu.com\tTRUE\t/\tFALSE\t4102444800\tBAIDUID" << n << "\t" << n << ":FG=1\n";
      } else {
        out << "h" << n << ".example\tFALSE\t/\tFALSE\t4102444800\tid\t" << n << "\n";
      }
    }
    if (!out) {
      std::fprintf(stderr, "cookies_bench: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  ::chmod(path.c_str(), 0600);
  if (argc == 4) return 0;
  struct stat info {};
  ::stat(path.c_str(), &info);

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  const auto loaded = lexomir::platform::load_cookie_file(path);
  const auto load_done = Clock::now();
  // A cookie of this run, so that the save has something to merge and write.
  lexomir::platform::add_cookie_line("zhidao.baidu.com\tFALSE\t/\tFALSE\t4102444800\tthis_run\t1");
  const auto saved = lexomir::platform::save_cookie_file(path);
  const auto save_done = Clock::now();
  if (!loaded.done() || !saved.done()) {
    std::fprintf(stderr, "cookies_bench: %s%s\n", loaded.message.c_str(), saved.message.c_str());
    return 1;
  }
  const std::chrono::duration<double> load = load_done - started;
  const std::chrono::duration<double> save = save_done - load_done;
  std::printf("load_seconds %.6f\nsave_seconds %.6f\nbytes %lld\n", load.count(), save.count(),
              static_cast<long long>(info.st_size));
  return 0;
}
