#pragma once
// A small NBT decoder for the tests, written independently of the encoders:
// it turns a buffer into a tree that keeps tag order and byte offsets, and
// throws on anything malformed or truncated.
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ardoven::testing {

struct NbtTag {
  int type = 0;
  std::string name;
  std::size_t offset = 0;           // where the tag (or list element) starts
  std::int64_t integer = 0;         // Byte, Short, Int, Long
  double real = 0;                  // Float, Double
  std::string text;                 // String
  std::vector<std::uint8_t> bytes;  // Byte array
  int element_type = 0;             // List
  std::vector<NbtTag> items;        // List elements or Compound children, in order

  const NbtTag& operator[](const std::string& child) const {
    for (const NbtTag& t : items) {
      if (t.name == child) return t;
    }
    throw std::out_of_range("no tag " + child + " in " + name);
  }
  bool has(const std::string& child) const {
    for (const NbtTag& t : items) {
      if (t.name == child) return true;
    }
    return false;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const NbtTag& t : items) n.push_back(t.name);
    return n;
  }
};

class NbtReader {
 public:
  NbtReader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  explicit NbtReader(const std::vector<std::uint8_t>& v) : NbtReader(v.data(), v.size()) {}

  // One named tag (the root of a file).
  NbtTag named() {
    NbtTag t;
    t.offset = pos_;
    t.type = u8();
    if (t.type == 0) throw std::runtime_error("End where a named tag was expected");
    t.name = str();
    payload(t);
    return t;
  }
  // One unnamed compound payload (an element of a list of compounds).
  NbtTag compound_payload() {
    NbtTag t;
    t.offset = pos_;
    t.type = 10;
    payload(t);
    return t;
  }
  std::size_t pos() const { return pos_; }

 private:
  void need(std::size_t k) const {
    if (n_ - pos_ < k) throw std::runtime_error("truncated at " + std::to_string(pos_));
  }
  std::uint64_t be(int bytes) {
    need(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p_[pos_++];
    return v;
  }
  int u8() { return static_cast<int>(be(1)); }
  std::string str() {
    const std::size_t len = be(2);
    need(len);
    std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return s;
  }
  void payload(NbtTag& t) {
    switch (t.type) {
      case 1:
        t.integer = static_cast<std::int8_t>(be(1));
        break;
      case 2:
        t.integer = static_cast<std::int16_t>(be(2));
        break;
      case 3:
        t.integer = static_cast<std::int32_t>(be(4));
        break;
      case 4:
        t.integer = static_cast<std::int64_t>(be(8));
        break;
      case 5:
        t.real = std::bit_cast<float>(static_cast<std::uint32_t>(be(4)));
        break;
      case 6:
        t.real = std::bit_cast<double>(be(8));
        break;
      case 7: {
        const std::int32_t len = static_cast<std::int32_t>(be(4));
        if (len < 0) throw std::runtime_error("negative array length");
        need(static_cast<std::size_t>(len));
        t.bytes.assign(p_ + pos_, p_ + pos_ + len);
        pos_ += static_cast<std::size_t>(len);
        break;
      }
      case 8:
        t.text = str();
        break;
      case 9: {
        t.element_type = u8();
        const std::int32_t count = static_cast<std::int32_t>(be(4));
        if (count < 0) throw std::runtime_error("negative list count");
        for (std::int32_t i = 0; i < count; ++i) {
          NbtTag e;
          e.offset = pos_;
          e.type = t.element_type;
          payload(e);
          t.items.push_back(std::move(e));
        }
        break;
      }
      case 10:
        for (;;) {
          need(1);
          if (p_[pos_] == 0) {
            ++pos_;
            break;
          }
          t.items.push_back(named());
        }
        break;
      default:
        throw std::runtime_error("bad tag type " + std::to_string(t.type));
    }
  }

  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

// Decodes a whole buffer holding one named root tag; fails unless the root
// ends exactly at the end of the buffer.
inline NbtTag decode_nbt(const std::vector<std::uint8_t>& v) {
  NbtReader r(v);
  NbtTag root = r.named();
  if (r.pos() != v.size()) throw std::runtime_error("trailing bytes after the root tag");
  return root;
}

}  // namespace ardoven::testing
