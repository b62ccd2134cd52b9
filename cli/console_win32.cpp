#include "cli/console_win32.h"

#include <atomic>

#include "platform/codepage/codepage.h"

namespace lexomir {

namespace {

constexpr char kNotInEncoding = '\xFF';
constexpr wchar_t kCtrlZ = 0x1A;

bool high_half(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_half(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// What the console was before the run. Plain values: the control handler reads them on a thread of its own.
struct Before {
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  HANDLE err = nullptr;
  DWORD err_mode = 0;
  bool err_mode_changed = false;
};
Before before;
std::atomic<bool> put_back{false};
std::atomic<int> stop_events{0};

void restore() {
  if (put_back.exchange(true)) return;
  if (before.input_code_page != 0) SetConsoleCP(before.input_code_page);
  if (before.output_code_page != 0) SetConsoleOutputCP(before.output_code_page);
  if (before.err_mode_changed) SetConsoleMode(before.err, before.err_mode);
}

BOOL WINAPI on_console_event(DWORD) {
  // The stop handler, called next, ends the process at the second event.
  if (stop_events.fetch_add(1) >= 1) restore();
  return FALSE;
}

}  // namespace

std::string terminal_text(std::wstring_view text, UINT code_page) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t length = high_half(c) && i + 1 < text.size() && low_half(text[i + 1]) ? 2 : 1;
    if (length == 1 && (high_half(c) || low_half(c))) {
      out += kNotInEncoding;
      ++i;
      continue;
    }
    // One character at a time, so that the one the code page lacks is the one marked; through the same
    // tables as every other GBK text of the program.
    const std::string bytes = platform::wide_to_multibyte(
        static_cast<int>(code_page),
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data() + i), length),
        platform::Unmappable::kStop);
    out += bytes.empty() ? std::string(1, kNotInEncoding) : bytes;
    i += length;
  }
  return out;
}

ConsoleInput::int_type ConsoleInput::underflow() {
  if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  while (!ended_) {
    wchar_t chunk[4096];
    DWORD got = 0;
    // Nothing read (a Ctrl+C during the read, a console gone) ends the input, as Ctrl+Z does.
    if (!ReadConsoleW(console_, chunk, 4096, &got, nullptr) || got == 0) {
      ended_ = true;
      break;
    }
    std::wstring text = std::move(half_pair_);
    half_pair_.clear();
    for (DWORD k = 0; k < got; ++k) {
      const wchar_t c = chunk[k];
      if (line_start_ && c == kCtrlZ) {
        ended_ = true;
        break;
      }
      text += c;
      line_start_ = c == L'\n';
    }
    if (!ended_ && !text.empty() && high_half(text.back())) {
      half_pair_ = text.back();
      text.pop_back();
    }
    bytes_ = terminal_text(text, code_page_);
    if (!bytes_.empty()) {
      setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
      return traits_type::to_int_type(*gptr());
    }
  }
  return traits_type::eof();
}

ConsoleState::ConsoleState(UINT code_page) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (is_console(out) || is_console(err)) {
    before.output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(code_page);
  }
  if (is_console(in)) {
    before.input_code_page = GetConsoleCP();
    SetConsoleCP(code_page);
  }
  // The progress bar redraws its line with escape sequences.
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    before.err = err;
    before.err_mode = mode;
    before.err_mode_changed = true;
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

ConsoleState::~ConsoleState() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  restore();
}

}  // namespace lexomir
