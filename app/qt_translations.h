#pragma once
// Qt's own words (the buttons of a question box, the file dialog's "Look in" and "File name") in the language
// the window speaks, so that a dialog never reads half English beside the Chinese window.
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace lexomir::ui {

// The Qt translation that matches the window for a system of this locale: "zh_TW" where Traditional
// characters are read (Taiwan, Hong Kong, Macao, or the Traditional script named), else "zh_CN".
QString qt_translation_locale(const QLocale& system);

// Loads Qt's base translation for the system's locale into the application; false when the translation
// files are not installed (Qt's English then stays).
bool install_qt_translation(QCoreApplication& application, const QLocale& system = QLocale::system());

}  // namespace lexomir::ui
