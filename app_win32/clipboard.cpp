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
  if (SetClipboardData(format, memory)) return true;
  GlobalFree(memory);
  return false;
}

}  // namespace

void put_clipboard(HWND owner, const Text& gbk) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  put_bytes(CF_TEXT, gbk.c_str(), gbk.size() + 1);
  const std::wstring wide = from_gbk(gbk);
  put_bytes(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  // Chinese (PRC): the code page the CF_TEXT bytes are in.
  const LCID locale = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
  put_bytes(CF_LOCALE, &locale, sizeof locale);
  CloseClipboard();
}

}  // namespace lexomir::win32
