#pragma once
// The window's open and save dialogs, started where the user keeps files (see window/dialog_folder.h) and
// remembering where the user went.
#include <QString>

#include "window/dialog_folder.h"

class QWidget;

namespace lexomir::ui {

// The file chosen to open, or empty when the user cancelled.
QString ask_file_to_open(QWidget* parent, DialogFolder& folder, const QString& caption,
                         const QString& filter);

// The file to save to, suggested as name in the start folder; empty when the user cancelled.
QString ask_file_to_save(QWidget* parent, DialogFolder& folder, const QString& caption, const QString& name,
                         const QString& filter);

}  // namespace lexomir::ui
