#include "records/outbox_storage.hpp"

#include "storage/database.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/postgres_watcher.hpp"

#include <algorithm>
#include <set>

namespace verimora {

namespace {

// Dates compare as text, so these two hold every record.
constexpr std::string_view kFirstDay = "0000-01-01";
constexpr std::string_view kLastDay = "9999-12-31";

bool savedEarlier(const ListedRecord& a, const ListedRecord& b) {
  return a.date != b.date ? a.date < b.date : a.createdAt < b.createdAt;
}

}  // namespace

OutboxRecordStorage::OutboxRecordStorage(PostgresStorage& server, Database& outbox, const PostgresWatcher* watcher)
    : server_(server), outbox_(outbox), watcher_(watcher) {
  countWaiting();
}

void OutboxRecordStorage::countWaiting() { waiting_.store(outbox_.recordsBetween(kFirstDay, kLastDay).size()); }

std::optional<std::string> OutboxRecordStorage::knownAway() const {
  if (watcher_ == nullptr || watcher_->online()) return std::nullopt;
  // Before its first attempt the watcher knows nothing; the call itself finds out.
  const auto problem = watcher_->problem();
  if (problem.empty()) return std::nullopt;
  return "Sunucuya ulaşılamıyor: " + problem;
}

StoredRecord OutboxRecordStorage::keepWaiting(std::string_view id, std::string_view date, std::string_view shift,
                                              const nlohmann::json& summary, const nlohmann::json& payload) {
  auto kept = outbox_.addRecord(id, date, shift, summary, payload);
  countWaiting();
  kept.waiting = true;
  kept.plant = server_.plant();
  return kept;
}

OutboxRecordStorage::Sent OutboxRecordStorage::sendWaiting() {
  Sent report;
  if (waiting_.load() > 0 && !knownAway()) {
    auto waiting = outbox_.recordsBetween(kFirstDay, kLastDay);
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const ListedRecord& a, const ListedRecord& b) { return a.createdAt < b.createdAt; });
    try {
      for (const auto& listed : waiting) {
        const auto record = outbox_.findRecord(listed.id);
        if (!record) continue;
        // False when the server has it already: an earlier send went through but was not taken
        // off here, or the connection dropped as the save committed. Either way it arrived once.
        server_.importRecord(*record, "Bekleyen vardiya sunucuya gönderilemedi");
        outbox_.removeRecord(listed.id);
        ++report.sent;
      }
    } catch (const ServerUnreachable&) {
      // Away again: the rest waits for the next attempt, in the same order.
    }
    countWaiting();
  }
  report.waiting = waiting_.load();
  return report;
}

void OutboxRecordStorage::sendWaitingFirst() {
  try {
    sendWaiting();
  } catch (const DatabaseError&) {
    // A waiting shift the server refused keeps its place; the call that asked goes on.
  }
}

StoredRecord OutboxRecordStorage::addRecord(std::string_view id, std::string_view date, std::string_view shift,
                                            const nlohmann::json& summary, const nlohmann::json& payload) {
  sendWaitingFirst();
  // Behind shifts still waiting, so that the server gets them all in saving order.
  if (waiting_.load() > 0 || knownAway()) return keepWaiting(id, date, shift, summary, payload);
  try {
    return server_.addRecord(id, date, shift, summary, payload);
  } catch (const ServerUnreachable&) {
    // Also when the connection dropped as the save committed: sending it again adds nothing.
    return keepWaiting(id, date, shift, summary, payload);
  }
}

std::optional<StoredRecord> OutboxRecordStorage::findRecord(std::string_view id) const {
  if (auto waiting = outbox_.findRecord(id)) {
    waiting->waiting = true;
    waiting->plant = server_.plant();
    return waiting;
  }
  return server_.findRecord(id);
}

