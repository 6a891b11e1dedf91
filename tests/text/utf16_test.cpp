#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace chvox {
namespace {

// Both ways for what either side can hold; one way for what it cannot.
TEST(Utf16, ConvertsBothWaysAndReplacesWhatNeitherSideCanHold) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
    bool bothWays;
  };
  const Case cases[] = {
      {u"", "", true},
      {u"CHVOX.CFG", "CHVOX.CFG", true},
      {u"C:\\Tafel\u00e9\\\u20ac.cfg", "C:\\Tafel\xc3\xa9\\\xe2\x82\xac.cfg", true},
      {u"\U0001F600", "\xf0\x9f\x98\x80", true},  // a surrogate pair
      {u"\uffff\u0080", "\xef\xbf\xbf\xc2\x80", true},
      // A surrogate alone, as a Windows name may hold one: first, last,
      // low before high.
      {std::u16string{char16_t{0xD800}, u'a'},
       "\xef\xbf\xbd"
       "a",
       false},
      {std::u16string{u'a', char16_t{0xDBFF}}, "a\xef\xbf\xbd", false},
      {std::u16string{char16_t{0xDC00}, char16_t{0xD800}}, "\xef\xbf\xbd\xef\xbf\xbd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    if (c.bothWays) {
      EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
    }
  }
}

TEST(Utf16, ReplacesEachByteTheDecoderRefuses) {
  EXPECT_EQ(Utf16FromUtf8("a\xff"
                          "b\xe2\x82"),
            (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace chvox
