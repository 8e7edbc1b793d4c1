// The Windows build's libpq against the real test server (postgres_server.sh), run under Wine: TLS
// with the server's certificate checked against the test CA, sign-in by password and by client
// certificate, and the refusals that make the check worth having. It also tells whether libpq finds
// its files in a folder with Turkish letters when handed the paths in UTF-8, the way the program holds
// paths, in the ANSI code page or by their short names: libpq looks at them through the C runtime's
// narrow calls, which read the ANSI code page.
//
//   windows_postgres_smoke.exe FOLDER   FOLDER holds the connection.json the start script wrote
// Exits 0 when every check passed.

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string wideTo(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::string pathUtf8(const std::filesystem::path& path) { return wideTo(CP_UTF8, path.native()); }

// connection.json names the server's files by their Linux paths; Wine shows the Linux root as Z:.
std::string fromLinux(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

using Parameters = std::vector<std::pair<std::string, std::string>>;

// `base` with the keywords of `changes` set to their values.
Parameters with(Parameters base, const Parameters& changes) {
  for (const auto& [keyword, value] : changes) {
    const auto same = std::find_if(base.begin(), base.end(), [&](const auto& entry) { return entry.first == keyword; });
    if (same == base.end()) {
      base.emplace_back(keyword, value);
    } else {
      same->second = value;
    }
  }
  return base;
}

Connection connect(const Parameters& parameters) {
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : parameters) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  return Connection(PQconnectdbParams(keywords.data(), values.data(), 0));
}

std::string firstLine(const char* message) {
  std::string text = message == nullptr ? "" : message;
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

// The one value a query returns, or why there is none.
std::string queryValue(PGconn* connection, const char* sql, std::string& failure) {
  Result result(PQexec(connection, sql));
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
    failure = firstLine(PQerrorMessage(connection));
    return {};
  }
  return PQgetvalue(result.get(), 0, 0);
}

int failures = 0;

void check(bool passed, const std::string& what, const std::string& detail = {}) {
  std::printf("%s: %s%s%s\n", passed ? "ok" : "FAILED", what.c_str(), detail.empty() ? "" : " - ", detail.c_str());
  if (!passed) ++failures;
}

// Signed in over TLS, the server answering `sql` with `expected`.
void expectSignIn(const std::string& what, const Parameters& parameters, const char* sql, const std::string& expected) {
  const Connection connection = connect(parameters);
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    check(false, what, firstLine(PQerrorMessage(connection.get())));
    return;
  }
  std::string failure;
  const std::string value = queryValue(connection.get(), sql, failure);
  const bool tls = PQsslInUse(connection.get()) == 1;
  std::string detail = failure.empty() ? sql + std::string(" gave ") + value : failure;
  if (tls) {
    detail += std::string(", ") + PQsslAttribute(connection.get(), "library") + " " +
              PQsslAttribute(connection.get(), "protocol") + " " + PQsslAttribute(connection.get(), "cipher");
  }
  check(failure.empty() && value == expected && tls, what, detail);
}

// Refused, with libpq's reason containing `reason`.
void expectRefusal(const std::string& what, const Parameters& parameters, const std::string& reason) {
  const Connection connection = connect(parameters);
  const std::string message = firstLine(PQerrorMessage(connection.get()));
  check(PQstatus(connection.get()) == CONNECTION_BAD && message.find(reason) != std::string::npos, what, message);
}

