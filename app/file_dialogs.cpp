/*
 * Wraps Qt's open and save dialogs, always using Qt's own rather than the native ones. Each dialog
 * starts at the DialogFolder's folder and tells the folder where the user went. Paths cross
 * between DialogFolder's std::string and QString in the file system's encoding.
 */
#include "app/file_dialogs.h"

#include <QFile>
#include <QFileDialog>

namespace lexomir::ui {
namespace {

QString shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// A cancelled dialog returns empty and leaves the folder as it was.
QString remembered(DialogFolder& folder, const QString& path) {
  if (!path.isEmpty()) folder.went_to(QFile::encodeName(path).toStdString());
  return path;
}

}  // namespace

QString ask_file_to_open(QWidget* parent, DialogFolder& folder, const QString& caption,
                         const QString& filter) {
  return remembered(folder, QFileDialog::getOpenFileName(parent, caption, shown(folder.start()), filter,
                                                         nullptr, QFileDialog::DontUseNativeDialog));
}

QString ask_file_to_save(QWidget* parent, DialogFolder& folder, const QString& caption, const QString& name,
                         const QString& filter) {
  return remembered(folder,
                    QFileDialog::getSaveFileName(parent, caption, shown(folder.suggested(name.toStdString())),
                                                 filter, nullptr, QFileDialog::DontUseNativeDialog));
}

}  // namespace lexomir::ui
