// Names and texts as the game's files store them.
#include "format/modified_utf8.h"

#include <gtest/gtest.h>

namespace ardoven {
namespace {

TEST(ModifiedUtf8, Encoding) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"New map", "New map"},
      {std::string("a\0b", 3),
       "a\xC0\x80"
       "b"},                                             // U+0000 as two bytes, never a raw zero
      {"\xC3\xBC\xE2\x82\xAC", "\xC3\xBC\xE2\x82\xAC"},  // two- and three-byte characters stay
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},  // U+1F600: surrogates D83D DE00
      {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},  // U+10FFFF, the last character
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // a stray byte becomes U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(to_modified_utf8(c.in), c.out) << c.in;
}

// Reading back: every case of the encoding returns to its UTF-8 (a stray
// byte stays U+FFFD), and what other writers put in their files reads as
// valid UTF-8.
TEST(ModifiedUtf8, Decoding) {
  for (const char* text : {"New map", "K\xC3\xBCste \xE2\x82\xAC", "\xF0\x9F\x98\x80 emoji", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_EQ(from_modified_utf8(to_modified_utf8(text)), text) << text;
  }
  EXPECT_EQ(from_modified_utf8("a\xC0\x80"
                               "b"),
            std::string("a\0b", 3));
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // plain UTF-8 of another writer
      {"\xED\xA0\xBD!", "\xEF\xBF\xBD!"},                        // a high surrogate alone
      {"\xED\xB8\x80\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order
      {"\xFF\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // stray and cut bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_modified_utf8(c.in), c.out) << c.in;
    EXPECT_TRUE(is_valid_utf8(from_modified_utf8(c.in))) << c.in;
  }
}

TEST(ModifiedUtf8, ValidUtf8) {
  for (const char* good : {"", "New map", "K\xC3\xBCste", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  }
  for (const char* bad : {"\xFF", "\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\x80", "\xC3\x28"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace ardoven
