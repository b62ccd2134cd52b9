#pragma once
// The folder for the skin file when the system gives no private runtime folder. The temporary folder is
// shared by every user: a name there may already be held by someone else, so the folder is ours only after
// it has been made and checked.
#include <string>

namespace lexomir::ui {

// Whether path is a folder itself (not a link to one), owned by this user, that no one else may enter.
bool is_private_folder(const std::string& path);

// "lexomir-UID" in shared_dir, made with mode 0700 when missing (a folder of ours with a wider mode is
// narrowed); when that name is held by anything else, a fresh folder with a unique name beside it. Empty
// when neither can be had.
std::string private_folder_in(const std::string& shared_dir);

}  // namespace lexomir::ui
