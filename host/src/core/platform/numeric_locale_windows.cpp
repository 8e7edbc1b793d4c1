#include "platform/numeric_locale.hpp"

#include <locale.h>
#include <clocale>

#include <cerrno>
#include <string>
#include <system_error>

namespace verimora {

// The C runtime has no per-thread locale object to switch to: the thread is given a locale of its
// own for as long as this lives, and only its LC_NUMERIC is set.
struct ScopedCNumericLocale::Previous {
  int threadMode = 0;
  std::string numeric;
};

ScopedCNumericLocale::ScopedCNumericLocale() : previous_(std::make_unique<Previous>()) {
  previous_->threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  if (previous_->threadMode == -1) {
    throw std::system_error(EINVAL, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  previous_->numeric = current != nullptr ? current : "C";
  if (std::setlocale(LC_NUMERIC, "C") == nullptr) {
    _configthreadlocale(previous_->threadMode);
    throw std::system_error(EINVAL, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
}

ScopedCNumericLocale::~ScopedCNumericLocale() {
  std::setlocale(LC_NUMERIC, previous_->numeric.c_str());
  _configthreadlocale(previous_->threadMode);
}

}  // namespace verimora
