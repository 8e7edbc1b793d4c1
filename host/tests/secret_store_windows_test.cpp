// The shared server's password in the Windows Credential Manager: kept for one server, database and
// user, read back exactly (Turkish letters and all), and never given for another. Windows only: on
// Linux the keyring needs a desktop session's Secret Service.
#include "platform/secret_store.hpp"
#include "storage/postgres_connection.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace verimora {
namespace {

TEST(WindowsSecretStoreTest, APasswordIsKeptPerServerDatabaseAndUser) {
  PostgresSettings settings;
  settings.host = "sunucu-" + std::to_string(std::random_device{}()) + ".tesis.example";
  settings.port = 5433;
  settings.database = "verimora";
  settings.user = "müdür";
  EXPECT_FALSE(keptServerPassword(settings).has_value());

  const std::string password = "Şifre ğüşiöç 1234 \"tırnak\"";
  ASSERT_TRUE(keepServerPassword(settings, password));
  EXPECT_EQ(keptServerPassword(settings), password);

  auto otherPort = settings;
  otherPort.port = 5432;
  auto otherDatabase = settings;
  otherDatabase.database = "başka";
  auto otherUser = settings;
  otherUser.user = "mudur";
  for (const auto& other : {otherPort, otherDatabase, otherUser}) {
    EXPECT_FALSE(keptServerPassword(other).has_value()) << other.user << '@' << other.port << '/' << other.database;
  }
  ASSERT_TRUE(keepServerPassword(settings, "yeni"));
  EXPECT_EQ(keptServerPassword(settings), "yeni");
}

}  // namespace
}  // namespace verimora
