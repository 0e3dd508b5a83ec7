/*
 * Turns a byte buffer into a tree of Tag nodes by recursive descent. parse hands the buffer to a
 * Parser; root reads the id and name, then payload fills the tag by its type and goes through list
 * or compound, which call payload again one level deeper. The steps share one cursor, pos_, and
 * one tag budget, tags_, so they must run in the order of the encoded fields. The lookups at the
 * end work on a finished tree and answer a missing or mistyped child with nullptr or a fallback
 * instead of throwing.
 */
#include "format/nbt_reader.h"

#include <bit>

namespace ardoven::nbt {

namespace {

// Int arrays (type 11) came after this program's format but appear in maps
// converted by later tools; they are read (and ignored by the chunk decoder).
constexpr std::uint8_t kIntArray = 11;

// Decodes one buffer only, as pos_ and tags_ are not reset. pos_ stays at or below n_, so n_ -
// pos_ does not wrap.
class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> b) : p_(b.data()), n_(b.size()) {}

  Tag root() {
    Tag t;
    t.type = tag_id(u8());
    if (t.type == kEnd) fail("the file starts with an End tag instead of a named tag");
    t.name = str();
    payload(t, 0);
    if (pos_ != n_) fail(std::to_string(n_ - pos_) + " bytes follow the root tag");
    return t;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw NbtError("NBT damaged at byte " + std::to_string(pos_) + ": " + what);
  }
  void need(std::size_t k, const char* what) const {
    // Compares with what is left instead of testing pos_ + k, which could wrap for a huge k.
    if (n_ - pos_ < k) fail(std::string(what) + " runs past the end of the data");
  }
  std::uint64_t be(std::size_t bytes, const char* what) {
    need(bytes, what);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | p_[pos_++];
    return v;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(be(1, "a tag id")); }
  TagId tag_id(std::uint8_t v) const {
    if (v > kIntArray) fail("unknown tag type " + std::to_string(v));
    return static_cast<TagId>(v);
  }
  std::string_view str() {
    const std::size_t len = be(2, "a string length");
    need(len, "a string");
    std::string_view s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return s;
  }
  // A 32-bit count or length; negative values are damage.
  std::size_t length(const char* what) {
    const auto v = static_cast<std::int32_t>(be(4, what));
    if (v < 0) fail(std::string(what) + " is negative (" + std::to_string(v) + ")");
    return static_cast<std::size_t>(v);
  }
  std::span<const std::uint8_t> take(std::size_t k, const char* what) {
    need(k, what);
    std::span<const std::uint8_t> s(p_ + pos_, k);
    pos_ += k;
    return s;
  }

  void payload(Tag& t, int depth) {
    switch (static_cast<std::uint8_t>(t.type)) {
      case kByte:
        // The narrow cast restores the sign: a byte FF is read as 255 and stored as -1.
        t.integer = static_cast<std::int8_t>(be(1, "a Byte"));
        break;
      case kShort:
        t.integer = static_cast<std::int16_t>(be(2, "a Short"));
        break;
      case kInt:
        t.integer = static_cast<std::int32_t>(be(4, "an Int"));
        break;
      case kLong:
        t.integer = static_cast<std::int64_t>(be(8, "a Long"));
        break;
      case kFloat:
        t.real = std::bit_cast<float>(static_cast<std::uint32_t>(be(4, "a Float")));
        break;
      case kDouble:
        t.real = std::bit_cast<double>(be(8, "a Double"));
        break;
      case kByteArray:
        t.bytes = take(length("a byte array length"), "a byte array");
        break;
      case kString:
        t.text = str();
        break;
      case kList:
        list(t, depth);
        break;
      case kCompound:
        compound(t, depth);
        break;
      case kIntArray: {
        const std::size_t count = length("an int array length");
        // Dividing keeps count * 4 from overflowing a 32-bit size_t: with 10 bytes left, 2
        // elements pass and 3 are refused.
        if (count > (n_ - pos_) / 4) fail("an int array runs past the end of the data");
        t.int_array = take(count * 4, "an int array");
        break;
      }
      default:
        fail("an End tag where a value was expected");
    }
  }

