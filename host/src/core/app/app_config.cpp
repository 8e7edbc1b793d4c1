/*
 * Gathers the embedded page table, the decoded window icon and the build settings into one
 * AppConfig. buildAppConfig() does this on the calling thread and lets failures escape as
 * exceptions; buildConfigurationOnWorkerThread() runs it on a thread with a chosen stack size and
 * turns a std::exception into an exit status and a message. Callers of the second form test
 * `config` instead of catching.
 */
#include "app/app_config.hpp"

#include "app/build_config.hpp"
#include "app/worker_thread.hpp"

#include <exception>
#include <stdexcept>

namespace verimora {

namespace generated {
extern const PageAssetData kIconEntries[];
extern const std::size_t kIconEntriesCount;
}  // namespace generated

namespace {

IconGroup embeddedIcon() {
  const PageAssets icons({generated::kIconEntries, generated::kIconEntriesCount});
  const auto* ico = icons.find("/verimora.ico");
  if (ico == nullptr) throw std::runtime_error("uygulama simgesi programda yok");
  // The decoded bytes are a temporary that lives only until parse() returns; the group keeps its
  // own pixel copies.
  return IconGroup::parse(ico->decode());
}

}  // namespace

AppConfig buildAppConfig() {
  return AppConfig{
      .pages = PageAssets::embedded(),
      .icon = embeddedIcon(),
      .productPageUrl = build_config::kProductPageUrl,
      .builtOnStackBytes = currentThreadStackBytes(),
  };
}

ConfigurationOutcome buildConfigurationOnWorkerThread() {
  ConfigurationOutcome outcome;
  try {
    // Capturing `outcome` by reference is sound because the call waits for the thread to end.
    const bool started =
        runOnThreadWithStack(kConfigurationStackBytes, [&outcome] { outcome.config.emplace(buildAppConfig()); });
    if (!started) {
      outcome.exitStatus = kConfigurationFailedStatus;
      outcome.message = "unable to create thread with 8MiB stack";
    }
  } catch (const std::exception& e) {
    // Keeps the rule that a failed outcome carries no configuration.
    outcome.config.reset();
    outcome.exitStatus = kConfigurationFailedStatus;
    outcome.message = std::string("Verimora PRO Demo yapılandırması oluşturulamadı: ") + e.what();
  }
  return outcome;
}

}  // namespace verimora
