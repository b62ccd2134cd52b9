#pragma once
// The system clipboard, written as ANSI text (GBK) for the programs that read CF_TEXT, with the same text
// as UTF-16 beside it, so that a reader on a system whose ANSI code page is not GBK gets the characters and
// not a misreading of the bytes.
#include <windows.h>

#include <string>

#include "text/text.h"

namespace lexomir::win32 {

// Nothing happens when the clipboard cannot be opened. An empty text leaves an empty text there.
void put_clipboard(HWND owner, const Text& gbk);
// Text that may hold characters GBK has not (a title from a workbook): UTF-16 whole, and as near as GBK
// comes in the ANSI text.
void put_clipboard(HWND owner, const std::wstring& text);
// The clipboard's text as UTF-16 (the system converts ANSI text that was put there); empty when it holds
// none.
std::wstring clipboard_text(HWND owner);

}  // namespace lexomir::win32
