#include "app_win32/ui_font.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwchar>

namespace lexomir::win32 {
namespace {

// Windows' own UI faces for Chinese first, then the older ones every Chinese Windows has, then faces that
// Linux systems (and so Wine) commonly carry.
constexpr std::array<const wchar_t*, 9> kPreferred = {
    L"Microsoft YaHei UI",
    L"Microsoft YaHei",
    L"SimSun",
    L"NSimSun",
    L"SimHei",
    L"DengXian",
    L"Noto Sans CJK SC",
    L"Source Han Sans SC",
    L"WenQuanYi Micro Hei",
};

// The smallest font the window shrinks to: below it Chinese characters are no longer legible.
constexpr int kSmallestPixels = 9;

int CALLBACK collect_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto& faces = *reinterpret_cast<std::vector<std::wstring>*>(data);
  const std::wstring face = font->lfFaceName;
  if (!face.empty() && face.front() != L'@' && std::find(faces.begin(), faces.end(), face) == faces.end())
    faces.push_back(face);
  return 1;
}

// The faces are listed once: a font installed while the program runs is not worth a second look.
const std::vector<std::wstring>& installed_chinese_faces() {
  static const std::vector<std::wstring> faces = chinese_faces();
  return faces;
}

void set_face(LOGFONTW& font, const std::wstring& face) {
  font.lfCharSet = GB2312_CHARSET;
  const std::size_t length = std::min(face.size(), std::size(font.lfFaceName) - 1);
  std::wmemcpy(font.lfFaceName, face.c_str(), length);
  font.lfFaceName[length] = L'\0';
}

int character_pixels(HFONT font) {
  LOGFONTW described{};
  GetObjectW(font, sizeof described, &described);
  return std::abs(described.lfHeight);
}

int screen_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

std::vector<std::wstring> chinese_faces() {
  std::vector<std::wstring> faces;
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, &collect_face, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);
  return faces;
}

std::wstring choose_chinese_face(std::span<const std::wstring> installed) {
  for (const wchar_t* preferred : kPreferred) {
    for (const std::wstring& face : installed) {
      if (_wcsicmp(face.c_str(), preferred) == 0) return face;
    }
  }
  return installed.empty() ? std::wstring() : installed.front();
}

HFONT create_window_font(int dpi) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // The stock font is made for the system's DPI, which a window on another monitor, or one whose DPI
  // changed, does not have.
  font.lfHeight = MulDiv(font.lfHeight, dpi, screen_dpi());
  static const std::wstring face = choose_chinese_face(installed_chinese_faces());
  if (!face.empty()) set_face(font, face);
  return CreateFontIndirectW(&font);
}

int line_height(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight;
}

HFONT create_font_fitting(const LOGFONTW& base, int lines, int height) {
  LOGFONTW font = base;
  // A negative height is the characters' own height; a positive one the cell's, which is what must fit.
  int pixels = std::abs(font.lfHeight);
  if (pixels == 0) pixels = height / std::max(lines, 1);
  for (;; --pixels) {
    font.lfHeight = -pixels;
    HFONT made = CreateFontIndirectW(&font);
    if (!made || pixels <= kSmallestPixels || lines * line_height(made) <= height) return made;
    DeleteObject(made);
  }
}

HFONT create_label_font(const LOGFONTW& base, int lines, int height) {
  HFONT best = create_font_fitting(base, lines, height);
  // A face whose lines are no taller than its characters (SimSun) keeps the text at the window's size where
  // a face with tall lines (YaHei) must shrink it.
  for (const wchar_t* face : {L"SimSun", L"NSimSun"}) {
    const auto& installed = installed_chinese_faces();
    if (std::none_of(installed.begin(), installed.end(),
                     [&](const std::wstring& name) { return _wcsicmp(name.c_str(), face) == 0; }))
      continue;
    LOGFONTW other = base;
    set_face(other, face);
    HFONT candidate = create_font_fitting(other, lines, height);
    if (candidate && (!best || character_pixels(candidate) > character_pixels(best)))
      std::swap(best, candidate);
    if (candidate) DeleteObject(candidate);
  }
  return best;
}

}  // namespace lexomir::win32
