#include "transport/MessageQueue.h"

#include <bit>
#include <cstring>
#include <new>

#include "transport/Log.h"

static_assert(std::endian::native == std::endian::little, "the mapping's words are little-endian");

namespace {

// Header words and the start of Mapping.
constexpr uint32_t kMaxMessageNumber = 0;
constexpr uint32_t kMaxMessageSize = 4;
constexpr uint32_t kHead = 8;
constexpr uint32_t kTail = 12;
constexpr uint32_t kFirstFree = 16;
constexpr uint32_t kMapping = 20;
// Block words: next, size, type, then the content.
constexpr uint32_t kNext = 0;
constexpr uint32_t kSize = 4;
constexpr uint32_t kType = 8;
constexpr uint32_t kBlockHeader = 12;

// Bytes of a queue of n blocks of m-byte payloads.
uint64_t QueueBytes(uint64_t m, uint64_t n) { return kMapping + 8 * n + n * (m + kBlockHeader); }

bool FitsTheLayout(uint32_t m, uint32_t n, uint64_t available) {
  return n >= 1 && n <= MessageQueue::maxMessageNumberLimit && QueueBytes(m, n) <= available;
}

CEString ObjectName(const char* prefix, const CEString& queueName) { return CEString(prefix) + queueName; }

}  // namespace

uint32_t MessageQueue::load(uint32_t offset) const {
  uint32_t value;
  std::memcpy(&value, header + offset, sizeof value);
  return value;
}

void MessageQueue::store(uint32_t offset, uint32_t value) { std::memcpy(header + offset, &value, sizeof value); }

int32_t MessageQueue::addToCounter(uint32_t index, int32_t delta) {
  const uint32_t offset = kMapping + 4 * maxMessageNumber + 4 * (index - 1);
  const auto value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(load(offset))) +
                                          static_cast<uint32_t>(delta));
  store(offset, static_cast<uint32_t>(value));
  return value;
}

bool MessageQueue::queuedEndsValid(const char* operation) const {
  const uint32_t head = load(kHead);
  return head == 0 || (validBlock(operation, head) && validBlock(operation, load(kTail)));
}

bool MessageQueue::validLink(const char* operation, uint32_t offset) const {
  if (offset == 0) return true;
  if (offset >= firstBlock && (offset - firstBlock) % blockSize == 0 &&
      (offset - firstBlock) / blockSize < maxMessageNumber) {
    return true;
  }
  LogError("MessageQueue::%s(): offset %u names no block of MQ %s", operation, offset, static_cast<const char*>(name));
  return false;
}

void MessageQueue::initFreeList() {
  for (uint32_t i = 0; i < maxMessageNumber; ++i) {
    const uint32_t block = firstBlock + i * blockSize;
    store(block + kNext, i + 1 < maxMessageNumber ? block + blockSize : 0);
  }
}

// Under the mapping mutex, so that an opener never sees a header half
// written: creates or opens the mapping, lays out a new queue, and takes n
// and m from the header.
bool MessageQueue::mapQueue(uint32_t m, uint32_t n, bool& created) {
  if (mappingMutex.acquire() == Mutex::kFailed) return false;
  const uint64_t wanted = n == 0 ? kMapping : QueueBytes(m, n);
  bool result = sharedMemory.create(name, static_cast<size_t>(wanted), created);
  if (result && created && n == 0) {
    LogError("MessageQueue::open(): there is no MQ %s to open", static_cast<const char*>(name));
    result = false;
  }
  if (result) {
    header = static_cast<unsigned char*>(sharedMemory.getAddress());
    if (created) {
      store(kMaxMessageNumber, n);
      store(kMaxMessageSize, m);
      store(kHead, 0);
      store(kFirstFree, kMapping + 8 * n);
      store(kTail, 0);
      std::memset(header + kMapping, 0, 8 * static_cast<size_t>(n));
    }
    maxMessageNumber = load(kMaxMessageNumber);
    maxMessageSize = load(kMaxMessageSize);
    if (!FitsTheLayout(maxMessageSize, maxMessageNumber, sharedMemory.getSize())) {
      LogError("MessageQueue::open(): the header of MQ %s does not describe its mapping", static_cast<const char*>(name));
      result = false;
    } else {
      blockSize = maxMessageSize + kBlockHeader;
      firstBlock = kMapping + 8 * maxMessageNumber;
      if (created) initFreeList();
    }
  }
  mappingMutex.unlock();
  return result;
}

