// The new copies' names: what the clean-up of leftovers takes for one, and
// the writer it reads from it.
#include "settings/store/copy_name.h"

#include <gtest/gtest.h>

#include <string>

namespace chvox {
namespace {

TEST(CopyName, IsReadBackAsItsWritersAndNothingElseIs) {
  const std::string name = CopyName("CHVOX.CFG", 4711, "Xq3kP0aZ");
  EXPECT_EQ(name, ".chvox-CHVOX.CFG.4711.Xq3kP0aZ");
  EXPECT_EQ(CopyWriter("CHVOX.CFG", name), 4711U);
  struct NotOne {
    const char* file;
    const char* entry;
  };
  for (const NotOne& c : {
           NotOne{"OTHER.CFG", ".chvox-CHVOX.CFG.4711.Xq3kP0aZ"},   // another file's
           NotOne{"CHVOX.CFG", ".chvox-CHVOX.CFG.04711.Xq3kP0aZ"},  // a number as none is written
           NotOne{"CHVOX.CFG", ".chvox-CHVOX.CFG.4711.Xq3kP0a"},    // a random part too short
           NotOne{"CHVOX.CFG", ".chvox-CHVOX.CFG.4711.Xq3kP0a-"},   // of another alphabet
           NotOne{"CHVOX.CFG", ".chvox-CHVOX.CFG..Xq3kP0aZ"},       // no writer
           NotOne{"CHVOX.CFG", ".chvox-CHVOX.CFG.99999999999999999999999.Xq3kP0aZ"},
           NotOne{"CHVOX.CFG", "CHVOX.CFG.2024.tmp"},  // a person's
           NotOne{"CHVOX.CFG", ".chvox-.Xq3kP0aZ"},
       })
    EXPECT_EQ(CopyWriter(c.file, c.entry), std::nullopt) << c.entry;
}

// A long name is cut to leave the whole within 255 bytes, never inside a
// UTF-8 character, and the cut name is still known for the file's.
TEST(CopyName, ALongNameIsCutAtACharactersStart) {
  std::string accented;
  for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";  // two bytes each
  const std::string suffix = ".4294967295.ABCDEFGH";
  // With one byte before them, the cut at 255 would fall inside one.
  for (const size_t ascii : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(ascii);
    const std::string file = std::string(ascii, 'a') + accented;
    const std::string name = CopyName(file, 4294967295U, "ABCDEFGH");
    EXPECT_EQ(name.size(), 255U - ascii);
    const std::string kept = name.substr(7, name.size() - 7 - suffix.size());
    EXPECT_EQ(file.substr(0, kept.size()), kept);
    EXPECT_EQ(CopyWriter(file, name), 4294967295U);
  }
}

}  // namespace
}  // namespace chvox
