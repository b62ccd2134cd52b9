#pragma once
// The system's own file dialogs (the common item dialogs), for choosing a file to read or a place to write.
// Nothing comes back when the user cancels, and also when the dialogs cannot be made: the caller then does
// nothing, as after a cancel.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace lexomir::win32 {

struct FileKind {
  std::wstring name;     // "Excel 工作簿"
  std::wstring pattern;  // "*.xlsx", several joined by ';'
};

struct FileQuestion {
  std::wstring title;
  std::vector<FileKind> kinds;  // the first is chosen when the dialog opens
  std::wstring file_name;       // proposed name, for saving
  std::wstring extension;       // added when the user types a name without one, for saving ("xlsx")
};

// A file that exists, to read.
std::optional<std::wstring> ask_file_to_open(HWND owner, const FileQuestion& question);
// A file to write; the dialog has asked already whether to replace one that exists.
std::optional<std::wstring> ask_file_to_save(HWND owner, const FileQuestion& question);

}  // namespace lexomir::win32