  // The fewest bytes an element of a list of this type can take.
  static std::size_t min_size(TagId t) {
    // An empty Compound is just its End byte, so it falls under the default of 1. No case may
    // return 0, because list divides by the result.
    switch (static_cast<std::uint8_t>(t)) {
      case kShort:
        return 2;
      case kInt:
      case kFloat:
      case kByteArray:
      case kList:
      case kIntArray:
        return 4;
      case kLong:
      case kDouble:
        return 8;
      case kString:
        return 2;
      default:
        return 1;
    }
  }
  // Each tag costs a tree node of about a hundred bytes: without a budget a
  // few megabytes of one-byte list elements would ask for gigabytes.
  void count_tags(std::size_t k) {
    // tags_ does not pass kMaxTags, so the subtraction cannot wrap, however large the list count
    // in k.
    if (k > kMaxTags - tags_) fail("more than " + std::to_string(kMaxTags) + " tags");
    tags_ += k;
  }

  void enter(int depth) const {
    // The root has depth 0, so containers at depths 0 to 63 are entered and one at 64 is refused.
    if (depth >= kMaxDepth) fail("tags nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }

  void list(Tag& t, int depth) {
    enter(depth);
    t.element_type = tag_id(u8());
    const std::size_t count = length("a list count");
    // Every element but an End takes at least one byte, so a count beyond
    // what is left is damage, found before anything is reserved.
    if (t.element_type == kEnd && count > 0) fail("a list of End tags with " + std::to_string(count) + " elements");
    if (count > (n_ - pos_) / min_size(t.element_type))
      fail("a list of " + std::to_string(count) + " elements runs past the end of the data");
    count_tags(count);
    // Sized once, after the checks, so the references taken in the loop stay valid.
    t.items.resize(count);
    for (Tag& e : t.items) {
      e.type = t.element_type;
      payload(e, depth + 1);
    }
  }

  void compound(Tag& t, int depth) {
    enter(depth);
    for (;;) {
      const TagId id = tag_id(u8());
      if (id == kEnd) return;
      count_tags(1);
      // child stays valid while payload fills it, since that grows child.items and not t.items;
      // the next emplace_back may move it.
      Tag& child = t.items.emplace_back();
      child.type = id;
      child.name = str();
      payload(child, depth + 1);
    }
  }

  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  std::size_t tags_ = 0;
};

}  // namespace

const Tag* Tag::find(std::string_view child) const {
  if (type != kCompound) return nullptr;
  for (const Tag& t : items)
    if (t.name == child) return &t;
  return nullptr;
}

// Only the first child of that name is tested: a later duplicate with the right type is not found.
const Tag* Tag::find(std::string_view child, TagId t) const {
  const Tag* c = find(child);
  return c != nullptr && c->type == t ? c : nullptr;
}

Tag parse(std::span<const std::uint8_t> buffer) { return Parser(buffer).root(); }

std::int64_t integer_of(const Tag& compound, std::string_view child, std::int64_t fallback) {
  const Tag* t = compound.find(child);
  // Relies on Byte, Short, Int and Long having consecutive ids, 1 to 4.
  if (t == nullptr || t->type < kByte || t->type > kLong) return fallback;
  return t->integer;
}

double real_of(const Tag& compound, std::string_view child, double fallback) {
  const Tag* t = compound.find(child);
  if (t == nullptr || (t->type != kFloat && t->type != kDouble)) return fallback;
  return t->real;
}

std::string text_of(const Tag& compound, std::string_view child) {
  const Tag* t = compound.find(child, kString);
  // The copy may outlive the buffer; its bytes are the file's own, not converted from modified
  // UTF-8.
  return t == nullptr ? std::string() : std::string(t->text);
}

}  // namespace ardoven::nbt
