/*
 * Switches only the calling thread, through uselocale, to one shared locale object that is created
 * on first use and never freed.
 */
#include "platform/ClassicLocale.h"

#include <locale.h>

namespace platform {

ClassicLocaleScope::ClassicLocaleScope() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (classic != static_cast<locale_t>(nullptr)) previous_ = uselocale(classic);
}

ClassicLocaleScope::~ClassicLocaleScope() {
  if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace platform
