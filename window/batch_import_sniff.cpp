/*
 * Three checks the import makes before it takes a file as text: refusal_by_signature on its first
 * bytes, looks_binary on the decoded UTF-8, and plausible_utf16 on bytes guessed to be UTF-16
 * without a byte-order mark.
 */
#include "window/batch_import_sniff.h"

namespace lexomir::ui {
namespace {

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

std::optional<std::string> refusal_by_signature(std::string_view head, bool named_xlsx) {
  // The signatures are tried in this order, and the first that matches gives the message.
  if (starts_with(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || starts_with(head, "\xD0\xCF\x11\xE0")) {
    return "这是旧版 Excel 文件（.xls），请另存为 .xlsx 后导入";
  }
  if (starts_with(head, "PK\x03\x04") || starts_with(head, "PK\x05\x06")) {
    if (named_xlsx) return std::nullopt;
    return "这是 Excel 工作簿（.xlsx）或压缩文件，只是扩展名不对：请把扩展名改回 .xlsx 后导入";
  }
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return "这是 PNG 图片，不是文本文件";
  if (starts_with(head, "\xFF\xD8\xFF")) return "这是 JPEG 图片，不是文本文件";
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return "这是 GIF 图片，不是文本文件";
  if (starts_with(head, "%PDF-")) return "这是 PDF 文件，不是文本文件";
  if (starts_with(head, "{\\rtf")) return "这是 RTF 文档，请在 Word 或写字板里另存为文本文件后导入";
  if (starts_with(head, "Rar!") || starts_with(head, "7z\xBC\xAF\x27\x1C") || starts_with(head, "\x1F\x8B")) {
    return "这是压缩文件，不是文本文件";
  }
  // A file named .xlsx that is no zip is refused, even when no other signature matches.
  if (named_xlsx) return "这不是 Excel 工作簿（.xlsx）";
  return std::nullopt;
}

bool looks_binary(std::string_view utf8, bool decoded_from_other) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return true;
    // U+FFFD: a byte or a lone surrogate the file's encoding cannot hold; text saved by an editor has none.
    if (decoded_from_other && c == 0xEF && utf8.substr(i, 3) == "\xEF\xBF\xBD") return true;
  }
  return false;
}

bool plausible_utf16(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    const bool low_half = (i % 2 == 0) != big_endian;
    // Little-endian wants each line feed at an even index with a zero after it, big-endian at an
    // odd index with a zero before it: "A", zero, line feed, zero passes as little-endian. The
    // even length keeps i + 1 and i - 1 in range.
    const std::size_t other = low_half ? (big_endian ? i - 1 : i + 1) : 0;
    if (!low_half || bytes[other] != '\0') return false;
  }
  return true;
}

}  // namespace lexomir::ui
