// CWrapper::Execute: one job on a container, its cells changed in place.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/TraceText.h"

namespace {

enum JobCell { kJobCode = 0, kHandle = 1, kIdent = 2, kName = 3, kValue = 4 };

// The text of a cell, none for a null cell. A cell's buffer always holds one
// 0 byte beyond its length, so the text never runs past the cell.
const char* Text(const CArgument& a_Cell) {
  return a_Cell.isNull != 0 || a_Cell.data == nullptr ? nullptr : a_Cell.Text();
}

// A handle travels as a long cell; any other length names no container.
constexpr uint32_t kHandleCellLength = 8;

enum class Job {
  NewHandle,
  ReleaseHandle,
  SetInt,
  SetLong,
  SetPointer,
  SetBytes,
  GetInt,
  GetPointer,
  GetString,
  GetByteArray,
};

struct JobCode {
  const char* code;
  Job job;
  PropertyType type;
  int32_t minCells;
  int32_t maxCells;
};

constexpr JobCode kJobCodes[] = {
    {"getNewHandle", Job::NewHandle, PROPERTY_INT, 4, 5},
    {"releaseHandle", Job::ReleaseHandle, PROPERTY_INT, 3, 3},
    {"setIntProperty", Job::SetInt, PROPERTY_INT, 5, 5},
    {"setLongProperty", Job::SetLong, PROPERTY_LONG, 5, 5},
    {"setCallbackProperty", Job::SetLong, PROPERTY_LONG, 5, 5},
    {"setPointerProperty", Job::SetPointer, PROPERTY_POINTER, 5, 5},
    {"setStringProperty", Job::SetBytes, PROPERTY_STRING, 5, 5},
    {"setByteArrayProperty", Job::SetBytes, PROPERTY_BYTEARRAY, 5, 5},
    {"getIntProperty", Job::GetInt, PROPERTY_INT, 5, 5},
    {"getLongProperty", Job::GetInt, PROPERTY_LONG, 5, 5},
    {"getCallbackProperty", Job::GetInt, PROPERTY_LONG, 5, 5},
    {"getPointerProperty", Job::GetPointer, PROPERTY_POINTER, 5, 5},
    {"getStringProperty", Job::GetString, PROPERTY_STRING, 5, 5},
    {"getByteArrayProperty", Job::GetByteArray, PROPERTY_BYTEARRAY, 5, 5},
};

const JobCode* FindJobCode(const char* a_pCode) {
  if (a_pCode == nullptr) return nullptr;
  for (const JobCode& code : kJobCodes) {
    if (std::strcmp(code.code, a_pCode) == 0) return &code;
  }
  return nullptr;
}

// Buffers of property reads come from the wrapper's malloc.
struct FreeBuffer {
  void operator()(void* a_pBuffer) const { std::free(a_pBuffer); }
};
using PropertyBuffer = std::unique_ptr<void, FreeBuffer>;

// The number of a whole-number write: an int cell of 4 bytes or a long cell
// of 8; any other length is 0.
int32_t IntValue(const CArgument& a_Cell) {
  if (a_Cell.length == 4) return a_Cell.GetInt();
  if (a_Cell.length == 8) return a_Cell.GetLong();
  return 0;
}

// The value of a text or byte-array write, none for a null cell. A function
// run by the write ("CWRExecute") may write its fixed-size result into it, so
// the callee gets room for at least one 64-bit word: a cell of that length or
// more is the room itself (its buffer holds the terminator behind the bytes),
// so a large value is not copied; a shorter one is lent a zeroed word, whose
// first bytes go back into the cell afterwards (ValueCopyBack).
const void* BytesValue(const CArgument& a_Cell, std::unique_ptr<unsigned char[]>* a_pCopy) {
  if (a_Cell.isNull != 0 || a_Cell.data == nullptr) return nullptr;
  if (a_Cell.length >= sizeof(int64_t)) return a_Cell.data;
  *a_pCopy = std::make_unique<unsigned char[]>(sizeof(int64_t));
  std::memcpy(a_pCopy->get(), a_Cell.data, a_Cell.length);
  return a_pCopy->get();
}

// Only the cell's own length goes back: the rest of the lent word is the
// callee's to scribble on, never the client's (docs/engines.md).
void ValueCopyBack(const std::unique_ptr<unsigned char[]>& a_Copy, CArgument* a_pCell) {
  if (a_Copy != nullptr) std::memcpy(a_pCell->data, a_Copy.get(), a_pCell->length);
}

// Runs the job on the container; false when the job fails as a whole (the
// caller writes the failure trace).
bool RunJob(const JobCode& a_Code, int32_t a_Argc, CArgument* a_pArgv, CWrapper& a_Container, int32_t* a_pResult) {
  const int32_t handle = a_pArgv[kHandle].GetLong();
  const char* ident = Text(a_pArgv[kIdent]);
  const char* name = a_Argc > kName ? Text(a_pArgv[kName]) : nullptr;
  CArgument* value = a_Argc > kValue ? &a_pArgv[kValue] : nullptr;
  const PropertyType type = a_Code.type;
  switch (a_Code.job) {
    case Job::NewHandle: {
      const int32_t newHandle = g_handleManager->NewHandle();
      if (newHandle == 0) return false;
      if (value != nullptr) {
        if (std::shared_ptr<CWrapper> created = g_handleManager->Acquire(newHandle)) {
          created->SetParentHandle(value->GetLong());
        }
      }
      a_pArgv[kName].SetLong(newHandle);
      *a_pResult = 1;
      return true;
    }
    case Job::ReleaseHandle:
      *a_pResult = g_handleManager->ReleaseHandle(handle) == 1 ? 1 : 0;
      return true;
    case Job::SetInt:
    case Job::SetLong: {
      // The length stays -1 here, as the wrappers take it; the engine gets
      // the value's real length from the wrapper (RealLength).
      // The number is followed by a zero word: an engine that takes the
      // property for text finds its terminator within the value.
      const int32_t number[2] = {
          a_Code.job == Job::SetInt ? IntValue(*value) : (value->length != 0 ? value->GetLong() : 0), 0};
      *a_pResult = a_Container.SetProperty(name, number, ident, type, -1);
      return true;
    }
    case Job::SetPointer: {
      const intptr_t pointer = value->length != 0 ? value->GetPointer() : 0;
      if (!a_Container.AcceptsClientPointer(pointer)) {
        LogError("CWrapper::Execute: pointer %p was not handed out on handle %d", reinterpret_cast<void*>(pointer),
                 a_Container.GetHandle());
        *a_pResult = 0;
        return true;
      }
      *a_pResult = a_Container.SetProperty(name, reinterpret_cast<const void*>(pointer), ident, type, -1);
      return true;
    }
    case Job::SetBytes: {
      if (value->length > static_cast<uint32_t>(INT32_MAX) - sizeof(int64_t)) {
        LogError("CWrapper::Execute: a value of %u bytes is too long", value->length);
        *a_pResult = 0;
        return true;
      }
      std::unique_ptr<unsigned char[]> copy;
      const void* bytes = BytesValue(*value, &copy);
      // A byte array's own length goes with it: the wrapper cannot tell it.
      const int32_t length = type == PROPERTY_BYTEARRAY && bytes != nullptr ? static_cast<int32_t>(value->length) : -1;
      *a_pResult = a_Container.SetProperty(name, bytes, ident, type, length);
      ValueCopyBack(copy, value);
      return true;
    }
    case Job::GetInt:
    case Job::GetPointer:
    case Job::GetString:
    case Job::GetByteArray:
      break;
  }

  void* raw = nullptr;
  int32_t length = a_Code.job == Job::GetPointer ? 4 : 0;
  const int32_t read = a_Container.GetProperty(name, &raw, ident, &length, type);
  if (a_Code.job == Job::GetPointer) {
    // The buffer is the answer: the container keeps it, so the client may
    // hand its address back.
    if (read != 0) {
      a_Container.AdoptHandedOutPointer(raw);
      value->SetPointer(reinterpret_cast<intptr_t>(raw));
    } else {
      std::free(raw);
    }
    *a_pResult = read;
    return true;
  }
  PropertyBuffer buffer(raw);
  switch (a_Code.job) {
    case Job::GetInt:
      if (read != 0 && (buffer == nullptr || length < static_cast<int32_t>(sizeof(int32_t)))) {
        LogError("CWrapper::Execute: %s gave %d bytes for a number", OrNull(name), length);
        *a_pResult = 0;
        return true;
      }
      if (read != 0) {
        int32_t number = 0;
        std::memcpy(&number, buffer.get(), sizeof(number));
        value->SetLong(number);
      }
      *a_pResult = read;
      return true;
    case Job::GetString:
      if (read != 0) {
        const char* text = static_cast<const char*>(buffer.get());
        value->Set(text, text != nullptr ? static_cast<uint32_t>(strnlen(text, std::max(length, 0))) : 0);
      }
      *a_pResult = 1;
      return true;
    default:
      if (read != 0 && length >= 0) value->Set(buffer.get(), buffer != nullptr ? static_cast<uint32_t>(length) : 0);
      *a_pResult = 1;
      return true;
  }
}

}  // namespace

