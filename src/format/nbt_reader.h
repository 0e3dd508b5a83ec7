#pragma once
// NBT decoding for files that come from outside the program: a bounded,
// checked parser that turns a buffer into a tree of tags. Names, strings and
// byte arrays are views into the buffer (no copies), so the buffer must
// outlive the tree. Every length is checked against what is left of the
// buffer before it is used, and nesting is limited, so damaged input ends in
// an NbtError, never in a read out of bounds.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/nbt_writer.h"

namespace ardoven::nbt {

class NbtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deeper nesting than this is refused (the game's files use a handful of
// levels; unbounded recursion on crafted input would exhaust the stack).
inline constexpr int kMaxDepth = 64;

// More tags than this in one buffer are refused: a chunk holds a few dozen,
// a chunk full of chests a few thousand.
inline constexpr std::size_t kMaxTags = 1u << 18;

struct Tag {
  TagId type = kEnd;
  std::string_view name;
  std::int64_t integer = 0;                 // Byte, Short, Int, Long (sign-extended)
  double real = 0;                          // Float, Double
  std::string_view text;                    // String
  std::span<const std::uint8_t> bytes;      // Byte array
  std::span<const std::uint8_t> int_array;  // Int array (type 11), big-endian words
  TagId element_type = kEnd;                // List
  std::vector<Tag> items;                   // Compound children or list elements, in order

  // The first child of a compound with this name, or nullptr.
  const Tag* find(std::string_view child) const;
  // The child with this name and type; nullptr when absent or of another type.
  const Tag* find(std::string_view child, TagId t) const;
};

// Decodes one named root tag that must fill the buffer exactly. Throws
// NbtError with the offset of the fault.
Tag parse(std::span<const std::uint8_t> buffer);

// The integer of a numeric child (Byte, Short, Int, Long), or `fallback` when
// the child is absent or not an integer.
std::int64_t integer_of(const Tag& compound, std::string_view child, std::int64_t fallback = 0);
// The value of a Float or Double child, or `fallback`.
double real_of(const Tag& compound, std::string_view child, double fallback = 0);
// The text of a String child, or an empty string.
std::string text_of(const Tag& compound, std::string_view child);

}  // namespace ardoven::nbt
