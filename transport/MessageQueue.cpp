#include "transport/MessageQueue.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Process.h"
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
// The owner and state words of a block: the state in the low byte, the
// receiver semaphore of its type above it.
constexpr uint32_t kOwner = 0;
constexpr uint32_t kState = 4;
enum BlockState : uint32_t {
  kFree = 0,      // on the free list
  kFilling = 1,   // taken off the free list by its owner; its counter unit is counted
  kUnposted = 2,  // queued by its owner, whose receiver semaphore count is not yet given
  kQueued = 3,    // on the queued list
  kReading = 4,   // taken off the queued list by its owner
};
// The phase word of a receiver semaphore's waiter.
enum WaiterPhase : uint32_t {
  kWaiting = 1,  // its counter unit is taken, not yet the semaphore count
  kTaken = 2,    // the semaphore count too; the message is still queued
};
// A sender that waits this long for a free block looks for blocks of dead processes.
constexpr int32_t kReclaimMilliseconds = 200;

std::atomic<MessageQueue::StepHook> g_stepHook{nullptr};

void Step(const char* step) {
  if (const MessageQueue::StepHook hook = g_stepHook.load(std::memory_order_relaxed)) hook(step);
}

// Where the owner words of a queue of n blocks of m-byte payloads begin:
// behind the blocks, on 8 bytes, since a waiter's phase is an atomic word.
uint64_t RecoveryOffset(uint64_t m, uint64_t n) { return (kMapping + 8 * n + n * (m + kBlockHeader) + 7) & ~uint64_t{7}; }

// Bytes of a queue of n blocks of m-byte payloads, with its owner words.
uint64_t QueueBytes(uint64_t m, uint64_t n) { return RecoveryOffset(m, n) + 16 * n; }

// Every offset of the queue must be a 32-bit word.
bool FitsTheLayout(uint32_t m, uint32_t n, uint64_t available) {
  return n >= 1 && n <= MessageQueue::maxMessageNumberLimit && QueueBytes(m, n) <= available &&
         QueueBytes(m, n) <= UINT32_MAX;
}

CEString ObjectName(const char* prefix, const CEString& queueName) { return CEString(prefix) + queueName; }

uint32_t Me() { return static_cast<uint32_t>(platform::CurrentProcessId()); }

bool Dead(uint32_t owner) { return owner != 0 && !platform::IsProcessAlive(static_cast<int32_t>(owner)); }

}  // namespace

void MessageQueue::setStepHook(StepHook hook) { g_stepHook.store(hook); }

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
  std::memset(header + recovery, 0, 16 * static_cast<size_t>(maxMessageNumber));
}

void MessageQueue::setBlockState(uint32_t block, uint32_t owner, uint32_t state) {
  store(blockEntry(block) + kOwner, owner);
  store(blockEntry(block) + kState, state);
}

void MessageQueue::setWaiter(uint32_t index, uint32_t owner, uint32_t phase) {
  store(waiterEntry(index) + kOwner, owner);
  // Written without the mutex once the semaphore count is taken: reclaim
  // reads it under the mutex.
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(header + waiterEntry(index) + kState))
      .store(phase, std::memory_order_release);
}

// Under the message mutex: the block joins the free list and its count the
// writer semaphore (given under the mutex, with the state that says so).
bool MessageQueue::freeBlock(uint32_t block) {
  store(block + kNext, load(kFirstFree));
  store(kFirstFree, block);
  setBlockState(block, 0, kFree);
  return semaphores[0].release(1);
}

// The semaphore array is shared by the threads of this process; connectSemaphore
// opens its entries under the mapping mutex, and so does this.
bool MessageQueue::openSemaphoreLocked(uint32_t index) {
  if (semaphoreOpen[index].load(std::memory_order_acquire)) return true;
  if (mappingMutex.acquire() == Mutex::kFailed) return false;
  const bool opened = openSemaphore(index);
  mappingMutex.unlock();
  return opened;
}

// Under the mapping mutex, so that an opener never sees a header half
// written: creates or opens the mapping, lays out a new queue, and takes n
// and m from the header.
bool MessageQueue::mapQueue(uint32_t m, uint32_t n, bool& created) {
  if (mappingMutex.acquire() == Mutex::kFailed) return false;
  created = false;
  bool result = n == 0 ? sharedMemory.open(name) : sharedMemory.create(name, static_cast<size_t>(QueueBytes(m, n)), created);
  if (!result && n == 0) LogError("MessageQueue::open(): there is no MQ %s to open", static_cast<const char*>(name));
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
      recovery = static_cast<uint32_t>(RecoveryOffset(maxMessageSize, maxMessageNumber));
      if (created) initFreeList();
    }
  }
  mappingMutex.unlock();
  return result;
}

