#pragma once
// The system clipboard, written as ANSI text (GBK) for the programs that read CF_TEXT, with the same text
// as UTF-16 beside it, so that a reader on a system whose ANSI code page is not GBK gets the characters and
// not a misreading of the bytes.
#include <windows.h>

#include "text/text.h"

namespace lexomir::win32 {

// Nothing happens when the clipboard cannot be opened. An empty text leaves an empty text there.
void put_clipboard(HWND owner, const Text& gbk);

}  // namespace lexomir::win32
