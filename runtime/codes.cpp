/*
 * Maps between single bytes and Unicode code points, and builds the text conversions on that.
 * CodePointOf and ByteOf are inverses over the codes that have a character, and AppendUtf8 writes
 * the code points out. Input that cannot be converted becomes "?" and the conversion goes on.
 * Utf8SequenceAt is the separate validity check, which Utf8Length applies from sequence to
 * sequence.
 */
#include "runtime/codes.h"

#include <array>

namespace tq {
namespace {

// Unicode code points of the codes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
// 0 marks 0x98, the one code without a character.
constexpr std::array<char32_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t CodePointOf(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpper[byte - 0x80];
}

// The inverse of CodePointOf: ASCII and the main Cyrillic range are computed, the rest is searched
// for in the table. -1 means that the code page lacks the character.
int ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return 0xC0 + static_cast<int>(cp - 0x0410);
  for (size_t i = 0; i < kUpper.size(); ++i)
    if (kUpper[i] == cp && cp != 0) return 0x80 + static_cast<int>(i);
  return -1;
}

// Three bytes are the most needed, since each code point from CodePointOf lies below 0x10000.
// U+0430, code 0xE0, takes the middle branch and gives D0 B0.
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

}  // namespace

std::string CharFromCode(int code) {
  if (code < 0 || code > 255) return {};
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int16_t CodeOfChar(std::string_view text) {
  if (text.empty()) return 0;
  // Through unsigned char, so that code 0xE0 comes back as 224 and not as a negative number.
  return static_cast<unsigned char>(text[0]);
}

std::string Cp1251FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    }
    // A lead byte of no known form leaves len at 0, and a sequence cut off by the end of the text
    // fails here before its missing bytes are read.
    bool valid = len > 0 && i + len <= utf8.size();
    for (size_t k = 1; valid && k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    if (valid && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                  (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back('?');
      // Only one byte is skipped, so a valid character right after a broken sequence is kept. A
      // three-byte character missing its last byte gives two "?".
      ++i;
      continue;
    }
    const int byte = ByteOf(cp);
    // A valid character outside the code page gives a single "?", however many bytes it took.
    out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
    i += len;
  }
  return out;
}

std::string Utf8FromCp1251(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char c : cp1251) {
    // 0 stands for both a real NUL and the code without a character; the byte itself tells them
    // apart below.
    const char32_t cp = CodePointOf(static_cast<unsigned char>(c));
    if (cp == 0 && c != '\0')
      out.push_back('?');
    else
      AppendUtf8(out, cp);
  }
  return out;
}

std::string LatinLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// The caller must keep `at` below the size, since the first byte is read unchecked.
size_t Utf8SequenceAt(std::string_view bytes, size_t at) {
  const auto b = static_cast<unsigned char>(bytes[at]);
  const size_t length = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
  // C0 and C1 could only begin overlong forms, and F5 upward only values beyond U+10FFFF.
  if (length == 0 || at + length > bytes.size() || b == 0xC0 || b == 0xC1 || b >= 0xF5) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(bytes[at + k]) & 0xC0) != 0x80) return 0;
  if (length > 1) {
    // No overlong forms or surrogates.
    const auto c1 = static_cast<unsigned char>(bytes[at + 1]);
    // After these four lead bytes the second byte has a narrower range: E0 80 would be overlong,
    // ED A0 begins a surrogate, and F4 90 lies beyond U+10FFFF.
    if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 >= 0xA0) || (b == 0xF0 && c1 < 0x90) ||
        (b == 0xF4 && c1 >= 0x90))
      return 0;
  }
  return length;
}

std::optional<size_t> Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const size_t length = Utf8SequenceAt(text, i);
    // One bad byte voids the whole count; the empty text counts as 0.
    if (length == 0) return std::nullopt;
    i += length;
  }
  return count;
}

}  // namespace tq