bool MessageQueue::open(const CEString& queueName, uint32_t m, uint32_t n) {
  close();
  name = queueName;
  // An opener makes nothing: objects it made and removed again on failure
  // would part a client that opened them meanwhile from every later host.
  const auto openMutex = [n](Mutex& mutex, const CEString& mutexName) {
    if (n != 0) return mutex.create(mutexName, false);
    if (mutex.open(mutexName)) return true;
    LogError("MessageQueue::open(): there is no mutex %s to open", static_cast<const char*>(mutexName));
    return false;
  };
  if (n != 0 && !FitsTheLayout(m, n, UINT32_MAX)) {
    LogError("MessageQueue::open(): %u messages of %u bytes do not fit a queue", n, m);
  } else if (openMutex(messageMutex, ObjectName(messageMutexPrefix, name)) &&
             openMutex(mappingMutex, ObjectName(mappingMutexPrefix, name))) {
    bool created = false;
    if (mapQueue(m, n, created)) {
      creator = created;
      semaphores.reset(new (std::nothrow) Semaphore[maxMessageNumber + 1]);
      semaphoreOpen.reset(new (std::nothrow) std::atomic<bool>[maxMessageNumber + 1]());
      bool opened = semaphores != nullptr && semaphoreOpen != nullptr && openSemaphore(0);
      for (uint32_t k = 1; opened && created && k <= maxMessageNumber; ++k) opened = openSemaphore(k);
      if (opened) {
        LogDetail(created ? "Created MQ %s" : "Opened MQ %s", static_cast<const char*>(name));
        // A process that opens the queue by name may follow one that died on it.
        if (!created) reclaim();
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
  if (creator ? !semaphore.open(semaphoreName(index), index == 0 ? n : 0, n)
              : !semaphore.openExisting(semaphoreName(index))) {
    if (!creator) {
      LogError("MessageQueue::openSemaphore(): there is no semaphore %s to open",
               static_cast<const char*>(semaphoreName(index)));
    }
    return false;
  }
  semaphoreOpen[index].store(true, std::memory_order_release);
  return true;
}

uint32_t MessageQueue::loadMapping(uint32_t entry) const {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(header + kMapping + 4 * entry))
      .load(std::memory_order_relaxed);
}

void MessageQueue::storeMapping(uint32_t entry, uint32_t type) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(header + kMapping + 4 * entry))
      .store(type, std::memory_order_relaxed);
}

// Under the message mutex: only holders of that mutex unbind a type, so a
// type found bound stays bound meanwhile, and a sender finds its semaphore
// without the mapping mutex. 0 when the type is not bound or its semaphore is
// not open in this process yet (connectSemaphore then does both).
uint32_t MessageQueue::boundSemaphore(int32_t type) const {
  if (type == 0) return 0;
  for (uint32_t i = 0; i < maxMessageNumber; ++i) {
    if (loadMapping(i) == static_cast<uint32_t>(type)) {
      return semaphoreOpen[i + 1].load(std::memory_order_acquire) ? i + 1 : 0;
    }
  }
  return 0;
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
    const uint32_t bound = loadMapping(i);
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
    storeMapping(firstFree, wanted);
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
  storeMapping(index - 1, 0);
  LogDetail("MessageQueue::receive(): disconnected semaphore %d", static_cast<int>(index));
  mappingMutex.unlock();
}

bool MessageQueue::lockMessages() {
  const Mutex::LockResult result = messageMutex.acquire();
  if (result == Mutex::kFailed) return false;
  if (result == Mutex::kAbandoned) repairLists();
  return true;
}

