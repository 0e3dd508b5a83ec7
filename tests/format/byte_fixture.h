#pragma once
// Byte fixtures for the format tests, written as hex text and ASCII pieces
// so that they read like the byte layouts they freeze.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ardoven::testing {

class Bytes {
 public:
  // Hex digits, spaces ignored: hex("0A 00 05").
  Bytes& hex(std::string_view digits) {
    int nibble = -1;
    for (char c : digits) {
      if (c == ' ') continue;
      const int v = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                             : -1;
      if (v < 0) throw std::invalid_argument("bad hex digit");
      if (nibble < 0) {
        nibble = v;
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
        nibble = -1;
      }
    }
    if (nibble >= 0) throw std::invalid_argument("odd number of hex digits");
    return *this;
  }
  // ASCII text without a length.
  Bytes& ascii(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  const std::vector<std::uint8_t>& get() const { return bytes_; }
  operator const std::vector<std::uint8_t>&() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

inline std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t n) {
  if (from + n > v.size()) throw std::out_of_range("slice beyond the buffer");
  return {v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

inline std::uint32_t read_be32(const std::vector<std::uint8_t>& v, std::size_t at) {
  return (std::uint32_t{v.at(at)} << 24) | (std::uint32_t{v.at(at + 1)} << 16) | (std::uint32_t{v.at(at + 2)} << 8) |
         v.at(at + 3);
}

}  // namespace ardoven::testing
