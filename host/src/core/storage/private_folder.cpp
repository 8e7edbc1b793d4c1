/*
 * Walks the path from its top down, creating each missing level, and hands the first failure back
 * as text.
 */
#include "storage/private_folder.hpp"

#include "platform/file_system.hpp"

#include <cerrno>
#include <system_error>

namespace verimora {

std::string createPrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    if (!platform::createUserFolder(prefix) && errno != EEXIST) {
      return "Veri klasörü oluşturulamadı: " + platform::utf8Path(prefix) + ": " +
             std::system_category().message(errno);
    }
  }
  // EEXIST also covers a plain file, so the loop can pass with one at the end of the path.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return "Veri klasörü oluşturulamadı: " + platform::utf8Path(folder) + ": " +
           std::system_category().message(ENOTDIR);
  }
  return {};
}

}  // namespace verimora