// Under the message mutex, which a process left in the middle of an update:
// the queued list is what can be walked from its head, through blocks that
// are queued by their state, each once; a block queued by its state but not
// reached was being linked and goes to the end; every free block by its
// state forms the free list anew. Then what the dead held is given back and
// the counters are counted again.
void MessageQueue::repairLists() {
  const uint32_t n = maxMessageNumber;
  std::vector<uint8_t> linked(n, 0);
  const auto queuedByState = [this](uint32_t block) {
    const uint32_t state = load(blockEntry(block) + kState) & 0xFF;
    return state == kQueued || state == kUnposted;
  };
  uint32_t last = 0;
  uint32_t block = load(kHead);
  while (block != 0 && validBlock("repair", block) && linked[(block - firstBlock) / blockSize] == 0 &&
         queuedByState(block)) {
    linked[(block - firstBlock) / blockSize] = 1;
    last = block;
    block = load(block + kNext);
  }
  if (last == 0) {
    store(kHead, 0);
  } else {
    store(last + kNext, 0);
  }
  uint32_t firstFree = 0;
  uint32_t lastFree = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t candidate = firstBlock + i * blockSize;
    if (linked[i] != 0) continue;
    const uint32_t state = load(blockEntry(candidate) + kState) & 0xFF;
    if (state == kQueued || state == kUnposted) {
      store(candidate + kNext, 0);
      if (last == 0) {
        store(kHead, candidate);
      } else {
        store(last + kNext, candidate);
      }
      last = candidate;
    } else if (state != kFilling && state != kReading) {
      // Free, or a state no one wrote: the block is free.
      setBlockState(candidate, 0, kFree);
      store(candidate + kNext, 0);
      if (lastFree == 0) {
        firstFree = candidate;
      } else {
        store(lastFree + kNext, candidate);
      }
      lastFree = candidate;
    }
  }
  store(kTail, last);
  store(kFirstFree, firstFree);
  LogError("MessageQueue: repaired the lists of MQ %s after a process died holding its mutex",
           static_cast<const char*>(name));
  reclaimLocked();
  recountCounters();
}

// Under the message mutex: counter k is what was sent of its type and not
// yet received (queued or being filled) less the receives that wait for it.
void MessageQueue::recountCounters() {
  const uint32_t n = maxMessageNumber;
  std::vector<int32_t> counts(n, 0);
  if (mappingMutex.acquire() == Mutex::kFailed) return;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t block = firstBlock + i * blockSize;
    const uint32_t state = load(blockEntry(block) + kState);
    const uint32_t index = state >> 8;
    if ((state & 0xFF) == kFilling && index >= 1 && index <= n) ++counts[index - 1];
    if ((state & 0xFF) != kQueued && (state & 0xFF) != kUnposted) continue;
    const uint32_t type = load(block + kType);
    for (uint32_t k = 0; k < n; ++k) {
      if (type != 0 && load(kMapping + 4 * k) == type) ++counts[k];
    }
  }
  for (uint32_t k = 1; k <= n; ++k) {
    if (load(waiterEntry(k) + kOwner) != 0) --counts[k - 1];
    store(kMapping + 4 * n + 4 * (k - 1), static_cast<uint32_t>(counts[k - 1]));
  }
  mappingMutex.unlock();
}

uint32_t MessageQueue::reclaim() {
  if (!isOpen() || !lockMessages()) return 0;
  const uint32_t reclaimed = reclaimLocked();
  messageMutex.unlock();
  return reclaimed;
}

// Under the message mutex: gives back the blocks, counts and waits of
// processes that no longer exist.
uint32_t MessageQueue::reclaimLocked() {
  const uint32_t n = maxMessageNumber;
  uint32_t blocks = 0;
  uint32_t waits = 0;
  const auto validIndex = [n](uint32_t index) { return index >= 1 && index <= n; };
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t block = firstBlock + i * blockSize;
    const uint32_t owner = load(blockEntry(block) + kOwner);
    if (!Dead(owner)) continue;
    const uint32_t state = load(blockEntry(block) + kState);
    const uint32_t index = state >> 8;
    switch (state & 0xFF) {
      case kFilling:
        // Never queued: its counter unit goes, and the block is free again.
        if (validIndex(index) && addToCounter(index, -1) == 0) disconnectSemaphore(index);
        freeBlock(block);
        ++blocks;
        break;
      case kReading:
        freeBlock(block);
        ++blocks;
        break;
      case kUnposted:
        if (validIndex(index) && openSemaphoreLocked(index)) semaphores[index].release(1);
        setBlockState(block, 0, kQueued);
        ++blocks;
        break;
      default:
        setBlockState(block, 0, state & 0xFF);
        break;
    }
  }
  for (uint32_t k = 1; k <= n; ++k) {
    const uint32_t owner = load(waiterEntry(k) + kOwner);
    if (!Dead(owner)) continue;
    // A wait that took the semaphore count leaves its message queued: the
    // count goes back to it.
    if (load(waiterEntry(k) + kState) == kTaken && openSemaphoreLocked(k)) semaphores[k].release(1);
    setWaiter(k, 0, 0);
    if (addToCounter(k, 1) == 0) disconnectSemaphore(k);
    ++waits;
  }
  if (blocks + waits > 0) {
    LogError("MessageQueue: gave back %u blocks and %u waits of dead processes in MQ %s", blocks, waits,
             static_cast<const char*>(name));
  }
  return blocks + waits;
}