int32_t CWrapper::Execute(int32_t argc, CArgument* argv, void* jvm, int32_t threadNumber) {
  LogTrace("+CWrapper::Execute()");
  if (argc < 3 || argv == nullptr) return 0;

  const char* code = Text(argv[kJobCode]);
  const int32_t handle = argv[kHandle].GetLong();
  const char* ident = Text(argv[kIdent]);
  auto traceJob = [&] {
    LogTrace("Jobcode=%s, Handle=%ld, JobIdent=%s, JVM=%p", OrNull(code), static_cast<long>(handle), OrNull(ident),
             jvm);
  };
  traceJob();

  int32_t result = 0;
  bool done = false;
  std::shared_ptr<CWrapper> container;
  if (g_handleManager != nullptr && argv[kHandle].length == kHandleCellLength) {
    container = g_handleManager->Acquire(handle);
  }
  if (container != nullptr) {
    container->jvm = jvm;
    if (argc > kName) {
      const char* name = Text(argv[kName]);
      if (name != nullptr && std::strcmp(name, "CWRExecute") == 0) container->threadNumber = threadNumber;
    }
    const JobCode* job = FindJobCode(code);
    if (job != nullptr && argc >= job->minCells && argc <= job->maxCells) {
      done = RunJob(*job, argc, argv, *container, &result);
    } else if (job != nullptr && job->job == Job::ReleaseHandle) {
      // A release with the wrong count fails without the failure trace.
      LogTrace("-CWrapper::Execute()");
      return 0;
    }
  }
  if (!done) {
    LogTrace("+CWrapper::Execute(): Anzahl Argumente falsch oder kein Wrapper gefunden");
    traceJob();
    LogTrace("-CWrapper::Execute()");
    return 0;
  }
  LogTrace("-CWrapper::Execute()");
  return result;
}
