#pragma once

// Numbers in their C form ("16.7") for libraries that write them through printf, whatever the user's
// locale: under tr_TR they would write "16,7", which spreadsheet programs refuse in a workbook.
// One implementation file per system (numeric_locale_posix.cpp, numeric_locale_windows.cpp).

#include <memory>

namespace verimora {

// While it lives, the thread that made it writes and reads numbers as the C locale does ("1234.5")
// whatever the process locale, its other categories unchanged; it must end on that thread.
// Throws std::system_error when the locale cannot be made.
class ScopedCNumericLocale {
 public:
  ScopedCNumericLocale();
  ~ScopedCNumericLocale();
  ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
  ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

}  // namespace verimora
