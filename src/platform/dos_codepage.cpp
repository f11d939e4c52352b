// Code page 437 table and the conversions of file names between it and UTF-8.
#include "platform/dos_codepage.h"

#include <array>

namespace {

// Unicode code points of CP437 bytes 0x80 to 0xFF.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Lower-case CP437 letters with an upper-case partner in the code page.
struct CasePair {
  uint8_t lower, upper;
};
// Accented lower-case letters missing here, such as 0x83, have no capital in the code page and
// stay as they are. No lower-case byte is listed twice, so the first match settles it.
constexpr std::array<CasePair, 8> kCp437CasePairs = {{
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
}};

// Searches the upper half in order and returns 0x80 plus the index: 0x00E9 is at index 2, so it
// gives 0x82. The result is -1 when the code page lacks the character.
int Cp437FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (size_t i = 0; i < kCp437High.size(); ++i)
    if (kCp437High[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Writes at most three bytes, enough for the code page table, whose entries stay below 0x10000; a
// larger code point would need a four-byte form. 0x00E9 becomes C3 A9, and 0x2592 becomes E2 96
// 92.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 if it is not one.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b0 = byte(i);
  size_t len;
  char32_t min;
  // Lead bytes C0 and C1 could start only overlong forms, and those above F4 lie past the Unicode
  // range. ASCII bytes return 0 as well, so the caller has to handle them first.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  // The length is checked before the continuation bytes are read, so a sequence cut off at the end
  // of the name is refused.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are refused too.
  // `cp` may already have been changed when 0 is returned, so look at the length first.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string DosHostToCp437(std::string_view host) {
  std::string out;
  // Each sequence yields one byte, so the result is never longer than the input.
  out.reserve(host.size());
  for (size_t i = 0; i < host.size();) {
    auto b = static_cast<uint8_t>(host[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t cp;
    size_t len = DecodeUtf8(host, i, cp);
    if (len == 0) {
      // Skips just this byte, so decoding picks up again at the next one: C3 followed by 41 keeps
      // C3 and then reads 'A'.
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int c = Cp437FromCodePoint(cp);
    // Different host names can become the same text here, since each character without a code page
    // form turns into the same '_'.
    out.push_back(c < 0 ? '_' : static_cast<char>(c));
    i += len;
  }
  return out;
}

std::string DosCp437ToHost(std::string_view cp437) {
  std::string out;
  // A starting size only: a byte from 0x80 up grows to two or three bytes.
  out.reserve(cp437.size());
  for (char ch : cp437) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x80)
      out.push_back(ch);
    else
      AppendUtf8(out, kCp437High[b - 0x80]);
  }
  return out;
}

uint8_t DosUpperChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 0x80)
    for (const CasePair& p : kCp437CasePairs)
      if (p.lower == c) return p.upper;
  return c;
}

std::string DosUpperName(std::string_view name) {
  std::string out(name);
  // Works byte by byte, so the name must already be CP437. In UTF-8 text the pair C3 A4 would have
  // its second byte changed to A5, a different letter.
  for (char& ch : out) ch = static_cast<char>(DosUpperChar(static_cast<uint8_t>(ch)));
  return out;
}
