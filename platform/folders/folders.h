#pragma once
// The folders the window program starts from: its own, the user's documents, and the user's private folder
// for temporary files.
// Paths are UTF-8. (The data folder, which the command-line tool shares, is files.h's program_data_folder.)
#include <string>

namespace lexomir::platform {

// The folder of the running program's own file, without a trailing separator; empty when unknown.
std::string program_folder();

// The current user's folder for temporary files, for files no one else may plant or read: on Linux the
// runtime folder (XDG_RUNTIME_DIR) when it is the user's alone, else a private folder of our own in the
// temporary folder ($TMPDIR, else /tmp); on Windows the folder GetTempPath reports, which is the user's own.
// As the system reports it, with or without a trailing separator; empty when there is none.
std::string user_temp_folder();

// Where the user keeps documents, for a file dialog to start in (never the program's folder, which a user may
// not write): on Linux the XDG documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, as Qt and the desktop
// read it), else ~/Documents when there is one, else the home folder; on Windows the known folder Documents.
// Empty when none is known.
std::string documents_folder();

// `name` in `folder` with exactly one separator between; the bare name when folder is empty.
std::string path_in(const std::string& folder, const std::string& name);

// Whether path is a folder itself (not a link to one) that only this user owns and may enter.
bool is_private_folder(const std::string& path);

// A folder of this user's alone inside shared_dir, which others may write to as well: "lexomir-UID", made
// with mode 0700 when missing (a folder of ours with a wider mode is narrowed); when that name is held by
// anything else, a fresh folder with a unique name beside it. Empty when neither can be had. On Windows
// shared_dir itself, the temporary folder being the user's own there.
std::string private_folder_in(const std::string& shared_dir);

}  // namespace lexomir::platform
