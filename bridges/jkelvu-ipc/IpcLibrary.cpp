// Loading and unloading of the library. Unloading happens when the VM's
// process exits: every queue then gets the kill message, which ends its host.
#include "bridges/jkelvu-ipc/IpcClient.h"
#include "transport/Log.h"

namespace {

__attribute__((constructor)) void AttachProcess() {
  try {
    AttachClient();
  } catch (...) {
    LogError("Exception in DllMain");
  }
}

__attribute__((destructor)) void DetachProcess() {
  try {
    DetachClient();
  } catch (...) {
    LogError("Exception in DllMain");
  }
}

}  // namespace
