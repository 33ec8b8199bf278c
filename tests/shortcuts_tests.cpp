// The machine's shortcuts (frames kept instead of scanned again, image hashes reused,
// status polls answered from the beam's last change) must not change a byte of what the
// show produces, nor its virtual time: the whole show, with and without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include <sys/wait.h>

#include "scratch_dir.h"
#include "text_file_support.h"

namespace {

// Runs the binary headless with these options; returns its summary line on stderr.
std::string RunShow(const ScratchDir& dir, const std::string& options) {
  const std::string err = dir.Path("stderr");
  const std::string command = "'" UNCHAINED_BINARY "' --headless " + options + " PLAY >/dev/null 2>'" + err + "'";
  const int status = std::system(WithDeadline(command, 1000).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << options << ": " << ReadFile(err);
  return ReadFile(err);
}

// "1694 display frames, 24.177 s virtual" from the summary line.
std::string FramesAndVirtualTime(const std::string& summary) {
  std::smatch match;
  if (!std::regex_search(summary, match, std::regex("[0-9]+ display frames, [0-9.]+ s virtual"))) return "none in: " + summary;
  return match.str();
}

TEST(Shortcuts, TheWholeShowIsTheSameWithoutThem) {
  ScratchDir dir;
  const std::string fast = RunShow(dir, "--trace '" + dir.Path("fast.trace") + "'");
  const std::string plain = RunShow(dir, "--no-shortcuts --trace '" + dir.Path("plain.trace") + "'");
  const std::string untraced = RunShow(dir, "");
  const std::string fastLog = ReadFile(dir.Path("fast.trace"));
  ASSERT_GT(fastLog.size(), 1000000u);  // the whole show, not an early end
  EXPECT_TRUE(fastLog == ReadFile(dir.Path("plain.trace"))) << "the frame logs differ";
  EXPECT_EQ(FramesAndVirtualTime(fast), FramesAndVirtualTime(plain));
  EXPECT_EQ(FramesAndVirtualTime(fast), FramesAndVirtualTime(untraced));
}

}  // namespace
