#pragma once

// The data folder holds the user's business data, so every folder the program makes on the way to it
// is open to the user alone, and a failure names the folder in Turkish.

#include <filesystem>
#include <string>

namespace verimora {

// Makes `folder` and every missing folder above it with mode 0700, since they hold the user's
// business data. Returns why it could not, in Turkish and naming the folder ("Veri klasörü
// oluşturulamadı: …"), or an empty text once `folder` is a folder.
std::string createPrivateFolder(const std::filesystem::path& folder);

}  // namespace verimora
