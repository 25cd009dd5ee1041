// Checks of the job host's command line, made before anything is opened.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transport/MessageQueue.h"

namespace jobhost {

// Room of the logging start-up's path: the directory and "log4cpp.properties"
// (the longer of the two file names) together.
constexpr size_t kMaxLogPathLength = 4095;

// Every object of the queue must be nameable after it.
constexpr size_t kMaxQueueNameLength = MessageQueue::maxNameLength;

constexpr int32_t kMinServerThreads = 1;
constexpr int32_t kMaxServerThreads = 1024;
// A window must hold the frame header and the length table of a five-cell job
// (16 + 5 x 4 bytes, of which the type word lies outside the payload).
constexpr int32_t kMinMessageSize = 32;
// Keeps the frame buffers (size + 4) and the queue's blocks (size + 12) far
// from any wrap of a 32-bit size.
constexpr int32_t kMaxMessageSize = 0x10000000;

// The whole text as a decimal number within [a_Min, a_Max]. Unlike atoi it
// refuses signs, blanks, trailing characters and overflow.
bool ParseNumber(const char* a_pText, int32_t a_Min, int32_t a_Max, int32_t* a_pValue);

// True when every kernel object of the queue can be named after a_pName: not
// empty, not "." or "..", no '/', no control characters, and short enough for
// the longest derived name.
bool IsQueueName(const char* a_pName);

// True when the logging directory and the longer file name fit the path.
bool LogDirectoryFits(const char* a_pDirectory);

}  // namespace jobhost
