#pragma once

#include <filesystem>
#include <string>

namespace verimora {

// Makes `folder` and every missing folder above it with mode 0700, since they hold the user's
// business data. Returns why it could not, in Turkish and naming the folder ("Veri klasörü
// oluşturulamadı: …"), or an empty text once `folder` is a folder.
std::string createPrivateFolder(const std::filesystem::path& folder);

}  // namespace verimora