std::vector<ListedRecord> OutboxRecordStorage::waitingBetween(std::string_view from, std::string_view to) const {
  if (waiting_.load() == 0) return {};
  auto waiting = outbox_.recordsBetween(from, to);
  for (auto& record : waiting) {
    record.waiting = true;
    record.plant = server_.plant();
  }
  return waiting;
}

std::vector<ListedRecord> OutboxRecordStorage::listed(std::string_view from, std::string_view to, bool summariesOnly,
                                                      PlantScope plants) const {
  shortfall_.reset();
  auto waiting = waitingBetween(from, to);
  if (auto away = knownAway()) {
    shortfall_ = std::move(away);
    return waiting;
  }
  std::vector<ListedRecord> records;
  try {
    records = summariesOnly ? server_.summariesBetween(from, to, plants) : server_.recordsBetween(from, to, plants);
  } catch (const ServerUnreachable& e) {
    shortfall_ = e.what();
    return waiting;
  }
  if (waiting.empty()) return records;
  // A shift whose save committed as the connection dropped is on the server and here until it is sent.
  std::set<std::string, std::less<>> waitingIds;
  for (const auto& record : waiting) waitingIds.insert(record.id);
  std::erase_if(records, [&](const ListedRecord& record) { return waitingIds.contains(record.id); });
  records.insert(records.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  if (!summariesOnly) std::stable_sort(records.begin(), records.end(), savedEarlier);
  return records;
}

std::vector<ListedRecord> OutboxRecordStorage::recordsBetween(std::string_view from, std::string_view to,
                                                              PlantScope plants) const {
  return listed(from, to, false, plants);
}

std::vector<ListedRecord> OutboxRecordStorage::summariesBetween(std::string_view from, std::string_view to,
                                                                PlantScope plants) const {
  return listed(from, to, true, plants);
}

std::vector<std::string> OutboxRecordStorage::recordPlants() const {
  if (const auto away = knownAway()) throw DatabaseError("Tesisler okunamadı: " + *away);
  return server_.recordPlants();
}

std::vector<int> OutboxRecordStorage::recordYears(PlantScope plants) const {
  shortfall_.reset();
  std::set<int> years;
  for (const int year : outbox_.recordYears()) years.insert(year);
  if (auto away = knownAway()) {
    shortfall_ = std::move(away);
  } else {
    try {
      for (const int year : server_.recordYears(plants)) years.insert(year);
    } catch (const ServerUnreachable& e) {
      shortfall_ = e.what();
    }
  }
  return {years.begin(), years.end()};
}

std::optional<StoredRecord> OutboxRecordStorage::correctRecordPurchase(std::string_view id,
                                                                       const nlohmann::json& correction,
                                                                       const nlohmann::json& summary,
                                                                       std::optional<std::int64_t> expectedVersion) {
  sendWaitingFirst();
  if (outbox_.findRecord(id)) {
    throw DatabaseError(
        "Kayıt düzeltilemedi: bu vardiya henüz sunucuya gönderilmedi; sunucuya ulaşılıp gönderildikten sonra "
        "düzeltilebilir");
  }
  if (const auto away = knownAway()) throw DatabaseError("Kayıt düzeltilemedi: " + *away);
  return server_.correctRecordPurchase(id, correction, summary, expectedVersion);
}

bool OutboxRecordStorage::removeRecord(std::string_view id) {
  sendWaitingFirst();
  // Never sent, so only this computer knows it.
  if (outbox_.findRecord(id)) {
    const bool removed = outbox_.removeRecord(id);
    countWaiting();
    return removed;
  }
  constexpr std::string_view later = ". Silme, sunucuya yeniden ulaşıldığında yapılabilir.";
  if (const auto away = knownAway()) throw DatabaseError("Kayıt silinemedi: " + *away + std::string(later));
  try {
    return server_.removeRecord(id);
  } catch (const ServerUnreachable& e) {
    throw DatabaseError(e.what() + std::string(later));
  }
}

}  // namespace verimora
