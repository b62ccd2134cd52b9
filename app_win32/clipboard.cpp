/*
 * Writes one text to the clipboard in three forms at once: GBK bytes as CF_TEXT, the same text as
 * UTF-16, and a locale that names the code page of those bytes. It also reads the clipboard back
 * as UTF-16. Each public put converts its text into the other encoding, and put_both then fills
 * the clipboard in a single open, empty and close.
 */
#include "app_win32/clipboard.h"

#include <cstring>
#include <string>

#include "app_win32/wide_text.h"

namespace lexomir::win32 {
namespace {

bool put_bytes(UINT format, const void* bytes, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return false;
  std::memcpy(GlobalLock(memory), bytes, size);
  GlobalUnlock(memory);
  // Once SetClipboardData succeeds, the system owns the memory; it is freed here only on failure.
  if (SetClipboardData(format, memory)) return true;
  GlobalFree(memory);
  return false;
}

void put_both(HWND owner, const Text& gbk, const std::wstring& wide) {
  if (!OpenClipboard(owner)) return;
  // Emptying the clipboard also makes the owner window the clipboard's owner, which
  // SetClipboardData needs.
  EmptyClipboard();
  put_bytes(CF_TEXT, gbk.c_str(), gbk.size() + 1);
  put_bytes(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  // Chinese (PRC): the code page the CF_TEXT bytes are in.
  const LCID locale = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
  put_bytes(CF_LOCALE, &locale, sizeof locale);
  CloseClipboard();
}

}  // namespace

void put_clipboard(HWND owner, const Text& gbk) { put_both(owner, gbk, from_gbk(gbk)); }

void put_clipboard(HWND owner, const std::wstring& text) { put_both(owner, to_gbk(text), text); }

std::wstring clipboard_text(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace lexomir::win32
