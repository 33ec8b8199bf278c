// pcx_check FILE...: whether each file has the form of the show's built-in pictures
// (320x200, 8 bits per pixel, run-length stream, marker and palette) and how long its
// stream is. Exit code 1 if any file does not.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "video/picture_check.h"

namespace {

bool CheckFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return false;
  }
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (const char* problem = PictureProblem(data.data(), data.size())) {
    std::fprintf(stderr, "%s: %s\n", path, problem);
    return false;
  }
  const PictureLayout layout = MeasurePicture(data.data(), data.size());
  std::printf("%s: stream %u bytes, %u bytes in all\n", path, layout.streamBytes, layout.totalBytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pcx_check FILE...\n");
    return 2;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) ok = CheckFile(argv[i]) && ok;
  return ok ? 0 : 1;
}
