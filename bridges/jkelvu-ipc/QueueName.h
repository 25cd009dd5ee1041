// The names of the queues this library creates.
#pragma once

#include <cstdint>
#include <string>

// "jkelvuMQ", the process id, the seconds since 1970 and their milliseconds
// (no leading zeros), then the low 32 bits of the queue's address as eight
// upper-case hexadecimal digits. At most 57 characters, so the longest name
// derived from it ("mutex_mapping_" + name) stays far within the system's
// 255.
std::string MakeQueueName(int32_t a_ProcessId, int64_t a_Seconds, uint32_t a_Milliseconds, uintptr_t a_Address);

// The name for the queue at `a_pAddress`, made now in this process.
std::string NewQueueName(const void* a_pAddress);
