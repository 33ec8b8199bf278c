/*
 * Writes a file under a temporary name in the target's directory and renames it into place on
 * Commit. Open checks the path and creates the temporary file, and Discard, also run by the
 * destructor, removes whatever was not committed. For a fork, BeforeFork runs in the parent and
 * OwnCopy in the child.
 */
#include "host/common/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  *error = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace

bool CheckOutputPath(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = "empty output path";
    return false;
  }
  if (path.back() == '/') return Fail(error, path, "it names a directory");
  struct stat target {};
  // A stat that fails is no error here, since the target need not exist yet.
  if (stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) return Fail(error, path, "it is a directory");
    if (!S_ISREG(target.st_mode)) return Fail(error, path, "it is not a regular file");
  }
  const std::string directory = DirectoryOf(path);
  struct stat dir {};
  if (stat(directory.c_str(), &dir) != 0) {
    return Fail(error, path, "directory " + directory + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(dir.st_mode)) return Fail(error, path, directory + " is not a directory");
  // The directory's own permissions matter because the temporary file is created and renamed in
  // it.
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    return Fail(error, path, "directory " + directory + ": " + std::strerror(errno));
  }
  return true;
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& path, std::string* error) {
  Discard();
  if (!CheckOutputPath(path, error)) return false;
  // Staying in the same directory keeps the rename within one file system. out/a.bin gets a
  // pattern of out/.a.bin.XXXXXX.
  std::string pattern = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  // mkstemp makes the file private; the finished file gets the usual permissions.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
  // file mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int saved = errno;
    close(fd);
    unlink(pattern.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  targetPath = path;
  tempPath = pattern;
  return true;
}

bool AtomicFile::Commit(std::string* error) {
  if (stream == nullptr) {
    *error = "no output file open";
    return false;
  }
  // Must be read before fclose, after which the stream may not be touched. fclose can still fail
  // itself, as it flushes the last bytes.
  const bool written = std::ferror(stream) == 0;
  const int closed = std::fclose(stream);
  const int saved = errno;
  stream = nullptr;
  if (!written || closed != 0) {
    Discard();
    return Fail(error, targetPath, written ? std::strerror(saved) : "write failed");
  }
  if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
    const int renameError = errno;
    Discard();
    return Fail(error, targetPath, std::strerror(renameError));
  }
  tempPath.clear();
  return true;
}

bool AtomicFile::BeforeFork() {
  // Unflushed bytes would be duplicated by the fork and could be written by both processes.
  if (stream == nullptr || std::fflush(stream) != 0) return false;
  forkedBytes = std::ftell(stream);
  return forkedBytes >= 0;
}

bool AtomicFile::OwnCopy(std::string* error) {
  std::FILE* shared = stream;
  // Detaches the inherited stream and name first, because Open calls Discard, which would
  // otherwise delete the file the other process is still writing.
  stream = nullptr;
  tempPath.clear();  // the other process's
  const bool opened = Open(targetPath, error);
  std::vector<char> chunk(1 << 16);
  for (long at = 0; opened && at < forkedBytes;) {
    // pread leaves the file position alone; the two processes share it, and the other one goes on
    // writing there.
    const ssize_t got = pread(fileno(shared), chunk.data(), std::min<size_t>(chunk.size(), static_cast<size_t>(forkedBytes - at)), at);
    if (got <= 0 || std::fwrite(chunk.data(), 1, static_cast<size_t>(got), stream) != static_cast<size_t>(got)) {
      std::fclose(shared);
      return Fail(error, targetPath, "cannot copy it for another run");
    }
    at += got;
  }
  std::fclose(shared);  // nothing left in its buffer: BeforeFork flushed it
  return opened;
}

// Can be called repeatedly. targetPath is kept, so Commit can still name it in an error.
void AtomicFile::Discard() {
  if (stream != nullptr) {
    std::fclose(stream);
    stream = nullptr;
  }
  if (!tempPath.empty()) {
    unlink(tempPath.c_str());
    tempPath.clear();
  }
}
