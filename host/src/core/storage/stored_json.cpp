#include "storage/stored_json.hpp"

#include "storage/database.hpp"
#include "text/json_document.hpp"

namespace verimora {

nlohmann::json readStoredJson(std::string_view text) {
  return readJsonDocument(text, {kMaxStoredValueBytes, "16 MiB", kMaxDocumentDepth}, "Kayıtlı değer");
}

std::string storedJson(const nlohmann::json& value, std::string_view action) {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    throw DatabaseError(std::string(action) + ": değerdeki metin geçerli UTF-8 değil");
  }
  if (text.size() > kMaxStoredValueBytes) throw DatabaseError("Değer en fazla 16 MiB JSON metni olabilir");
  return text;
}

}  // namespace verimora
