/*
 * Reads the skin engine and numbered skins out of the program's Qt resources when asked; a
 * resource that won't open gives an empty string.
 */
#include "app/carried_files.h"

#include <QFile>
#include <QString>

namespace lexomir::ui {
namespace {

std::string read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

}  // namespace

CarriedFiles carried_files() {
  return {
      [] { return read_resource(QStringLiteral(":/lexomir/jedata.dll")); },
      [](int skin) {
        // The number is padded to two digits, so skin 7 reads skins/07.she.
        return read_resource(QStringLiteral(":/lexomir/skins/%1.she").arg(skin, 2, 10, QLatin1Char('0')));
      },
  };
}

}  // namespace lexomir::ui
