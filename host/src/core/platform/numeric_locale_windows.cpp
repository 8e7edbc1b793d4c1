#include "platform/numeric_locale.hpp"

#include <locale.h>
#include <clocale>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace verimora {

// Windows programs start in the C locale and this one never asks for the user's, so numbers are
// usually in C form already and nothing changes. Otherwise the thread is given a locale of its own
// for as long as this lives (the C runtime has no per-thread locale object to switch to), and only
// its LC_NUMERIC is set.
struct ScopedCNumericLocale::Previous {
  bool changed = false;
  int threadMode = 0;
  std::string numeric;
};

ScopedCNumericLocale::ScopedCNumericLocale() : previous_(std::make_unique<Previous>()) {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  if (current == nullptr || std::strcmp(current, "C") == 0) return;
  previous_->numeric = current;
  previous_->threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  if (previous_->threadMode == -1) {
    throw std::system_error(EINVAL, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
  if (std::setlocale(LC_NUMERIC, "C") == nullptr) {
    _configthreadlocale(previous_->threadMode);
    throw std::system_error(EINVAL, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
  previous_->changed = true;
}

ScopedCNumericLocale::~ScopedCNumericLocale() {
  if (!previous_->changed) return;
  std::setlocale(LC_NUMERIC, previous_->numeric.c_str());
  _configthreadlocale(previous_->threadMode);
}

}  // namespace verimora
