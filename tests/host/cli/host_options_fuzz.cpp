// Hostile command lines (arguments separated by NUL bytes): each is taken or refused with one
// line that names the problem, and parsing makes no file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"unchained"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::string error;
  if (ParseHostOptions(static_cast<int>(argv.size()), argv.data(), &error)) return 0;
  if (error.empty()) std::abort();
  for (const char c : error) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();  // one printable line
  }
  return 0;
}
