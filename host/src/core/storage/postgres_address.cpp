#include "storage/postgres_address.hpp"

#include "platform/file_system.hpp"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace verimora {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %C3%BC and the like, as an address writes letters outside ASCII.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
      throw std::invalid_argument("Sunucu adresinde bozuk bir % kodu var");
    }
    decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    i += 2;
  }
  return decoded;
}

}  // namespace

PostgresSettings parsePostgresAddress(std::string_view address) {
  PostgresSettings settings;
  std::string_view rest = address;
  bool schemed = false;
  for (const std::string_view scheme : {"postgresql://", "postgres://"}) {
    if (!schemed && rest.substr(0, scheme.size()) == scheme) {
      rest.remove_prefix(scheme.size());
      schemed = true;
    }
  }
  if (!schemed) throw std::invalid_argument("Sunucu adresi postgresql:// ile başlamalı");
  std::string_view query;
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
  }
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash + 1 == rest.size()) {
    throw std::invalid_argument("Sunucu adresinde veritabanı adı yok (postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI)");
  }
  settings.database = percentDecoded(rest.substr(slash + 1));
  std::string_view place = rest.substr(0, slash);
  if (const auto at = place.rfind('@'); at != std::string_view::npos) {
    const std::string_view who = place.substr(0, at);
    if (who.find(':') != std::string_view::npos) {
      throw std::invalid_argument(
          "Parola sunucu adresine yazılmaz: PGPASSWORD ortam değişkenini ya da --password-file dosyasını kullanın");
    }
    settings.user = percentDecoded(who);
    place = place.substr(at + 1);
  }
  if (settings.user.empty()) throw std::invalid_argument("Sunucu adresinde kullanıcı adı yok");
  std::string_view host = place;
  if (const auto colon = place.rfind(':'); colon != std::string_view::npos && place.back() != ']') {
    const std::string_view port = place.substr(colon + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) {
      throw std::invalid_argument("Sunucu adresindeki bağlantı noktası geçersiz: " + std::string(port));
    }
    settings.port = number;
    host = place.substr(0, colon);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) throw std::invalid_argument("Sunucu adresinde sunucu adı yok");
  settings.host = percentDecoded(host);

  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto equals = pair.find('=');
    const std::string key(pair.substr(0, equals));
    const std::string value = equals == std::string_view::npos ? "" : percentDecoded(pair.substr(equals + 1));
    if (key == "sslmode") {
      if (value == "require") {
        settings.tls = PostgresTls::Required;
      } else if (value == "verify-full") {
        settings.tls = PostgresTls::VerifyFull;
      } else if (value == "disable") {
        settings.tls = PostgresTls::Disabled;
      } else {
        throw std::invalid_argument("sslmode require, verify-full veya disable olmalı: " + value);
      }
    } else if (key == "sslrootcert") {
      settings.caFile = value;
    } else if (key == "sslcert") {
      settings.clientCertFile = value;
    } else if (key == "sslkey") {
      settings.clientKeyFile = value;
    } else if (key == "password") {
      throw std::invalid_argument(
          "Parola sunucu adresine yazılmaz: PGPASSWORD ortam değişkenini ya da --password-file dosyasını kullanın");
    } else {
      throw std::invalid_argument("Sunucu adresinde bilinmeyen ayar: " + key);
    }
  }
  if (settings.tls == PostgresTls::VerifyFull && settings.caFile.empty()) {
    throw std::invalid_argument("sslmode=verify-full için CA dosyası gerekli (sslrootcert=…)");
  }
  return settings;
}

std::string readPasswordFile(const std::filesystem::path& file) {
  const auto shown = platform::utf8Path(file);
  switch (platform::checkPrivateFile(file)) {
    case platform::PrivateFile::Unreadable:
      throw std::invalid_argument("Parola dosyası okunamadı: " + shown);
    case platform::PrivateFile::OpenToOthers:
      throw std::invalid_argument("Parola dosyası yalnızca sahibince okunabilmeli (chmod 600): " + shown);
    case platform::PrivateFile::Private:
      break;
  }
  std::ifstream in(file);
  std::string password;
  if (!in || !std::getline(in, password)) throw std::invalid_argument("Parola dosyası boş: " + shown);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

}  // namespace verimora
