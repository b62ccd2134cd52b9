#pragma once
// The widgets hold Unicode; the program's texts are GBK. These are the only crossings between the two.
#include <QString>

#include "text/text.h"

namespace lexomir::ui {

QString from_gbk(const Text& text);
Text to_gbk(const QString& text);
// Bytes the text takes in GBK, as the question box's input limit counts them: a line break counts as the
// CR LF that the box gives the methods.
int gbk_length(const QString& text);
// Every line break (CR LF, CR, LF or a paragraph separator) as CR LF, the way a Windows edit box hands out
// its lines; the methods and the byte limit see this form whatever the widget keeps inside.
QString with_crlf_breaks(const QString& text);

}  // namespace lexomir::ui
