// The machine's shortcuts (frames kept instead of scanned again, image hashes reused,
// status polls answered from the beam's last change) must not change a byte of what the
// show produces, nor its virtual time: the whole show, with and without them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "child_process_support.h"
#include "scratch_dir.h"
#include "text_file_support.h"

namespace {

constexpr int kDeadlineMs = 1'000'000;

// The binary headless with these options, its summary line going to the file summary.
ChildProcess StartShow(const std::string& options, const std::string& summary) {
  const std::string command = "exec '" UNCHAINED_BINARY "' --headless " + options + " PLAY >/dev/null 2>'" + summary + "'";
  return ChildProcess::Exec({"/bin/sh", "-c", command});
}

// "1694 display frames, 24.177 s virtual" from the summary line.
std::string FramesAndVirtualTime(const std::string& summary) {
  std::smatch match;
  if (!std::regex_search(summary, match, std::regex("[0-9]+ display frames, [0-9.]+ s virtual"))) return "none in: " + summary;
  return match.str();
}

// The three runs go side by side: each is the whole show.
TEST(Shortcuts, TheWholeShowIsTheSameWithoutThem) {
  ScratchDir dir;
  std::vector<ChildProcess> runs;
  runs.push_back(StartShow("--trace '" + dir.Path("fast.trace") + "'", dir.Path("fast.err")));
  runs.push_back(StartShow("--no-shortcuts --trace '" + dir.Path("plain.trace") + "'", dir.Path("plain.err")));
  runs.push_back(StartShow("", dir.Path("untraced.err")));
  for (ChildProcess& run : runs) EXPECT_EQ(run.Wait(kDeadlineMs), 0) << "run " << &run - runs.data();
  const std::string fastLog = ReadFile(dir.Path("fast.trace"));
  ASSERT_GT(fastLog.size(), 1000000u);  // the whole show, not an early end
  EXPECT_TRUE(fastLog == ReadFile(dir.Path("plain.trace"))) << "the frame logs differ";
  const std::string fast = FramesAndVirtualTime(ReadFile(dir.Path("fast.err")));
  EXPECT_EQ(fast, FramesAndVirtualTime(ReadFile(dir.Path("plain.err"))));
  EXPECT_EQ(fast, FramesAndVirtualTime(ReadFile(dir.Path("untraced.err"))));
}

}  // namespace
