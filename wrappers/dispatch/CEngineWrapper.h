// The interface through which the container reaches every engine wrapper.
//
// A wrapper is created by its container on the first job that names one of its
// job idents and lives until the container is deleted. Every operation answers
// 1 or 0 and never throws.
#pragma once

#include <cstdint>

class CWrapper;

// How the value of a property is passed to and from a wrapper.
enum PropertyType : int32_t {
  PROPERTY_STRING = 0,     // zero-terminated text
  PROPERTY_INT = 1,        // pointer to a 32-bit integer
  PROPERTY_LONG = 2,       // pointer to a 32-bit integer from a long cell; also callbacks
  PROPERTY_POINTER = 3,    // the value itself is the pointer
  PROPERTY_BYTEARRAY = 4,  // pointer to bytes
};

class CEngineWrapper {
 public:
  CEngineWrapper() = default;
  CEngineWrapper(const CEngineWrapper&) = delete;
  CEngineWrapper& operator=(const CEngineWrapper&) = delete;
  virtual ~CEngineWrapper() = default;

  // Called by the container's getter on every access. Returns the new
  // "initialised" flag at once when it is already 1. `a_Reserved` is the
  // handle manager's reserved word (always 0); wrappers that do not take it
  // ignore it.
  virtual int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) = 0;

  // On entry `*a_pLength` is the buffer size the dispatcher chose
  // (CWrapper::GetPropertyBufferSize). On success `*a_ppBuffer` is a buffer the
  // wrapper allocated with malloc (the caller frees it, except for
  // PROPERTY_POINTER reads, whose buffer the container keeps, see
  // CWrapper::AdoptHandedOutPointer) and `*a_pLength` its size; on failure
  // `*a_ppBuffer` is none.
  virtual int32_t GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) = 0;

  // `a_pValue` as the dispatcher passes it: the text for strings (none for a
  // null cell), a pointer to the 32-bit number for whole numbers, the pointer
  // itself for pointers (already checked by the container), the bytes for byte
  // arrays. `a_Length` is -1 from the dispatcher.
  virtual int32_t SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) = 0;
};
