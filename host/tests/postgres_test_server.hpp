#pragma once

// The real PostgreSQL server ctest starts for the storage tests (postgres_server.sh), a database
// of each test's own on it, and the saved shift the tests keep there.

#include "storage/postgres_connection.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace verimora {

// The test server ctest started, as its start script described it.
inline const nlohmann::json& testServer() {
  static const nlohmann::json server = [] {
    const std::filesystem::path file = std::filesystem::path(VERIMORA_TEST_POSTGRES_FOLDER) / "connection.json";
    std::ifstream in(file);
    if (!in) {
      ADD_FAILURE() << "no test server: " << file << " is missing (ctest starts it as postgres.start)";
      return nlohmann::json::object();
    }
    return nlohmann::json::parse(in);
  }();
  return server;
}

// The program's own role on `database`, over TLS checked against the test CA.
inline PostgresSettings programSettings(const std::string& database) {
  const auto& server = testServer();
  PostgresSettings settings;
  settings.host = server.value("host", "127.0.0.1");
  settings.port = server.value("port", 5432);
  settings.database = database;
  settings.user = server.value("user", "verimora");
  settings.password = server.value("password", "");
  settings.tls = PostgresTls::VerifyFull;
  settings.caFile = server.value("caFile", "");
  return settings;
}

// The server's superuser through its socket, for making and dropping the tests' databases.
inline std::unique_ptr<PostgresConnection> superuser(const std::string& database = "postgres") {
  PostgresSettings settings;
  settings.host = testServer().value("socketFolder", "");
  settings.port = testServer().value("port", 5432);
  settings.database = database;
  settings.user = "postgres";
  settings.tls = PostgresTls::Disabled;
  return std::make_unique<PostgresConnection>(settings);
}

// A database of the test's own, removed afterwards.
class ScratchDatabase {
 public:
  ScratchDatabase() {
    static std::atomic<int> counter{0};
    name_ = "verimora_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    superuser()->exec("CREATE DATABASE " + name_ + " OWNER verimora", {}, "test database");
  }
  ~ScratchDatabase() {
    try {
      superuser()->exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", {}, "test database");
    } catch (const DatabaseError&) {
      // Left for the server's own removal with its folder.
    }
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The shared fixture's saved shift: its summary and payload as the page writes them.
inline const nlohmann::json& savedShift() {
  static const nlohmann::json record = [] {
    std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/saved_shift.json");
    return nlohmann::json::parse(file)["record"];
  }();
  return record;
}

// The n-th of the tests' record identities, a UUID.
inline std::string idOf(int n) {
  char id[37];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
  return id;
}

}  // namespace verimora
