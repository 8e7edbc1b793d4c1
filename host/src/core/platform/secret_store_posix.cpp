/*
 * Keeps and looks up one password per server through libsecret's blocking calls. Storing and
 * looking up pass the same schema and the same four attributes (host, port, database and user),
 * and a lookup finds a stored password only while both lists agree. Errors are freed and folded
 * into an empty or false result, so a caller cannot tell a missing password from a missing
 * keyring.
 */
#include "platform/secret_store.hpp"

#include "storage/postgres_connection.hpp"

#include <libsecret/secret.h>

#include <string>

namespace verimora {

namespace {

// Built once and kept for the whole run. The attribute names must match those passed in the calls
// below, and the null name ends the list.
const SecretSchema* passwordSchema() {
  static const SecretSchema schema = {"tr.com.verimora.pro.SharedServer",
                                      SECRET_SCHEMA_NONE,
                                      {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"database", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

}  // namespace

std::optional<std::string> keptServerPassword(const PostgresSettings& settings) {
  // The schema declares the port as a string, so it is passed as text.
  const std::string port = std::to_string(settings.port);
  GError* error = nullptr;
  // The attributes are read as name and value pairs up to the closing nullptr, so a missing value
  // or end would make the call read past its arguments.
  gchar* found = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "host", settings.host.c_str(), "port",
                                             port.c_str(), "database", settings.database.c_str(), "user",
                                             settings.user.c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  if (found == nullptr) return std::nullopt;
  // Copied first, because the next call wipes and frees libsecret's buffer.
  std::string password = found;
  secret_password_free(found);
  return password;
}

bool keepServerPassword(const PostgresSettings& settings, const std::string& password) {
  const std::string port = std::to_string(settings.port);
  // Only the title shown in a keyring manager; the lookup goes by the attributes. Storing again
  // under the same attributes replaces the old password.
  const std::string label = "Verimora PRO: " + settings.user + "@" + settings.host + "/" + settings.database;
  GError* error = nullptr;
  const gboolean kept =
      secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                                 &error, "host", settings.host.c_str(), "port", port.c_str(), "database",
                                 settings.database.c_str(), "user", settings.user.c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  return kept != FALSE;
}

}  // namespace verimora
