/*
 * Tests a check made on an output path before anything is written, and a file that appears under
 * its name only when complete. An AtomicFile is opened, written through its Stream and committed;
 * until then the data sits in a temporary beside the target, which goes away if the commit fails
 * or never comes. Around a fork, BeforeFork is called first and the child calls OwnCopy before it
 * writes. The tests work in scratch directories, whose listings show what was left behind.
 */
#include "host/common/output_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "child_process_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"

namespace {

TEST(OutputFileTest, CheckAcceptsWritableFilesAndRefusesTheRest) {
  ScratchDir dir;
  dir.Write("existing.png", "old");
  dir.Write("plain", "a file, not a directory");
  std::filesystem::create_directory(dir.Path("sub"));
  // The refusals cover an empty path, a directory, a parent that is missing or is itself a file,
  // and a device, although /dev/null can be written to.
  const std::pair<std::string, bool> cases[] = {
      {dir.Path("new.png"), true},
      {dir.Path("existing.png"), true},
      {dir.Path("sub/new.json"), true},
      {"relative-name.json", true},
      {"", false},
      {dir.Path("sub"), false},
      {dir.Path("sub/"), false},
      {dir.Path("missing/new.png"), false},
      {dir.Path("plain/new.png"), false},
      {"/dev/null", false},
  };
  for (const auto& [path, writable] : cases) {
    std::string error;
    EXPECT_EQ(CheckOutputPath(path, &error), writable) << path << ": " << error;
    if (!writable) {
      EXPECT_NE(error, "") << path;
      EXPECT_EQ(error.find('\n'), std::string::npos) << path;
    }
    // The empty path is left out because a search for an empty string succeeds in any message.
    if (!writable && !path.empty()) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
  // Even the accepted paths were not created. The relative name would land in the working
  // directory, so it is looked for separately.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"existing.png", "plain", "sub"}));
  EXPECT_FALSE(std::filesystem::exists("relative-name.json"));
}

TEST(OutputFileTest, TargetAppearsOnlyOnCommit) {
  ScratchDir dir;
  std::string error;
  AtomicFile file;
  ASSERT_TRUE(file.Open(dir.Path("out.txt"), &error)) << error;
  std::fputs("complete", file.Stream());
  // Flushed so that the target's absence cannot be put down to data still in the stream's buffer.
  std::fflush(file.Stream());
  EXPECT_EQ(dir.Names().count("out.txt"), 0u);
  EXPECT_EQ(dir.Names().size(), 1u);  // the temporary, beside the target
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.txt"});
  EXPECT_EQ(dir.Read("out.txt"), "complete");
  // A rename keeps the temporary's permissions, so one readable by its owner alone would show
  // here.
  const auto permissions = std::filesystem::status(dir.Path("out.txt")).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST(OutputFileTest, UncommittedFileLeavesNothingAndKeepsTheOldTarget) {
  ScratchDir dir;
  dir.Write("out.txt", "old");
  {
    std::string error;
    // Destroyed at the end of this block without a Commit, which is what has to remove the
    // temporary.
    AtomicFile file;
    ASSERT_TRUE(file.Open(dir.Path("out.txt"), &error)) << error;
    std::fputs("half", file.Stream());
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.txt"});
  EXPECT_EQ(dir.Read("out.txt"), "old");
}

TEST(OutputFileTest, FailedRenameIsReportedAndCleansUp) {
  ScratchDir dir;
  std::string error;
  AtomicFile file;
  ASSERT_TRUE(file.Open(dir.Path("out"), &error)) << error;
  std::fputs("data", file.Stream());
  // Made after Open, so that the obstacle is met only by the rename in Commit.
  std::filesystem::create_directory(dir.Path("out"));
  std::filesystem::create_directory(dir.Path("out/keep"));  // a non-empty directory cannot be replaced
  EXPECT_FALSE(file.Commit(&error));
  EXPECT_NE(error.find(dir.Path("out")), std::string::npos) << error;
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out"});
}

// A process forked from a writer goes on in a copy of the file as it was at the fork, whatever
// the writer adds to its own after it.
TEST(OutputFileTest, AForkedProcessGoesOnInACopyOfTheFileAsItWas) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error)) << error;
  std::fputs("before ", file.Stream());
  // Comes before the fork because text still in the stream's buffer would otherwise be duplicated
  // in both processes.
  ASSERT_TRUE(file.BeforeFork());
  // The pipe fixes the order: the child blocks on it until the writer has added and flushed its
  // own text. Without that the child might copy the file too early to prove anything.
  int written[2];
  ASSERT_EQ(pipe(written), 0);
  ChildProcess forked([&] {
    char go = 0;
    if (read(written[0], &go, 1) != 1) return 1;  // the writer has gone on first
    std::string childError;
    // The child's different return values tell which step failed.
    if (!file.OwnCopy(&childError)) return 2;
    std::fputs("forked", file.Stream());
    return file.Commit(&childError) ? 0 : 3;
  });
  std::fputs("after", file.Stream());
  std::fflush(file.Stream());
  ASSERT_EQ(write(written[1], "x", 1), 1);
  // Both processes commit to the same path, so the child's result is read before the writer's
  // commit replaces it.
  EXPECT_EQ(forked.Wait(30000), 0);
  close(written[0]);
  close(written[1]);
  EXPECT_EQ(ReadFile(path), "before forked");
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadFile(path), "before after") << "the writer's own file is whole too";
}

TEST(OutputFileTest, OpenFailsOnAnUnwritablePath) {
  ScratchDir dir;
  std::string error;
  AtomicFile file;
  EXPECT_FALSE(file.Open(dir.Path("missing/out.txt"), &error));
  // After a failed Open there is no stream to write to, so callers must check the result first.
  EXPECT_EQ(file.Stream(), nullptr);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
