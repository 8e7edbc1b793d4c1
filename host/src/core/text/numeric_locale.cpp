/*
 * Gives the calling thread "C" number formatting while the object lives; it must be destroyed on
 * the thread that made it.
 */
#include "text/numeric_locale.hpp"

#include <cerrno>
#include <system_error>

namespace verimora {

ScopedCNumericLocale::ScopedCNumericLocale() : numeric_(nullptr), previous_(uselocale(nullptr)) {
  // A copy of the thread's current locale, so that only LC_NUMERIC changes.
  locale_t base = duplocale(previous_);
  if (base == nullptr) throw std::system_error(errno, std::generic_category(), "Sayı yerel ayarı kopyalanamadı");
  numeric_ = newlocale(LC_NUMERIC_MASK, "C", base);
  if (numeric_ == nullptr) {
    // newlocale takes over base only on success; errno is read before freelocale can change it.
    const int error = errno;
    freelocale(base);
    throw std::system_error(error, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
  uselocale(numeric_);
}

ScopedCNumericLocale::~ScopedCNumericLocale() {
  // A locale still in use must not be freed, so the switch back comes first.
  uselocale(previous_);
  freelocale(numeric_);
}

}  // namespace verimora