MessageQueue::Census MessageQueue::census() {
  Census census;
  if (!isOpen() || !lockMessages()) return census;
  const uint32_t n = maxMessageNumber;
  std::vector<uint8_t> seen(n, 0);
  // Walks a list; false when it leaves the blocks or meets one twice.
  const auto walk = [&](uint32_t from, uint32_t& count) {
    for (uint32_t block = from; block != 0; block = load(block + kNext)) {
      if (!validBlock("census", block) || seen[(block - firstBlock) / blockSize] != 0) return false;
      seen[(block - firstBlock) / blockSize] = 1;
      ++count;
    }
    return true;
  };
  census.listsIntact = walk(load(kHead), census.queued) && walk(load(kFirstFree), census.free);
  census.inFlight = n - census.queued - census.free;
  census.writerCount = semaphores[0].count();
  bool match = census.listsIntact && census.writerCount == static_cast<int32_t>(census.free);
  if (mappingMutex.acquire() != Mutex::kFailed) {
    for (uint32_t k = 1; k <= n; ++k) {
      const uint32_t type = load(kMapping + 4 * (k - 1));
      const bool waiting = load(waiterEntry(k) + kOwner) != 0;
      census.waits += waiting ? 1 : 0;
      int32_t sent = 0;  // queued or being filled
      int32_t posted = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t block = firstBlock + i * blockSize;
        const uint32_t state = load(blockEntry(block) + kState);
        if ((state & 0xFF) == kFilling && state >> 8 == k) ++sent;
        if (type == 0 || load(block + kType) != type) continue;
        if ((state & 0xFF) == kQueued || (state & 0xFF) == kUnposted) ++sent;
        if ((state & 0xFF) == kQueued) ++posted;
      }
      const auto counter = static_cast<int32_t>(load(kMapping + 4 * n + 4 * (k - 1)));
      const bool taken = waiting && load(waiterEntry(k) + kState) == kTaken;
      match = match && counter == sent - (waiting ? 1 : 0) && (type != 0 || counter == 0);
      const int32_t semaphoreCount = type == 0 || !openSemaphore(k) ? 0 : semaphores[k].count();
      match = match && semaphoreCount == posted - (taken ? 1 : 0);
    }
    mappingMutex.unlock();
  } else {
    match = false;
  }
  census.countsMatch = match;
  messageMutex.unlock();
  return census;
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
  // A block held by a process that died comes back only when someone looks:
  // a sender that waits long does.
  while (!semaphores[0].waitFor(kReclaimMilliseconds)) {
    if (errno != ETIMEDOUT) {
      LogSystemError("MessageQueue::send(): could not decrease send Semaphore: WAIT_ABANDONED");
      return false;
    }
    reclaim();
  }
  if (!lockMessages()) {
    semaphores[0].release(1);
    return false;
  }
  uint32_t k = boundSemaphore(type);
  if (k == 0) k = connectSemaphore(type);
  if (k == 0) {
    LogError("MessageQueue::send(): could not connect message type - all semaphores are in use");
    semaphores[0].release(1);
    messageMutex.unlock();
    return false;
  }
  LogDetail("MessageQueue::send(): locked messageMutex");
  // The block is taken off the free list, filled (a large payload without
  // the mutex, so that a receiver copying out of another block meanwhile is
  // not held up), and then queued. The counter is raised at once: a receiver that finds nothing
  // meanwhile must not unbind the type from its semaphore. Each word is read
  // once: the value checked is the value used.
  const uint32_t block = load(kFirstFree);
  const bool freeBlockThere = validBlock("send", block);
  const uint32_t nextFree = freeBlockThere ? load(block + kNext) : 0;
  if (!freeBlockThere || !validLink("send", nextFree) || !queuedEndsValid("send")) {
    semaphores[0].release(1);
    messageMutex.unlock();
    return false;
  }
  setBlockState(block, Me(), kFilling | k << 8);
  store(kFirstFree, nextFree);
  addToCounter(k, 1);
  const bool small = length <= lockedPayloadLimit;
  if (!small) messageMutex.unlock();

  store(block + kType, static_cast<uint32_t>(type));
  fill(header + block + kBlockHeader);
  store(block + kSize, length);
  store(block + kNext, 0);

  if (!small && !lockMessages()) {
    LogError("MessageQueue::send(): a block of MQ %s is lost", static_cast<const char*>(name));
    return false;
  }
  const uint32_t head = load(kHead);
  const uint32_t tail = head != 0 ? load(kTail) : 0;
  if (head != 0 && (!validBlock("send", head) || !validBlock("send", tail))) {
    // Broken while the block was filled: it goes back, unsent.
    if (addToCounter(k, -1) == 0) disconnectSemaphore(k);
    freeBlock(block);
    messageMutex.unlock();
    return false;
  }
  setBlockState(block, Me(), kUnposted | k << 8);
  if (head == 0) {
    store(kHead, block);
  } else {
    store(tail + kNext, block);
  }
  Step("send.link");
  store(kTail, block);
  LogDetail("MessageQueue::send(): unlocking messageMutex ... increasing semaphore %d type %d", static_cast<int>(k),
            type);
  // Given under the mutex, with the state that says so, so that a process
  // that dies here leaves neither a lost nor a doubled count.
  const bool posted = semaphores[k].release(1);
  setBlockState(block, 0, kQueued);
  messageMutex.unlock();

  if (!posted) {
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
  if (!lockMessages()) return 0;
  addToCounter(k, -1);
  setWaiter(k, Me(), kWaiting);
  messageMutex.unlock();

  // A receive that ends without a message gives its counter unit back.
  const auto giveUp = [this, k] {
    if (!lockMessages()) return;
    setWaiter(k, 0, 0);
    // Only an idle type loses its semaphore: a send that is under way or a
    // receive that waits keeps the binding it relies on.
    if (addToCounter(k, 1) == 0) disconnectSemaphore(k);
    messageMutex.unlock();
  };
  if (!noWait) {
    if (!semaphores[k].wait()) {
      LogSystemError("MessageQueue::receive(): could not decrease receiver Semaphore: WAIT_ABANDONED");
      giveUp();
      return 0;
    }
  } else if (!semaphores[k].tryWait()) {
    LogDetail("MessageQueue::receive(): no message for type %d there - returning", type);
    giveUp();
    // Whoever drains a queue after a peer's death finds nothing at the end.
    reclaim();
    return 0;
  }
  setWaiter(k, Me(), kTaken);

  if (!lockMessages()) return 0;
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
    setWaiter(k, 0, 0);
    messageMutex.unlock();
    return 0;
  }
  if (bufferLength != 0 && bufferLength < size) {
    semaphores[k].release(1);
    addToCounter(k, 1);
    setWaiter(k, 0, 0);
    messageMutex.unlock();
    LogError("MessageQueue::receive(): read buffer to small for this message");
    return 0;
  }
  // The block leaves the queued list and is read (a large payload without the
  // mutex, so that a sender filling another block meanwhile is not held up);
  // then it joins the free list.
  if (load(kTail) == block) store(kTail, previous);
  Step("receive.unlink");
  if (previous == 0) {
    store(kHead, next);
  } else {
    store(previous + kNext, next);
  }
  setBlockState(block, Me(), kReading);
  setWaiter(k, 0, 0);
  if (addToCounter(k, 0) == 0) disconnectSemaphore(k);
  const bool small = size <= lockedPayloadLimit;
  if (!small) messageMutex.unlock();

  const bool taken = take(header + block + kBlockHeader, size);

  if (!small && !lockMessages()) {
    LogError("MessageQueue::receive(): a block of MQ %s is lost", static_cast<const char*>(name));
    return 0;
  }
  LogDetail("MessageQueue::receive(): unlocking messageMutex ... done ! (%d bytes)", static_cast<int>(size));
  const bool released = freeBlock(block);
  messageMutex.unlock();

  if (!released) {
    LogSystemError("MessageQueue::receive(): could not increase send Semaphore");
    return 0;
  }
  return taken ? size : 0;
}

void MessageQueue::closeObjects() {
  messageMutex.close();
  mappingMutex.close();
  semaphores.reset();
  semaphoreOpen.reset();
  header = nullptr;
  sharedMemory.close();
  blockSize = maxMessageSize = maxMessageNumber = firstBlock = recovery = 0;
  creator = false;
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
  semaphoreOpen.reset();
  LogDetail("Closed MQ %s", static_cast<const char*>(name));
  header = nullptr;
  result = sharedMemory.close() && result;
  blockSize = maxMessageSize = maxMessageNumber = firstBlock = recovery = 0;
  creator = false;
  return result;
}
