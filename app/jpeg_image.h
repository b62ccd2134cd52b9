#pragma once
// Decodes the banner's JPEG with Qt's own image reader (its JPEG plug-in sits on libjpeg-turbo). A broken
// file gives a null image.
#include <QByteArray>
#include <QImage>

namespace lexomir::ui {

QImage decode_jpeg(const QByteArray& data);

}  // namespace lexomir::ui
