/*
 * Builds a temporary COsVersionInfo and has it trace itself.
 */
#include "base/CError.h"
#include "base/COsVersionInfo.h"

void CError::TraceOsReport() { COsVersionInfo().Trace(); }
