#pragma once
// Low-level NBT encoding into a buffer the caller has sized: tag headers
// (id, 16-bit name length, name) and big-endian payloads. No bounds checks:
// every writer computes its size first and sizes the output once.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ardoven::nbt {

enum TagId : std::uint8_t {
  kEnd = 0,
  kByte = 1,
  kShort = 2,
  kInt = 3,
  kLong = 4,
  kFloat = 5,
  kDouble = 6,
  kByteArray = 7,
  kString = 8,
  kList = 9,
  kCompound = 10,
};

// Strings carry a 16-bit length; longer texts are cut (the program's own
// strings are far shorter).
inline constexpr std::size_t kMaxString = 65535;
inline std::size_t string_length(std::string_view s) { return std::min(s.size(), kMaxString); }

// Encoded size of a named tag's header.
constexpr std::size_t header_size(std::string_view name) { return 3 + name.size(); }

inline void put_be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
inline void put_be64(std::uint8_t* p, std::uint64_t v) {
  put_be32(p, static_cast<std::uint32_t>(v >> 32));
  put_be32(p + 4, static_cast<std::uint32_t>(v));
}

// Cursor over a pre-sized buffer.
class Writer {
 public:
  explicit Writer(std::uint8_t* p) : p_(p) {}
  std::uint8_t* pos() const { return p_; }

  void raw_byte(std::uint8_t v) { *p_++ = v; }
  void raw_be16(std::uint16_t v) {
    put_be16(p_, v);
    p_ += 2;
  }
  void raw_be32(std::uint32_t v) {
    put_be32(p_, v);
    p_ += 4;
  }
  void raw_be64(std::uint64_t v) {
    put_be64(p_, v);
    p_ += 8;
  }
  void raw_float(float v) { raw_be32(std::bit_cast<std::uint32_t>(v)); }
  void raw_double(double v) { raw_be64(std::bit_cast<std::uint64_t>(v)); }
  void raw_string(std::string_view s) {
    const std::size_t n = string_length(s);
    raw_be16(static_cast<std::uint16_t>(n));
    std::memcpy(p_, s.data(), n);
    p_ += n;
  }

  void header(TagId id, std::string_view name) {
    *p_++ = id;
    raw_string(name);
  }
  void byte_tag(std::string_view name, std::uint8_t v) {
    header(kByte, name);
    raw_byte(v);
  }
  void short_tag(std::string_view name, std::int16_t v) {
    header(kShort, name);
    raw_be16(static_cast<std::uint16_t>(v));
  }
  void int_tag(std::string_view name, std::int32_t v) {
    header(kInt, name);
    raw_be32(static_cast<std::uint32_t>(v));
  }
  void long_tag(std::string_view name, std::int64_t v) {
    header(kLong, name);
    raw_be64(static_cast<std::uint64_t>(v));
  }
  void float_tag(std::string_view name, float v) {
    header(kFloat, name);
    raw_float(v);
  }
  void double_tag(std::string_view name, double v) {
    header(kDouble, name);
    raw_double(v);
  }
  void string_tag(std::string_view name, std::string_view v) {
    header(kString, name);
    raw_string(v);
  }
  void list_header(std::string_view name, TagId element, std::uint32_t count) {
    header(kList, name);
    raw_byte(element);
    raw_be32(count);
  }
  void end() { raw_byte(kEnd); }

 private:
  std::uint8_t* p_;
};

// Same interface as Writer, but only counts the bytes. Encoders written as
// templates over the output type get a size function that always agrees with
// what they write.
class Counter {
 public:
  std::size_t size() const { return n_; }

  void raw_byte(std::uint8_t) { n_ += 1; }
  void raw_be16(std::uint16_t) { n_ += 2; }
  void raw_be32(std::uint32_t) { n_ += 4; }
  void raw_be64(std::uint64_t) { n_ += 8; }
  void raw_float(float) { n_ += 4; }
  void raw_double(double) { n_ += 8; }
  void raw_string(std::string_view s) { n_ += 2 + string_length(s); }

  void header(TagId, std::string_view name) { n_ += 1 + 2 + string_length(name); }
  void byte_tag(std::string_view name, std::uint8_t) { n_ += header_size(name) + 1; }
  void short_tag(std::string_view name, std::int16_t) { n_ += header_size(name) + 2; }
  void int_tag(std::string_view name, std::int32_t) { n_ += header_size(name) + 4; }
  void long_tag(std::string_view name, std::int64_t) { n_ += header_size(name) + 8; }
  void float_tag(std::string_view name, float) { n_ += header_size(name) + 4; }
  void double_tag(std::string_view name, double) { n_ += header_size(name) + 8; }
  void string_tag(std::string_view name, std::string_view v) { n_ += header_size(name) + 2 + string_length(v); }
  void list_header(std::string_view name, TagId, std::uint32_t) { n_ += header_size(name) + 5; }
  void end() { n_ += 1; }

 private:
  std::size_t n_ = 0;
};

}  // namespace ardoven::nbt
