#pragma once
// Strings of the game's NBT files are "modified UTF-8": U+0000 is written as
// C0 80, and a character beyond the Basic Multilingual Plane as its two
// UTF-16 surrogates of three bytes each (never as one four-byte sequence).
#include <string>
#include <string_view>

namespace ardoven {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF,
// no cut sequences.
bool is_valid_utf8(std::string_view text);

// The modified UTF-8 form of a UTF-8 text. A byte that starts no valid
// sequence becomes U+FFFD, so the output is always readable by the game.
std::string to_modified_utf8(std::string_view utf8);

// The UTF-8 form of a modified UTF-8 text (surrogate pairs joined, C0 80
// back to U+0000). Plain UTF-8 passes unchanged; bytes that are neither
// become U+FFFD, so the output is always valid UTF-8.
std::string from_modified_utf8(std::string_view modified);

}  // namespace ardoven
