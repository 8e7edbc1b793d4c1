/*
 * Keeps and looks up one password per server as a generic credential. Both directions build the
 * target name with the same helper, so changing its format makes passwords kept earlier
 * unfindable. The buffers handed to or received from the system are wiped before they are
 * released.
 */
#include "platform/secret_store.hpp"

#include "platform/file_system.hpp"
#include "storage/postgres_connection.hpp"

#include <windows.h>

#include <wincred.h>

#include <string>

namespace verimora {

namespace {

// One generic credential of the user's Credential Manager per server, database and user; Windows
// keeps it encrypted under the user's logon.
std::wstring credentialName(const PostgresSettings& settings) {
  // User "app" on host "db", port 5432, database "plant" gives "Verimora PRO/app@db:5432/plant".
  const std::string name = "Verimora PRO/" + settings.user + "@" + settings.host + ":" + std::to_string(settings.port) +
                           "/" + settings.database;
  return platform::pathFromUtf8(name).wstring();
}

}  // namespace

std::optional<std::string> keptServerPassword(const PostgresSettings& settings) {
  const std::wstring name = credentialName(settings);
  PCREDENTIALW found = nullptr;
  if (!CredReadW(name.c_str(), CRED_TYPE_GENERIC, 0, &found)) return std::nullopt;
  // The blob has a length and no terminating zero, so the size must be passed along.
  std::string password(reinterpret_cast<const char*>(found->CredentialBlob), found->CredentialBlobSize);
  SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
  CredFree(found);
  return password;
}

bool keepServerPassword(const PostgresSettings& settings, const std::string& password) {
  std::wstring name = credentialName(settings);
  std::wstring user = platform::pathFromUtf8(settings.user).wstring();
  // CREDENTIALW takes non-const pointers, hence the local copies, which must outlive CredWriteW.
  std::string blob = password;
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = name.data();
  credential.UserName = user.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  // Survives logging off and is visible to this user's later sessions on this computer only.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool kept = CredWriteW(&credential, 0) != FALSE;
  SecureZeroMemory(blob.data(), blob.size());
  return kept;
}

}  // namespace verimora