bool MessageQueue::open(const CEString& queueName, uint32_t m, uint32_t n) {
  close();
  name = queueName;
  if (n != 0 && !FitsTheLayout(m, n, UINT32_MAX)) {
    LogError("MessageQueue::open(): %u messages of %u bytes do not fit a queue", n, m);
  } else if (messageMutex.create(ObjectName(messageMutexPrefix, name), false) &&
             mappingMutex.create(ObjectName(mappingMutexPrefix, name), false)) {
    bool created = false;
    if (mapQueue(m, n, created)) {
      semaphores.reset(new (std::nothrow) Semaphore[maxMessageNumber + 1]);
      bool opened = semaphores != nullptr && openSemaphore(0);
      for (uint32_t k = 1; opened && created && k <= maxMessageNumber; ++k) opened = openSemaphore(k);
      if (opened) {
        LogDetail(created ? "Created MQ %s" : "Opened MQ %s", static_cast<const char*>(name));
        return true;
      }
    }
  }
  closeObjects();
  LogError("MessageQueue::open(): couldn't open MessageQueue");
  return false;
}

CEString MessageQueue::semaphoreName(uint32_t index) const {
  CEString semaphoreName("sem_");
  semaphoreName += CEString().SetNumber(static_cast<int32_t>(index));
  semaphoreName += name;
  return semaphoreName;
}

bool MessageQueue::openSemaphore(uint32_t index) {
  Semaphore& semaphore = semaphores[index];
  if (semaphore.isOpen()) return true;
  const auto n = static_cast<int32_t>(maxMessageNumber);
  return semaphore.open(semaphoreName(index), index == 0 ? n : 0, n);
}

uint32_t MessageQueue::connectSemaphore(int32_t type) {
  if (type == 0) {
    LogError("MessageQueue::connectSemaphore(): this message type is not allowed");
    return 0;
  }
  if (mappingMutex.acquire() == Mutex::kFailed) return 0;
  const auto wanted = static_cast<uint32_t>(type);
  uint32_t found = maxMessageNumber;
  uint32_t firstFree = maxMessageNumber;
  for (uint32_t i = 0; i < maxMessageNumber; ++i) {
    const uint32_t bound = load(kMapping + 4 * i);
    if (bound == wanted) {
      found = i;
      break;
    }
    if (bound == 0 && firstFree == maxMessageNumber) firstFree = i;
  }
  uint32_t index = 0;
  if (found < maxMessageNumber) {
    index = found + 1;
  } else if (firstFree < maxMessageNumber) {
    store(kMapping + 4 * firstFree, wanted);
    index = firstFree + 1;
    LogDetail("MessageQueue::connectSemaphore(): connected type %d to semaphore %d", type, static_cast<int>(index));
  }
  // Opened under the mutex: the threads of this process share the array.
  const bool opened = index == 0 || openSemaphore(index);
  mappingMutex.unlock();
  if (!opened) {
    LogError("MessageQueue::connectSemaphore(): could not acquire semaphore");
    return 0;
  }
  return index;
}

void MessageQueue::disconnectSemaphore(uint32_t index) {
  if (mappingMutex.acquire() == Mutex::kFailed) return;
  store(kMapping + 4 * (index - 1), 0);
  LogDetail("MessageQueue::receive(): disconnected semaphore %d", static_cast<int>(index));
  mappingMutex.unlock();
}

bool MessageQueue::send(const void* message, uint32_t length) {
  if (message == nullptr) {
    LogError("MessageQueue::send(): no queue or no message");
    return false;
  }
  int32_t type;
  std::memcpy(&type, message, sizeof type);
  const auto* payload = static_cast<const unsigned char*>(message) + typeSize;
  return send(type, length, [payload, length](unsigned char* block) {
    if (length > 0) std::memcpy(block, payload, length);
  });
}