// Whether a sign-in with the CA, the client certificate and its key reached through `spell`ed paths
// succeeds. Checked where the ANSI code page is UTF-8 (which the program's manifest can ask for) and
// the paths are spelled in UTF-8; told otherwise.
template <typename Spell>
void tellPaths(const std::string& what, const Parameters& parameters, const std::filesystem::path& folder,
               Spell spell) {
  const Connection connection = connect(with(parameters, {{"sslrootcert", spell(folder / L"ca.crt")},
                                                          {"sslcert", spell(folder / L"client.crt")},
                                                          {"sslkey", spell(folder / L"client.key")}}));
  const bool works = PQstatus(connection.get()) == CONNECTION_OK;
  const std::string detail = works ? "signed in" : firstLine(PQerrorMessage(connection.get()));
  if (GetACP() == CP_UTF8 && what.find("UTF-8") != std::string::npos) {
    check(works, what, detail);
  } else {
    std::printf("told: %s %s - %s\n", what.c_str(), works ? "works" : "fails", detail.c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: windows_postgres_smoke FOLDER (with connection.json)\n");
    return 2;
  }
  std::ifstream in(std::filesystem::path(argv[1]) / "connection.json");
  if (!in) {
    std::fprintf(stderr, "connection.json is missing (postgres_server.sh start writes it)\n");
    return 2;
  }
  const nlohmann::json server = nlohmann::json::parse(in);
  const auto text = [&](const char* key) { return server.at(key).get<std::string>(); };

  const Parameters address = {{"host", text("host")},
                              {"port", std::to_string(server.at("port").get<int>())},
                              {"dbname", text("database")},
                              {"sslmode", "verify-full"},
                              {"connect_timeout", "30"}};
  const Parameters trusted = with(
      address, {{"user", text("user")}, {"password", text("password")}, {"sslrootcert", fromLinux(text("caFile"))}});
  expectSignIn("password sign-in, server checked against the CA", trusted, "SELECT 1", "1");
  expectSignIn("the server sees the session as TLS", trusted,
               "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", "t");
  expectRefusal("a CA that did not sign the server's certificate",
                with(trusted, {{"sslrootcert", fromLinux(text("otherCaFile"))}}), "certificate verify failed");
  expectRefusal("a host name the server's certificate does not carry",
                with(trusted, {{"host", "127.0.0.2"}, {"hostaddr", text("host")}}), "does not match host name");
  expectRefusal("a CA file that is not there", with(trusted, {{"sslrootcert", fromLinux(text("caFile") + ".missing")}}),
                "root certificate file");

  const Parameters certificate =
      with(address, {{"user", text("certUser")}, {"sslrootcert", fromLinux(text("caFile"))}});
  expectSignIn(
      "client certificate sign-in",
      with(certificate, {{"sslcert", fromLinux(text("clientCert"))}, {"sslkey", fromLinux(text("clientKey"))}}),
      "SELECT current_user", text("certUser"));
  expectRefusal(
      "a client certificate of another CA",
      with(certificate, {{"sslcert", fromLinux(text("strangerCert"))}, {"sslkey", fromLinux(text("strangerKey"))}}),
      "unknown ca");

  // The files in a folder with Turkish letters, as a user's Documents folder may be named.
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) / utf8ToWide("Ağaç Üzüm Şişe");
  std::filesystem::create_directories(folder);
  for (const auto& [key, name] :
       {std::pair{"caFile", L"ca.crt"}, {"clientCert", L"client.crt"}, {"clientKey", L"client.key"}}) {
    std::filesystem::copy_file(utf8ToWide(fromLinux(text(key))), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::printf("told: ANSI code page %u\n", GetACP());
  tellPaths("Turkish-letter paths in UTF-8", certificate, folder, pathUtf8);
  tellPaths("Turkish-letter paths in the ANSI code page", certificate, folder,
            [](const std::filesystem::path& path) { return wideTo(CP_ACP, path.native()); });
  tellPaths("Turkish-letter paths by their short names", certificate, folder, [](const std::filesystem::path& path) {
    wchar_t shortName[MAX_PATH + 1];
    const DWORD size = GetShortPathNameW(path.c_str(), shortName, MAX_PATH + 1);
    return size == 0 || size > MAX_PATH ? std::string() : wideTo(CP_UTF8, shortName);
  });
  std::filesystem::remove_all(folder);

  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks FAILED");
  return failures == 0 ? 0 : 1;
}
