// Output files appear whole or not at all: each is written to a temporary file beside its
// target and renamed over the target only once everything was written.
#pragma once

#include <cstdio>
#include <string>

// Whether path can be written: its directory exists and is writable, and the path is not
// a directory or a device. On false, error names the path and the reason.
bool CheckOutputPath(const std::string& path, std::string* error);

// A temporary file that becomes path on Commit; destroyed uncommitted, it leaves nothing.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  bool Open(const std::string& path, std::string* error);
  std::FILE* Stream() const { return stream; }
  const std::string& Path() const { return targetPath; }
  // Closes the temporary file and renames it to the target; on any failure removes it.
  bool Commit(std::string* error);
  // Before the process forks: what was written is in the file, and its length noted.
  bool BeforeFork();
  // In a process forked after BeforeFork: goes on in a temporary file of its own, a copy of
  // this one as it was then, while the process it was forked from goes on in this one.
  bool OwnCopy(std::string* error);

 private:
  void Discard();

  std::string targetPath;
  std::string tempPath;
  std::FILE* stream = nullptr;
  long forkedBytes = 0;
};
