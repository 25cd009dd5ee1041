// A small synchronisation object that lives in a shared mapping of its own
// name (the named mutexes and semaphores).
#pragma once

#include <cstddef>

#include "transport/SharedMemory.h"

// Maps the object `name` of `objectSize` bytes into `memory`, creating it
// unless `existingOnly`. Its creator runs `initialise` on it before marking
// it ready; an opener waits a moment for that mark. The object keeps only its
// view, no descriptor. Returns the object's address, or null after one log
// line that begins with `operation` (none for a missing object that was
// only to be opened: errno is then ENOENT); errno then holds the cause.
void* OpenSharedObject(SharedMemory& memory, const char* operation, const char* name, size_t objectSize,
                       bool (*initialise)(void* object, void* context), void* context, bool existingOnly,
                       bool& created);

// Ends this process's use of `object` and clears it: a private object (one
// that `memory` does not hold) is destroyed with `destroy`; a shared one is
// only unmapped, as other processes may still use it. False after the log
// line `failure` when the mapping cannot be closed.
bool CloseSharedObject(SharedMemory& memory, void*& object, void (*destroy)(void* object), const char* failure);
