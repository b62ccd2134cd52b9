#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace lexomir::ui {

QString qt_translation_locale(const QLocale& system) {
  // Every caption of the window is Simplified Chinese, whatever the system's language: under an English or
  // any other locale, Qt's own English buttons would sit beside Chinese ones, and a user who reads the
  // window reads zh_CN. A Chinese system that reads Traditional characters gets those instead: its user
  // reads the window too, and knows the dialogs in the script the rest of the system uses.
  if (system.language() == QLocale::Chinese) {
    const QLocale::Territory where = system.territory();
    if (system.script() == QLocale::TraditionalChineseScript || where == QLocale::Taiwan ||
        where == QLocale::HongKong || where == QLocale::Macao) {
      return QStringLiteral("zh_TW");
    }
  }
  return QStringLiteral("zh_CN");
}

bool install_qt_translation(QCoreApplication& application, const QLocale& system) {
  const QString name = QStringLiteral("qtbase_") + qt_translation_locale(system);
  // Beside the program first (a bundle that carries its own), then where this Qt keeps its translations
  // (on Debian, qt6-translations-l10n's /usr/share/qt6/translations).
  const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  auto* translator = new QTranslator(&application);
  for (const QString& folder : folders) {
    if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) return true;
  }
  delete translator;
  return false;
}

}  // namespace lexomir::ui
