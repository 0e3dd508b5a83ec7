/*
 * Cuts UTF-8 text to a length counted in characters and turns typed text into numbers, with an
 * empty optional standing for refused input.
 */
#include "settings/text.h"

#include <charconv>

namespace ardoven {

std::string cut_to_chars(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters and
    // the cut falls before a lead byte: bytes C3 A9 61 with max_chars 1 are cut to C3 A9.
    bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation) {
      if (chars == max_chars) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12a"; ec refuses a value that does not fit 64
  // bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<long double> parse_decimal(std::string_view text) {
  std::string normal;
  bool point = false;
  bool digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if ((c == '-' || c == '+') && i == 0) {
      normal.push_back(c);
    } else if (c >= '0' && c <= '9') {
      normal.push_back(c);
      digit = true;
    } else if ((c == '.' || c == ',') && !point) {
      // from_chars reads the point whatever the locale, so "1,5" becomes "1.5"; a second separator
      // of either kind is refused below.
      normal.push_back('.');
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses empty text, a lone sign and a lone point, so view.front() below has a character to
  // read.
  if (!digit) return std::nullopt;
  std::string_view view = normal;
  if (view.front() == '+') view.remove_prefix(1);
  long double value = 0;
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != view.data() + view.size()) return std::nullopt;
  return value;
}

std::string not_an_integer_message(std::string_view text) {
  std::string message = "'";
  message += text;
  message += "' is not a valid integer value";
  return message;
}

}  // namespace ardoven
