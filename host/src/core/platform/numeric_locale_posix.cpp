/*
 * Switches the calling thread to a copy of its locale with C number formatting, and switches it
 * back on destruction; other threads keep theirs.
 */
#include "platform/numeric_locale.hpp"

#include <locale.h>

#include <cerrno>
#include <system_error>

namespace verimora {

struct ScopedCNumericLocale::Previous {
  locale_t numeric = nullptr;
  locale_t previous = nullptr;
};

ScopedCNumericLocale::ScopedCNumericLocale() : previous_(std::make_unique<Previous>()) {
  previous_->previous = uselocale(nullptr);
  // A copy of the thread's current locale, so that only LC_NUMERIC changes.
  locale_t base = duplocale(previous_->previous);
  if (base == nullptr) throw std::system_error(errno, std::generic_category(), "Sayı yerel ayarı kopyalanamadı");
  // On success newlocale takes over base, which must not be freed afterwards; on failure base is
  // still ours, hence the freelocale below.
  previous_->numeric = newlocale(LC_NUMERIC_MASK, "C", base);
  if (previous_->numeric == nullptr) {
    const int error = errno;
    freelocale(base);
    throw std::system_error(error, std::generic_category(), "Sayı yerel ayarı kurulamadı");
  }
  uselocale(previous_->numeric);
}

ScopedCNumericLocale::~ScopedCNumericLocale() {
  // Switched back first, because a locale still in use by a thread must not be freed.
  uselocale(previous_->previous);
  freelocale(previous_->numeric);
}

}  // namespace verimora
