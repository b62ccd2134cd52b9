#pragma once
// The widgets hold Unicode; the program's texts are GBK. These are the only crossings between the two.
#include <QString>
#include <string_view>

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

// How a multi-line box shows GBK text: one unit for each character as the decoder reads them (a lead byte
// 0x81-0xFE with a second byte it takes is one character; 0x80, 0xFF and a lead byte without such a second
// byte stand alone), and each line break (CR LF, CR or LF) as one '\n'. A character Unicode cannot hold
// shows as U+FFFD. So every unit of the box stands for a known run of bytes, and the units of a whole text
// are those of its decoding.
QString shown_form(std::string_view gbk);
// The units shown_form would give, without building it.
qsizetype shown_length(std::string_view gbk);
// Where the bytes of shown unit `unit` begin; gbk.size() at or past the end.
std::size_t byte_offset_of_unit(std::string_view gbk, qsizetype unit);
// Where the last character of gbk begins, walking from `from`, which must be where a character begins;
// gbk.size() when gbk is empty.
std::size_t last_character_start(std::string_view gbk, std::size_t from = 0);
// The GBK form of text from a box, one character for each unit (a character GBK cannot hold as "?") and a
// line break as CR LF, so that what the box holds maps back onto bytes unit by unit.
Text typed_form(const QString& text);

}  // namespace lexomir::ui
