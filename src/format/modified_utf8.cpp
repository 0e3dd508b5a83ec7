/*
 * Converts between standard UTF-8 and the modified form, in which U+0000 takes two bytes and a
 * character beyond U+FFFF is a surrogate pair of three bytes each. Both directions step through
 * the text with decode_one, which accepts only standard UTF-8, so from_modified_utf8 has to look
 * for the special forms first. Malformed input never fails a conversion: U+FFFD takes its place.
 */
#include "format/modified_utf8.h"

#include <cstdint>

namespace ardoven {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[i]; returns its length in bytes, or 0 when
// the bytes there are no well-formed UTF-8.
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& out) {
  // Plain char may be signed, which would upset the comparisons and shifts below. The caller must
  // pass an i inside the text.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  std::size_t len;
  char32_t c;
  char32_t min;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest value that needs this length; it exposes overlong forms such as C0 80,
    // which decodes to 0.
    len = 2, c = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3Fu);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return len;
}

// One UTF-16 unit (or U+0000) in one to three bytes, as the game writes it.
void put_unit(std::string& out, char32_t u) {
  // Zero is kept out of the one-byte case and becomes C0 80, so the output holds no zero byte. u
  // must not exceed 0xFFFF, the most that three bytes can carry.
  if (u != 0 && u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// A UTF-16 surrogate written as three bytes (ED A0..BF 80..BF), which plain
// UTF-8 forbids and modified UTF-8 uses for characters beyond U+FFFF.
bool decode_surrogate(std::string_view text, std::size_t i, char32_t& out) {
  // Also covers the search for a second half at the very end of the text, where i may equal the
  // size.
  if (i + 3 > text.size()) return false;
  const auto b0 = static_cast<unsigned char>(text[i]);
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  const auto b2 = static_cast<unsigned char>(text[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return false;
  // ED A0 BD gives 0xD000 | 0x800 | 0x3D, which is 0xD83D.
  out = 0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
  return true;
}

// Writes standard UTF-8, so unlike put_unit it gives U+0000 one byte and characters beyond U+FFFF
// four.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  // Empty text is valid, as the loop then finds nothing to refuse.
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t len = decode_one(text, i, c);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string to_modified_utf8(std::string_view utf8) {
  std::string out;
  // Half as much again fits text made of four-byte characters, which grow to six; the string still
  // grows by itself if more is needed.
  out.reserve(utf8.size() + utf8.size() / 2);
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    std::size_t len = decode_one(utf8, i, c);
    if (len == 0) {
      c = kReplacement;
      // Skips one byte only, so decoding resumes at the next byte and the loop always advances.
      len = 1;
    }
    i += len;
    if (c >= 0x10000) {
      // U+1F600 leaves v = 0xF600, which splits into 0xD83D and 0xDE00.
      const char32_t v = c - 0x10000;
      put_unit(out, 0xD800 + (v >> 10));
      put_unit(out, 0xDC00 + (v & 0x3FF));
    } else {
      put_unit(out, c);
    }
  }
  return out;
}

std::string from_modified_utf8(std::string_view modified) {
  std::string out;
  out.reserve(modified.size());
  for (std::size_t i = 0; i < modified.size();) {
    char32_t high;
    char32_t low;
    if (decode_surrogate(modified, i, high)) {
      // Only a high half directly followed by a low half makes a character: 0xD83D and 0xDE00 give
      // back 0x1F600. Otherwise just three bytes are skipped, so that whatever follows is examined
      // in its own right.
      if (high < 0xDC00 && decode_surrogate(modified, i + 3, low) && low >= 0xDC00) {
        put_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
      } else {
        put_utf8(out, kReplacement);  // half a pair
        i += 3;
      }
      continue;
    }
    // Must precede decode_one, which refuses C0 80 as overlong and would leave two replacement
    // characters for one U+0000.
    if (static_cast<unsigned char>(modified[i]) == 0xC0 && i + 1 < modified.size() &&
        static_cast<unsigned char>(modified[i + 1]) == 0x80) {
      out.push_back('\0');
      i += 2;
      continue;
    }
    char32_t c;
    std::size_t len = decode_one(modified, i, c);
    if (len == 0) {
      c = kReplacement;
      len = 1;
    }
    put_utf8(out, c);
    i += len;
  }
  return out;
}

}  // namespace ardoven
