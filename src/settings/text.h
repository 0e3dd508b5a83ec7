#pragma once
// Small text helpers shared by the settings code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardoven {

// The first max_chars characters of a UTF-8 text (a character is a lead byte
// with its continuation bytes); a shorter text is returned whole.
std::string cut_to_chars(std::string_view text, std::size_t max_chars);

// A whole decimal number: optional "-" or "+", digits, nothing else (no
// spaces). Empty on anything else or when it does not fit.
std::optional<std::int64_t> parse_integer(std::string_view text);

// A decimal number with "." or "," as the decimal point, whatever the locale;
// no exponent, no spaces. Empty on anything else.
std::optional<long double> parse_decimal(std::string_view text);

// The platform's conversion message for a text that is not a whole number:
// "'abc' is not a valid integer value".
std::string not_an_integer_message(std::string_view text);

}  // namespace ardoven
