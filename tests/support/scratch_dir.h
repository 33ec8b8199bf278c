// A fresh directory per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

// Construct it inside a running test: current_test_info() is null outside one. The process id
// keeps parallel test processes apart, but a second ScratchDir in the same test gets the same path
// and empties it. Copying is deleted because the end of one copy would remove the directory under
// the other.
class ScratchDir {
 public:
  ScratchDir() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("unchained-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
            std::to_string(::getpid()));
    // Clears leftovers of an earlier process that had the same id.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~ScratchDir() {
    // With an error_code a failed removal does not throw out of the destructor, which would
    // terminate the tests.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return (root / name).string(); }

  // Names of everything in the directory, hidden files included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // A file that cannot be opened reads as empty.
  std::string Read(const std::string& name) const {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(root / name, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path root;
};
