/*
 * Turns the kept JSON choice into checked PostgreSQL settings plus a plant name, and times a
 * server's answers. keptSharedLocation fetches the value and hands it to sharedLocationOf, which
 * throws on the first field it cannot use; the caller of keptSharedLocation sees that only as a
 * stderr line and no location. checkConnection stands apart and works on the settings it is given,
 * since no password is read from the kept choice.
 */
#include "storage/data_location.hpp"

#include "storage/kept_keys.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <stdexcept>

namespace verimora {

namespace {

// Absent and null both read as empty text, which leaves it to the caller to decide whether the
// field was required.
std::string textOf(const nlohmann::json& kept, const char* name) {
  const auto found = kept.find(name);
  if (found == kept.end() || found->is_null()) return "";
  if (!found->is_string())
    throw std::invalid_argument(std::string("Veri konumundaki \"") + name + "\" bir metin değil");
  return found->get<std::string>();
}

}  // namespace

std::optional<SharedLocation> sharedLocationOf(const nlohmann::json& kept) {
  // A missing mode counts as local, and nothing else is looked at then, so a bad port beside it
  // does no harm.
  if (!kept.is_object() || kept.value("mode", "local") != "shared") return std::nullopt;
  SharedLocation location;
  auto& settings = location.settings;
  settings.host = textOf(kept, "host");
  settings.database = textOf(kept, "database");
  settings.user = textOf(kept, "user");
  settings.caFile = textOf(kept, "caFile");
  settings.clientCertFile = textOf(kept, "clientCertFile");
  settings.clientKeyFile = textOf(kept, "clientKeyFile");
  location.plant = textOf(kept, "plant");
  const auto port = kept.find("port");
  if (port != kept.end()) {
    // The type is tested before the range, so "5432" as text or 5432.5 is refused; 65535 passes
    // and 65536 throws. An absent port leaves the settings' own default.
    if (!port->is_number_integer() || *port < 1 || *port > 65535) {
      throw std::invalid_argument("Veri konumundaki port 1 ile 65535 arasında olmalı");
    }
    settings.port = port->get<int>();
  }
  const auto tls = textOf(kept, "tls");
  // No kept choice means encryption is required; only an explicit "disabled" turns it off.
  if (tls.empty() || tls == "required") {
    settings.tls = PostgresTls::Required;
  } else if (tls == "verifyFull") {
    settings.tls = PostgresTls::VerifyFull;
  } else if (tls == "disabled") {
    settings.tls = PostgresTls::Disabled;
  } else {
    throw std::invalid_argument("Veri konumundaki şifreli bağlantı seçimi tanınmıyor: " + tls);
  }
  if (settings.host.empty() || settings.database.empty() || settings.user.empty() || location.plant.empty()) {
    throw std::invalid_argument("Veri konumunda sunucu, veritabanı, kullanıcı adı ve tesis adı gerekli");
  }
  return location;
}

std::optional<SharedLocation> keptSharedLocation(const Database& database) {
  try {
    const auto kept = database.get(kDataLocationKey);
    return kept ? sharedLocationOf(*kept) : std::nullopt;
  } catch (const std::exception& error) {
    std::cerr << "verimora: veri konumu okunamadı, bu bilgisayarın dosyası kullanılıyor: " << error.what() << '\n';
    return std::nullopt;
  }
}

ConnectionCheck checkConnection(const PostgresSettings& settings) {
  PostgresConnection connection(settings);
  std::array<double, 3> times{};
  for (auto& time : times) {
    const auto start = std::chrono::steady_clock::now();
    connection.exec("SELECT 1", {}, "Sunucu yanıt vermedi");
    time = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // The middle of three sorted times ignores one outlier: 40, 2 and 3 ms give 3. Connecting is not
  // part of it.
  std::sort(times.begin(), times.end());
  return {connection.serverVersion(), times[1]};
}

}  // namespace verimora