bool MessageQueue::send(int32_t type, uint32_t length, FunctionRef<void(unsigned char* payload)> fill) {
  if (!isOpen()) {
    LogError("MessageQueue::send(): no queue or no message");
    return false;
  }
  if (length > maxMessageSize) {
    LogError("MessageQueue::send(): length %d exceeds maxMessageSize %d", static_cast<int>(length),
             static_cast<int>(maxMessageSize));
    return false;
  }

  LogDetail("MessageQueue::send(): Waiting for writer semaphore");
  if (!semaphores[0].wait()) {
    LogSystemError("MessageQueue::send(): could not decrease send Semaphore: WAIT_ABANDONED");
    return false;
  }
  if (messageMutex.acquire() == Mutex::kFailed) {
    semaphores[0].release(1);
    return false;
  }
  const uint32_t k = connectSemaphore(type);
  if (k == 0) {
    LogError("MessageQueue::send(): could not connect message type - all semaphores are in use");
    semaphores[0].release(1);
    messageMutex.unlock();
    return false;
  }
  LogDetail("MessageQueue::send(): locked messageMutex");
  // The block is taken off the free list, filled without the mutex, so that
  // a receiver copying out of another block meanwhile is not held up, and
  // then queued. The counter is raised at once: a receiver that finds nothing
  // meanwhile must not unbind the type from its semaphore. Each word is read
  // once: the value checked is the value used.
  const uint32_t block = load(kFirstFree);
  const bool freeBlock = validBlock("send", block);
  const uint32_t nextFree = freeBlock ? load(block + kNext) : 0;
  if (!freeBlock || !validLink("send", nextFree) || !queuedEndsValid("send")) {
    semaphores[0].release(1);
    messageMutex.unlock();
    return false;
  }
  store(kFirstFree, nextFree);
  addToCounter(k, 1);
  messageMutex.unlock();

  store(block + kType, static_cast<uint32_t>(type));
  fill(header + block + kBlockHeader);
  store(block + kSize, length);
  store(block + kNext, 0);

  if (messageMutex.acquire() == Mutex::kFailed) {
    LogError("MessageQueue::send(): a block of MQ %s is lost", static_cast<const char*>(name));
    return false;
  }
  const uint32_t head = load(kHead);
  const uint32_t tail = head != 0 ? load(kTail) : 0;
  if (head != 0 && (!validBlock("send", head) || !validBlock("send", tail))) {
    // Broken while the block was filled: it goes back, unsent.
    store(block + kNext, load(kFirstFree));
    store(kFirstFree, block);
    if (addToCounter(k, -1) == 0) disconnectSemaphore(k);
    semaphores[0].release(1);
    messageMutex.unlock();
    return false;
  }
  if (head == 0) {
    store(kHead, block);
  } else {
    store(tail + kNext, block);
  }
  store(kTail, block);
  LogDetail("MessageQueue::send(): unlocking messageMutex ... increasing semaphore %d type %d", static_cast<int>(k),
            type);
  messageMutex.unlock();

  if (!semaphores[k].release(1)) {
    LogSystemError("MessageQueue::send(): could not increase receiver Semaphore");
    return false;
  }
  LogDetail("MessageQueue::send(): done ! (%d bytes)", static_cast<int>(length));
  return true;
}

uint32_t MessageQueue::receive(int32_t type, void* buffer, uint32_t bufferLength, bool noWait) {
  if (buffer == nullptr) {
    LogError("MessageQueue::receive(): no queue or no buffer");
    return 0;
  }
  // The type word checked under the mutex, not the block's, which another
  // process could have changed since.
  auto* bytes = static_cast<unsigned char*>(buffer);
  return receive(type, bufferLength, noWait, [bytes, type](const unsigned char* payload, uint32_t size) {
    std::memcpy(bytes, &type, sizeof type);
    if (size > 0) std::memcpy(bytes + typeSize, payload, size);
    return true;
  });
}

