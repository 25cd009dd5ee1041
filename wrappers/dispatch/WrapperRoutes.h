// The job-ident routing table: which wrapper serves a job ident.
#pragma once

#include <cstdint>
#include <new>

#include "wrappers/dispatch/CWrapper.h"

struct WrapperRoute {
  const char* ident;
  WrapperSlot slot;
  // Makes the wrapper; the printer-driver API wrappers take the container's
  // parent handle, the others ignore it. None when it cannot be made.
  CEngineWrapper* (*create)(int32_t a_ParentHandle);
};

// The `create` of a route: NewWrapper for the wrappers made from nothing,
// NewWrapperWithParent for the printer-driver API wrappers.
template <typename W>
CEngineWrapper* NewWrapper(int32_t /*a_ParentHandle*/) {
  return new (std::nothrow) W();
}

template <typename W>
CEngineWrapper* NewWrapperWithParent(int32_t a_ParentHandle) {
  return new (std::nothrow) W(a_ParentHandle);
}

// Ended by a row without ident; compared in order.
extern const WrapperRoute g_wrapperRoutes[];

// Routes of a test (ended by a row without ident), so tests can route an ident
// to a wrapper of their own: an ident is looked up there first, a slot after
// the table. None clears them.
void SetTestWrapperRoutes(const WrapperRoute* a_pRoutes);

// The route of `a_pIdent` (exact comparison) or of `a_Slot`; none when absent.
const WrapperRoute* FindWrapperRoute(const char* a_pIdent);
const WrapperRoute* FindWrapperRoute(WrapperSlot a_Slot);
