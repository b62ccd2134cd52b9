/*
 * Converts between QString and GBK bytes and maps positions between the two, counting CR LF as one
 * character so GBK characters and shown units line up. from_gbk and to_gbk go through the codepage
 * converter's wide form, taken as UTF-16 units. shown_form and typed_form compare the converted
 * length with the count made by character_bytes. When the two differ, they convert one character
 * at a time, so bad bytes become U+FFFD and unconvertible characters become '?'. Breaks are LF on
 * the Qt side and CR LF on the GBK side.
 */
#include "app/gbk_string.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/gbk_pairs.h"
#include "text/codepage.h"

namespace lexomir::ui {

QString from_gbk(const Text& text) {
  if (text.empty()) return {};
  const Bytes wide = to_wide(text, kCodePageGbk);
  // The wide text ends in a zero unit that is not part of the string; copy out, as the bytes need not be
  // aligned for char16_t.
  qsizetype units = static_cast<qsizetype>(wide.size() / 2);
  // Two bytes make a unit, and the terminating zero is taken off; an odd trailing byte is lost in
  // the division.
  if (units > 0) --units;
  QString out(units, Qt::Uninitialized);
  std::memcpy(out.data(), wide.data().data(), static_cast<std::size_t>(units) * 2);
  // A zero unit inside the text also ends the string.
  if (const qsizetype nul = out.indexOf(QChar(0)); nul >= 0) out.truncate(nul);
  return out;
}

Text to_gbk(const QString& text) {
  if (text.isEmpty()) return {};
  // The copy is followed by two zero bytes, a terminator passed to from_wide along with the text.
  std::string wide(static_cast<std::size_t>(text.size()) * 2 + 2, '\0');
  std::memcpy(wide.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
  return from_wide(Bytes(std::move(wide)), kCodePageGbk);
}

// Breaks are made CR LF first, so "a\nb" counts 4 bytes.
int gbk_length(const QString& text) { return static_cast<int>(to_gbk(with_crlf_breaks(text)).size()); }

// CR, LF, CR LF and the paragraph separator each become one CR LF: "a\r\nb\rc" gives
// "a\r\nb\r\nc".
QString with_crlf_breaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      out += QLatin1String("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

bool is_break(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// Bytes of the character at gbk[at] as the decoder reads it, a CR LF counting as one.
std::size_t character_bytes(std::string_view gbk, std::size_t at) {
  // The last byte always counts alone, even when it could start a pair.
  if (at + 1 >= gbk.size()) return 1;
  const auto byte = static_cast<unsigned char>(gbk[at]);
  const auto next = static_cast<unsigned char>(gbk[at + 1]);
  return (byte == '\r' && next == '\n') || platform::takes_pair(byte, next) ? 2 : 1;
}

}  // namespace

// With CR LF and each lead-and-trail pair counted once, "a\r\n" followed by one two-byte character
// is 3 units from 5 bytes.
qsizetype shown_length(std::string_view gbk) {
  qsizetype units = 0;
  for (std::size_t at = 0; at < gbk.size(); at += character_bytes(gbk, at)) ++units;
  return units;
}

std::size_t byte_offset_of_unit(std::string_view gbk, qsizetype unit) {
  std::size_t at = 0;
  // A unit past the last character stops at gbk.size().
  for (; unit > 0 && at < gbk.size(); --unit) at += character_bytes(gbk, at);
  return at;
}

QString shown_form(std::string_view gbk) {
  if (gbk.empty()) return {};
  QString out = from_gbk(Text(gbk));
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (out.size() == shown_length(gbk)) return out;  // each character gave one unit
  // Malformed bytes: the converter read some pair as two characters. One character at a time instead.
  out.clear();
  for (std::size_t at = 0; at < gbk.size();) {
    const std::size_t bytes = character_bytes(gbk, at);
    const std::string_view character = gbk.substr(at, bytes);
    if (character[0] == '\r' || character[0] == '\n') {
      out += QLatin1Char('\n');
    } else {
      const QString unit = from_gbk(Text(character));
      // Bytes that don't give exactly one unit show as U+FFFD, keeping one unit per counted
      // character so offsets from byte_offset_of_unit still match.
      out += unit.size() == 1 ? unit.at(0) : QChar(QChar::ReplacementCharacter);
    }
    at += bytes;
  }
  return out;
}

// Walks forward from from, clamped to the last byte, by whole characters, and returns where the
// last one starts. Empty bytes give 0.
std::size_t last_character_start(std::string_view gbk, std::size_t from) {
  if (gbk.empty()) return gbk.size();
  std::size_t at = std::min(from, gbk.size() - 1);
  for (std::size_t next = at + character_bytes(gbk, at); next < gbk.size();
       next += character_bytes(gbk, next))
    at = next;
  return at;
}

Text typed_form(const QString& text) {
  Text gbk = to_gbk(with_crlf_breaks(text));
  // The fast path is kept only when the GBK character count equals the QString's unit count.
  if (shown_length(gbk) == text.size()) return gbk;
  gbk.clear();
  for (const QChar c : text) {
    if (is_break(c)) {
      gbk += "\r\n";
      continue;
    }
    const Text one = to_gbk(QString(c));
    // Each QChar must become one GBK character that is not a bare CR or LF; otherwise '?' stands
    // in, keeping one character per QChar.
    gbk += !one.empty() && shown_length(one) == 1 && one != "\r" && one != "\n" ? one : Text("?");
  }
  return gbk;
}

}  // namespace lexomir::ui