uint32_t MessageQueue::receive(int32_t type, uint32_t bufferLength, bool noWait,
                               FunctionRef<bool(const unsigned char* payload, uint32_t size)> take) {
  if (!isOpen()) {
    LogError("MessageQueue::receive(): no queue or no buffer");
    return 0;
  }
  const uint32_t k = connectSemaphore(type);
  if (k == 0) {
    LogError("MessageQueue::receive(): could not connect message type - all semaphores are in use");
    return 0;
  }
  LogDetail("MessageQueue::receive(): waiting for type %d semaphore %d", type, static_cast<int>(k));
  if (messageMutex.acquire() == Mutex::kFailed) return 0;
  addToCounter(k, -1);
  messageMutex.unlock();

  if (!noWait) {
    if (!semaphores[k].wait()) {
      LogSystemError("MessageQueue::receive(): could not decrease receiver Semaphore: WAIT_ABANDONED");
      return 0;
    }
  } else if (!semaphores[k].tryWait()) {
    LogDetail("MessageQueue::receive(): no message for type %d there - returning", type);
    if (messageMutex.acquire() == Mutex::kFailed) return 0;
    // Only an idle type loses its semaphore: a send that is under way or a
    // receive that waits keeps the binding it relies on.
    if (addToCounter(k, 1) == 0) disconnectSemaphore(k);
    messageMutex.unlock();
    return 0;
  }

  if (messageMutex.acquire() == Mutex::kFailed) return 0;
  LogDetail("MessageQueue::receive(): locked messageMutex");
  // At most n blocks are queued: a longer walk means the list loops.
  uint32_t previous = 0;
  uint32_t block = load(kHead);
  uint32_t visited = 0;
  bool intact = true;
  while (block != 0 && intact) {
    intact = validBlock("receive", block) && ++visited <= maxMessageNumber;
    if (intact && load(block + kType) == static_cast<uint32_t>(type)) break;
    if (intact) {
      previous = block;
      block = load(block + kNext);
    }
  }
  // Each word is read once: the value checked is the value used.
  const uint32_t size = intact && block != 0 ? load(block + kSize) : 0;
  const uint32_t next = intact && block != 0 ? load(block + kNext) : 0;
  if (!intact || block == 0 || size > maxMessageSize || !validLink("receive", next)) {
    LogError("MessageQueue::receive(): the queued list of MQ %s holds no valid message of type %d",
             static_cast<const char*>(name), type);
    messageMutex.unlock();
    return 0;
  }
  if (bufferLength != 0 && bufferLength < size) {
    semaphores[k].release(1);
    addToCounter(k, 1);
    messageMutex.unlock();
    LogError("MessageQueue::receive(): read buffer to small for this message");
    return 0;
  }
  // The block leaves the queued list and is read without the mutex, so that
  // a sender filling another block meanwhile is not held up; then it joins
  // the free list.
  if (load(kTail) == block) store(kTail, previous);
  if (previous == 0) {
    store(kHead, next);
  } else {
    store(previous + kNext, next);
  }
  if (addToCounter(k, 0) == 0) disconnectSemaphore(k);
  messageMutex.unlock();

  const bool taken = take(header + block + kBlockHeader, size);

  if (messageMutex.acquire() == Mutex::kFailed) {
    LogError("MessageQueue::receive(): a block of MQ %s is lost", static_cast<const char*>(name));
    return 0;
  }
  store(block + kNext, load(kFirstFree));
  store(kFirstFree, block);
  LogDetail("MessageQueue::receive(): unlocking messageMutex ... done ! (%d bytes)", static_cast<int>(size));
  messageMutex.unlock();

  if (!semaphores[0].release(1)) {
    LogSystemError("MessageQueue::receive(): could not increase send Semaphore");
    return 0;
  }
  return taken ? size : 0;
}

void MessageQueue::closeObjects() {
  messageMutex.close();
  mappingMutex.close();
  semaphores.reset();
  header = nullptr;
  sharedMemory.close();
  blockSize = maxMessageSize = maxMessageNumber = firstBlock = 0;
}

bool MessageQueue::removeObjects() {
  if (header == nullptr) return false;
  bool result = SharedMemory::remove(name);
  result = SharedMemory::remove(ObjectName(messageMutexPrefix, name)) && result;
  result = SharedMemory::remove(ObjectName(mappingMutexPrefix, name)) && result;
  for (uint32_t k = 0; k <= maxMessageNumber; ++k) result = SharedMemory::remove(semaphoreName(k)) && result;
  LogDetail("Removed MQ %s", static_cast<const char*>(name));
  return result;
}

bool MessageQueue::close() {
  if (header == nullptr) return true;
  bool result = messageMutex.close();
  result = mappingMutex.close() && result;
  for (uint32_t k = 0; k <= maxMessageNumber; ++k) result = semaphores[k].close() && result;
  semaphores.reset();
  LogDetail("Closed MQ %s", static_cast<const char*>(name));
  header = nullptr;
  result = sharedMemory.close() && result;
  blockSize = maxMessageSize = maxMessageNumber = firstBlock = 0;
  return result;
}
