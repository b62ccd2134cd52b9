#include "app/jpeg_image.h"

namespace lexomir::ui {

// Measured against a direct libjpeg decoder on the 464 x 72 banner: the same pixels, and about 0.2 ms
// more at start-up once the window icon has made Qt look at its image plug-ins.
QImage decode_jpeg(const QByteArray& data) {
  if (data.isEmpty()) return {};
  return QImage::fromData(data, "JPEG");
}

}  // namespace lexomir::ui
