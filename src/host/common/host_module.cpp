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

// The module next to the program (the build tree), else in the installed module folder, which
// is given relative to the program so that an installed tree works wherever it is unpacked.
std::string ModulePath(const std::string& programFolder, const char* fileName) {
  const std::string beside = programFolder + "/" + fileName;
  std::error_code failed;
  if (std::filesystem::exists(beside, failed)) return beside;
  return programFolder + "/" + UNCHAINED_INSTALLED_MODULE_DIR + "/" + fileName;
}

}  // namespace

void* HostModuleEntry(const char* fileName, const char* entry, std::string* error) {
  const std::string programFolder = ProgramFolder();
  if (programFolder.empty()) {
    *error = std::string("cannot load ") + fileName + ": the program's own folder is unknown";
    return nullptr;
  }
  void* module = dlopen(ModulePath(programFolder, fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    *error = std::string("cannot load ") + fileName + (why != nullptr ? std::string(": ") + why : std::string());
    return nullptr;
  }
  void* symbol = dlsym(module, entry);
  if (symbol == nullptr) *error = std::string(fileName) + " has no " + entry;
  return symbol;
}
