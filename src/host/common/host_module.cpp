#include "host/common/host_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

std::string ProgramFolder() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : self.parent_path().string();
}

}  // namespace

void* HostModuleEntry(const char* fileName, const char* entry, std::string* error) {
  void* module = nullptr;
  for (const std::string& folder : {ProgramFolder(), std::string(UNCHAINED_MODULE_DIR)}) {
    if (folder.empty()) continue;
    module = dlopen((folder + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) break;
  }
  if (module == nullptr) {
    const char* why = dlerror();
    *error = std::string("cannot load ") + fileName + (why != nullptr ? std::string(": ") + why : std::string());
    return nullptr;
  }
  void* symbol = dlsym(module, entry);
  if (symbol == nullptr) *error = std::string(fileName) + " has no " + entry;
  return symbol;
}
