// What the Windows storage leans on in the Win32 calls, through the seam as
// the system (wine here) gives it.
#include "win32/system_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "win32/error_text.h"

namespace chvox::win32 {
namespace {

using test::ScratchDirectory;

constexpr uint64_t kFarPastTheEnd = uint64_t{1} << 62;

class SystemFilesTest : public testing::Test {
 protected:
  std::string In(const std::string& name) const { return (directory_ / name).string(); }

  OwnedHandle OpenShared(const std::string& path, uint32_t share = kShareAll) {
    Handle handle = kInvalidHandle;
    EXPECT_EQ(files_.Open(path, kGenericRead | kGenericWrite, share, Disposition::kOpenExisting, 0, handle), kNoError)
        << path;
    return {files_, handle};
  }

  void Make(const std::string& path, std::string_view text) {
    Handle handle = kInvalidHandle;
    ASSERT_EQ(files_.Open(path, kGenericWrite, 0, Disposition::kCreateNew, kAttributeNormal, handle), kNoError) << path;
    OwnedHandle owned(files_, handle);
    size_t written = 0;
    ASSERT_EQ(files_.Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), written),
              kNoError);
    ASSERT_EQ(written, text.size());
    ASSERT_EQ(owned.Close(), kNoError);
  }

  std::string Text(const std::string& path) {
    OwnedHandle handle = OpenShared(path);
    std::string text;
    std::array<uint8_t, 64> chunk{};
    size_t got = 0;
    while (files_.Read(handle.get(), chunk, got) == kNoError && got > 0)
      text.append(chunk.begin(), chunk.begin() + got);
    return text;
  }

  FileInformation Information(const OwnedHandle& handle) {
    FileInformation information;
    EXPECT_EQ(files_.Information(handle.get(), information), kNoError);
    return information;
  }

  SystemFiles files_;
  ScratchDirectory directory_;
};

// The writers' lock: a byte far past the end, taken by one handle at a
// time; the record stays readable, and a closed handle lets go.
TEST_F(SystemFilesTest, TheLockFarPastTheEndIsOneHandlesAtATime) {
  Make(In("CHVOX.CFG"), "record");
  OwnedHandle first = OpenShared(In("CHVOX.CFG"));
  OwnedHandle second = OpenShared(In("CHVOX.CFG"));
  EXPECT_EQ(files_.Lock(first.get(), kFarPastTheEnd, 1), kNoError);
  EXPECT_EQ(files_.Lock(second.get(), kFarPastTheEnd, 1), kLockViolation);
  EXPECT_EQ(Text(In("CHVOX.CFG")), "record");
  EXPECT_EQ(first.Close(), kNoError);
  EXPECT_EQ(files_.Lock(second.get(), kFarPastTheEnd, 1), kNoError);
  EXPECT_EQ(files_.Unlock(second.get(), kFarPastTheEnd, 1), kNoError);
}

// The swap: the name gets the new copy's file while a writer that waited
// still holds the old one, told apart by the file's index.
TEST_F(SystemFilesTest, ReplaceGivesTheNameTheNewFileWhileTheOldStaysOpen) {
  Make(In("CHVOX.CFG"), "old");
  Make(In(".copy"), "new");
  OwnedHandle waiting = OpenShared(In("CHVOX.CFG"));
  const FileInformation before = Information(waiting);
  EXPECT_EQ(files_.Replace(In("CHVOX.CFG"), In(".copy")), kNoError);
  EXPECT_EQ(Text(In("CHVOX.CFG")), "new");
  EXPECT_FALSE(Information(OpenShared(In("CHVOX.CFG"))).SameFile(before));
  EXPECT_TRUE(Information(waiting).SameFile(before));
  uint32_t attributes = 0;
  EXPECT_EQ(files_.Attributes(In(".copy"), attributes), kFileNotFound);
}

// Another program's handle without delete sharing: the swap is refused, and
// so is the open for deleting that tells so beforehand; the file is as it was.
TEST_F(SystemFilesTest, AHolderWithoutDeleteSharingRefusesTheSwap) {
  Make(In("CHVOX.CFG"), "old");
  Make(In(".copy"), "new");
  OwnedHandle holder = OpenShared(In("CHVOX.CFG"), kShareRead | kShareWrite);
  Handle probe = kInvalidHandle;
  EXPECT_EQ(files_.Open(In("CHVOX.CFG"), kDeleteAccess, kShareAll, Disposition::kOpenExisting, 0, probe),
            kSharingViolation);
  EXPECT_EQ(files_.Replace(In("CHVOX.CFG"), In(".copy")), kSharingViolation);
  EXPECT_EQ(Text(In("CHVOX.CFG")), "old");
}

TEST_F(SystemFilesTest, MoveGivesANameOnlyWhileItIsFree) {
  Make(In("CHVOX.CFG"), "theirs");
  Make(In(".copy"), "ours");
  EXPECT_EQ(files_.Move(In(".copy"), In("CHVOX.CFG")), kAlreadyExists);
  EXPECT_EQ(Text(In("CHVOX.CFG")), "theirs");
  EXPECT_EQ(files_.Move(In(".copy"), In("NEW.CFG")), kNoError);
  EXPECT_EQ(Text(In("NEW.CFG")), "ours");
}

// Past MAX_PATH, and in names outside any code page: every call the store
// makes, and the names listed back as they were made.
TEST_F(SystemFilesTest, LongPathsAndUnicodeNamesGoThroughEveryCall) {
  std::filesystem::path deep = directory_.path();
  for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  // UTF-8 as the program holds it (std::filesystem would take the bytes in
  // the ANSI code page).
  const std::string where = deep.string() + "\\Tafel-\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  ASSERT_GT(where.size(), 300u);
  Make(where, "old");
  Make(where + ".copy", "new");
  EXPECT_EQ(files_.Replace(where, where + ".copy"), kNoError);
  EXPECT_EQ(Text(where), "new");
  std::vector<std::string> names;
  EXPECT_EQ(files_.List(deep.string(), names), kNoError);
  EXPECT_EQ(names, std::vector<std::string>{"Tafel-\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"});
  std::string full;
  EXPECT_EQ(files_.FullPath(deep.string() + "/x/../CHVOX.CFG", full), kNoError);
  EXPECT_EQ(full, (deep / "CHVOX.CFG").string());
  EXPECT_EQ(files_.Remove(where), kNoError);
  EXPECT_EQ(files_.List(deep.string(), names), kNoError);
  EXPECT_TRUE(names.empty());
}

TEST(ErrorText, IsTheSystemsWordsOnOneLineWithoutAFullStop) {
  for (const Error error : {kFileNotFound, kAccessDenied, kSharingViolation, kUnableToRemoveReplaced}) {
    const std::string text = ErrorText(error);
    SCOPED_TRACE(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_FALSE(text.ends_with('.'));
    EXPECT_FALSE(text.starts_with("error "));
  }
  EXPECT_EQ(ErrorText(99999), "error 99999");
  EXPECT_EQ(std::error_code(kAccessDenied, ErrorCategory()).message(), ErrorText(kAccessDenied));
}

}  // namespace
}  // namespace chvox::win32
