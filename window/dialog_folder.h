#pragma once
// Where the window's open and save dialogs start: the user's documents folder the first time, then the folder
// the user last took a file from or saved one to, remembered in the data folder between runs. Never the
// program's own folder, which a user may not write.
#include <string>

namespace lexomir::ui {

class DialogFolder {
 public:
  // data_folder: where the last folder is remembered (nothing is remembered between runs when empty);
  // documents: where dialogs start until the user has gone somewhere.
  DialogFolder(std::string data_folder, std::string documents);

  // The folder a dialog starts in: the last one while it still exists, else the documents folder.
  std::string start() const;
  // A file name suggested in the start folder.
  std::string suggested(const std::string& name) const;
  // The user chose this file in a dialog: its folder is where the next dialog starts.
  void went_to(const std::string& file);

  // The file the last folder is kept in.
  std::string memory_file() const;

 private:
  std::string data_folder_;
  std::string documents_;
};

// The folder of a file's path (UTF-8, either separator); empty when the path names none.
std::string folder_of_file(const std::string& file);

}  // namespace lexomir::ui
