/*
 * Shows the system's item dialog for opening or saving a file and returns the chosen file's path.
 * ask_with enters COM for the length of the call, creates the dialog by its class id and passes it
 * to ask. ask applies the question's title, file types, proposed name and extension before showing
 * the dialog. Every failure along the way gives an empty result, just as a cancel does, so callers
 * handle both cases the same way.
 */
#include "app_win32/file_dialog.h"

#include <shobjidl.h>

#include "app_win32/com_ptr.h"

namespace lexomir::win32 {
namespace {

// Shows the dialog as the question describes it; the chosen file's path, or nothing.
std::optional<std::wstring> ask(IFileDialog& dialog, HWND owner, const FileQuestion& question,
                                FILEOPENDIALOGOPTIONS wanted) {
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.GetOptions(&options);
  // The dialog's own options are kept and the wanted ones added to them; FOS_FORCEFILESYSTEM
  // limits choices to items that have a file-system path, and FOS_NOCHANGEDIR leaves the process's
  // current directory as it was.
  dialog.SetOptions(options | wanted | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
  dialog.SetTitle(question.title.c_str());
  std::vector<COMDLG_FILTERSPEC> filters;
  for (const FileKind& kind : question.kinds) filters.push_back({kind.name.c_str(), kind.pattern.c_str()});
  if (!filters.empty()) {
    dialog.SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
    // The type index counts from one, so this selects the first kind.
    dialog.SetFileTypeIndex(1);
  }
  if (!question.file_name.empty()) dialog.SetFileName(question.file_name.c_str());
  if (!question.extension.empty()) dialog.SetDefaultExtension(question.extension.c_str());
  if (FAILED(dialog.Show(owner))) return std::nullopt;  // cancelled, or it could not show
  ComPtr<IShellItem> item;
  if (FAILED(dialog.GetResult(item.put()))) return std::nullopt;
  CoTaskText path;
  // The path string is freed by CoTaskText when it goes out of scope; it is copied into the
  // returned wstring first.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path.get()) return std::nullopt;
  return std::wstring(path.get());
}

template <typename Interface>
std::optional<std::wstring> ask_with(REFCLSID kind, REFIID interface_id, HWND owner,
                                     const FileQuestion& question, FILEOPENDIALOGOPTIONS wanted) {
  // Declared before the dialog pointer, so the dialog is released before COM is uninitialised at
  // the end of this call.
  const ComApartment com;
  if (!com.ok()) return std::nullopt;
  ComPtr<Interface> dialog;
  if (FAILED(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, interface_id, dialog.put_void()))) {
    return std::nullopt;
  }
  return ask(*dialog.get(), owner, question, wanted);
}

}  // namespace

std::optional<std::wstring> ask_file_to_open(HWND owner, const FileQuestion& question) {
  return ask_with<IFileOpenDialog>(CLSID_FileOpenDialog, IID_IFileOpenDialog, owner, question,
                                   FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
}

std::optional<std::wstring> ask_file_to_save(HWND owner, const FileQuestion& question) {
  return ask_with<IFileSaveDialog>(CLSID_FileSaveDialog, IID_IFileSaveDialog, owner, question,
                                   FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST);
}

}  // namespace lexomir::win32
