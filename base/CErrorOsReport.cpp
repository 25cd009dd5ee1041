#include "base/CError.h"

// The operating-system report belongs to the system information; until it
// is built there is nothing to write.
void CError::TraceOsReport() {}
