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
// The owner and state words of a block: the state in the low byte, for a
// block being filled the receiver semaphore of its type above it.
constexpr uint32_t kOwner = 0;
constexpr uint32_t kState = 4;
enum BlockState : uint32_t {
  kFree = 0,     // on the free list
  kFilling = 1,  // taken off the free list by its owner; its counter unit is counted
  kQueued = 3,   // on the queued list, or being linked into it under the message mutex
  kReading = 4,  // taken off the queued list by its owner
};
// The phase word of a receiver semaphore's waiter.
enum WaiterPhase : uint32_t {
  kWaiting = 1,  // its counter unit is taken; it sleeps, or is about to, until its semaphore rings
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

// Owner and state (or phase) are written as one word, so that a process that
// dies meanwhile leaves either the old pair or the new one: a block in flight
// always names its owner.
void MessageQueue::storePair(uint32_t offset, uint32_t owner, uint32_t state) {
  std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(header + offset))
      .store(uint64_t{state} << 32 | owner, std::memory_order_relaxed);
}

void MessageQueue::setBlockState(uint32_t block, uint32_t owner, uint32_t state) {
  storePair(blockEntry(block), owner, state);
}

void MessageQueue::setWaiter(uint32_t index, uint32_t owner, uint32_t phase) {
  storePair(waiterEntry(index), owner, phase);
}

uint32_t MessageQueue::waiterOf(uint32_t index) const {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(header + waiterEntry(index) + kOwner))
      .load(std::memory_order_relaxed);
}

// Under the message mutex: the block joins the free list, and a sender that
// sleeps for a free block is woken.
bool MessageQueue::freeBlock(uint32_t block) {
  store(block + kNext, load(kFirstFree));
  store(kFirstFree, block);
  setBlockState(block, 0, kFree);
  Step("free.linked");
  return semaphores[0].ring();
}

// Under the message mutex, once a message of the type bound to `index` is
// queued: its receiver, if one sleeps, is woken.
bool MessageQueue::wakeReceiver(uint32_t index) {
  return waiterOf(index) == 0 || (openSemaphoreLocked(index) && semaphores[index].ring());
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
  if (creator ? !semaphore.open(semaphoreName(index), 0, n)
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

// Under the message mutex: changes counter `index` by `delta` and unbinds its
// type when the type is idle: nothing of it queued or being filled, and no
// receive waiting for it (a waiting receive and a message being filled cancel
// in the counter, and neither may lose the binding).
void MessageQueue::releaseIfIdle(uint32_t index, int32_t delta) {
  if (addToCounter(index, delta) == 0 && waiterOf(index) == 0) disconnectSemaphore(index);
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

// Under the message mutex, which a process left in the middle of an update.
// The block states are the truth: the queued list keeps the blocks queued by
// their state in the order it reaches them (each once), and gains those it
// does not reach (the one being linked); every free block by its state forms
// the free list anew. Then what the dead held is given back, the counters are
// counted again, and every sleeper is woken to look for itself, since the dead
// holder may have been about to wake it.
void MessageQueue::repairLists() {
  const uint32_t n = maxMessageNumber;
  std::vector<uint8_t> linked(n, 0);
  const auto stateOf = [this](uint32_t block) { return load(blockEntry(block) + kState) & 0xFF; };
  uint32_t last = 0;
  const auto append = [&](uint32_t block) {
    store(block + kNext, 0);
    store(last == 0 ? kHead : last + kNext, block);
    last = block;
  };
  uint32_t block = load(kHead);
  store(kHead, 0);
  for (uint32_t steps = 0; block != 0 && steps < n && validBlock("repair", block); ++steps) {
    const uint32_t next = load(block + kNext);
    const uint32_t index = (block - firstBlock) / blockSize;
    if (linked[index] != 0) break;
    if (stateOf(block) == kQueued) {
      linked[index] = 1;
      append(block);
    }
    block = next;
  }
  uint32_t firstFree = 0;
  uint32_t lastFree = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t candidate = firstBlock + i * blockSize;
    if (linked[i] != 0) continue;
    const uint32_t state = stateOf(candidate);
    if (state == kQueued) {
      append(candidate);
    } else if (state != kFilling && state != kReading) {
      // Free, or a state no one wrote: the block is free.
      setBlockState(candidate, 0, kFree);
      store(candidate + kNext, 0);
      store(lastFree == 0 ? kFirstFree : lastFree + kNext, candidate);
      lastFree = candidate;
      if (firstFree == 0) firstFree = candidate;
    }
  }
  store(kTail, last);
  store(kFirstFree, firstFree);
  LogError("MessageQueue: repaired the lists of MQ %s from the states of its blocks", static_cast<const char*>(name));
  reclaimLocked();
  recountCounters();
  semaphores[0].ring();
  for (uint32_t k = 1; k <= n; ++k) wakeReceiver(k);
}

// Under the message mutex: counter k is what was sent of its type and not
// yet received (queued or being filled) less the receive that waits for it.
void MessageQueue::recountCounters() {
  const uint32_t n = maxMessageNumber;
  std::vector<int32_t> counts(n, 0);
  if (mappingMutex.acquire() == Mutex::kFailed) return;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t block = firstBlock + i * blockSize;
    const uint32_t state = load(blockEntry(block) + kState);
    const uint32_t index = state >> 8;
    if ((state & 0xFF) == kFilling && index >= 1 && index <= n) ++counts[index - 1];
    if ((state & 0xFF) != kQueued) continue;
    const uint32_t type = load(block + kType);
    for (uint32_t k = 0; k < n; ++k) {
      if (type != 0 && load(kMapping + 4 * k) == type) ++counts[k];
    }
  }
  for (uint32_t k = 1; k <= n; ++k) {
    if (waiterOf(k) != 0) --counts[k - 1];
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
// processes that no longer exist. A message that a dead process was filling
// or reading is lost with it; one it had queued stays.
uint32_t MessageQueue::reclaimLocked() {
  const uint32_t n = maxMessageNumber;
  uint32_t blocks = 0;
  uint32_t waits = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t block = firstBlock + i * blockSize;
    const uint32_t owner = load(blockEntry(block) + kOwner);
    if (!Dead(owner)) continue;
    const uint32_t state = load(blockEntry(block) + kState);
    const uint32_t index = state >> 8;
    switch (state & 0xFF) {
      case kFilling:
        if (index >= 1 && index <= n) releaseIfIdle(index, -1);
        freeBlock(block);
        ++blocks;
        break;
      case kReading:
        freeBlock(block);
        ++blocks;
        break;
      default:
        setBlockState(block, 0, state & 0xFF);
        break;
    }
  }
  for (uint32_t k = 1; k <= n; ++k) {
    if (!Dead(waiterOf(k))) continue;
    dropWaiter(k);
    ++waits;
  }
  if (blocks + waits > 0) {
    LogError("MessageQueue: gave back %u blocks and %u waits of dead processes in MQ %s", blocks, waits,
             static_cast<const char*>(name));
  }
  return blocks + waits;
}

// Under the message mutex, where a state and its list change together.
bool MessageQueue::anyBlockInState(uint32_t state) const {
  for (uint32_t i = 0; i < maxMessageNumber; ++i) {
    if ((load(blockEntry(firstBlock + i * blockSize) + kState) & 0xFF) == state) return true;
  }
  return false;
}

// Under the message mutex, for a waiter that is gone: its counter unit comes
// back, and a wake-up it never took is taken, since a semaphore rings only
// for the receiver that registered as its waiter.
void MessageQueue::dropWaiter(uint32_t index) {
  setWaiter(index, 0, 0);
  if (openSemaphoreLocked(index)) semaphores[index].drain();
  releaseIfIdle(index, 1);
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
  bool match = census.listsIntact && census.writerCount >= 0 && census.writerCount <= 1;
  for (uint32_t i = 0; match && i < n; ++i) {
    // Every block is on the list that its state names.
    const uint32_t state = load(blockEntry(firstBlock + i * blockSize) + kState) & 0xFF;
    match = state == kFree || state == kQueued ? seen[i] != 0 : seen[i] == 0;
  }
  if (mappingMutex.acquire() != Mutex::kFailed) {
    for (uint32_t k = 1; k <= n; ++k) {
      const uint32_t type = load(kMapping + 4 * (k - 1));
      const bool waiting = waiterOf(k) != 0;
      census.waits += waiting ? 1 : 0;
      int32_t sent = 0;  // queued or being filled
      int32_t queued = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t block = firstBlock + i * blockSize;
        const uint32_t state = load(blockEntry(block) + kState);
        if ((state & 0xFF) == kFilling && state >> 8 == k) ++sent;
        if (type == 0 || load(block + kType) != type || (state & 0xFF) != kQueued) continue;
        ++sent;
        ++queued;
      }
      const auto counter = static_cast<int32_t>(load(kMapping + 4 * n + 4 * (k - 1)));
      match = match && counter == sent - (waiting ? 1 : 0) && (type != 0 || counter == 0);
      // A semaphore holds at most the one wake-up of its waiter, and a waiter
      // with a message queued for it has been woken.
      const int32_t rings = !openSemaphore(k) ? 0 : semaphores[k].count();
      match = match && rings >= 0 && rings <= 1 && (!waiting || queued == 0 || rings == 1);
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

// Every count lives in the mapping, changed under the message mutex together
// with the block states it follows from; the semaphores only wake sleepers,
// who look at the mapping again. So a process that dies anywhere leaves no
// count wrong: outside the mutex it holds only what its owner words say, and
// inside it the repair recounts from the block states.
bool MessageQueue::send(int32_t type, uint32_t length, FunctionRef<void(unsigned char* payload)> fill,
                        const StopWaiting* stop) {
  if (!isOpen()) {
    LogError("MessageQueue::send(): no queue or no message");
    return false;
  }
  if (length > maxMessageSize) {
    LogError("MessageQueue::send(): length %d exceeds maxMessageSize %d", static_cast<int>(length),
             static_cast<int>(maxMessageSize));
    return false;
  }
  if (type == 0) {
    LogError("MessageQueue::connectSemaphore(): this message type is not allowed");
    return false;
  }

  LogDetail("MessageQueue::send(): Waiting for writer semaphore");
  if (!lockMessages()) return false;
  bool waited = false;
  while (load(kFirstFree) == 0) {
    messageMutex.unlock();
    waited = true;
    // A block held by a process that died comes back only when someone
    // looks: a sender that waits long does, and also rebuilds a free list
    // that lost blocks which their state calls free.
    const bool woken = semaphores[0].waitFor(stop != nullptr ? waitSliceMilliseconds : kReclaimMilliseconds);
    if (!woken && errno != ETIMEDOUT) {
      LogSystemError("MessageQueue::send(): could not decrease send Semaphore: WAIT_ABANDONED");
      return false;
    }
    // Asked without the mutex: the caller's stop may wait for a reset that
    // drains this queue. A wake-up it took goes on to the next sleeper, rung
    // under the mutex like every other, so that a block freed meanwhile does
    // not leave a second one.
    if (stop != nullptr && (*stop)()) {
      if (woken && lockMessages()) {
        semaphores[0].ring();
        messageMutex.unlock();
      }
      LogError("MessageQueue::send(): stopped waiting for a free block");
      return false;
    }
    if (!lockMessages()) return false;
    if (!woken) {
      reclaimLocked();
      if (load(kFirstFree) == 0 && anyBlockInState(kFree)) repairLists();
    }
  }
  uint32_t k = boundSemaphore(type);
  if (k == 0) k = connectSemaphore(type);
  if (k == 0) {
    LogError("MessageQueue::send(): could not connect message type - all semaphores are in use");
    messageMutex.unlock();
    return false;
  }
  LogDetail("MessageQueue::send(): locked messageMutex");
  // The block is taken off the free list, filled (a large payload without
  // the mutex, so that a receiver copying out of another block meanwhile is
  // not held up), and then queued. The counter is raised at once: a receiver
  // that finds nothing meanwhile must not unbind the type from its
  // semaphore. Each word is read once: the value checked is the value used.
  const uint32_t block = load(kFirstFree);
  const bool freeBlockThere = validBlock("send", block);
  const uint32_t nextFree = freeBlockThere ? load(block + kNext) : 0;
  if (!freeBlockThere || !validLink("send", nextFree) || !queuedEndsValid("send")) {
    releaseIfIdle(k, 0);
    messageMutex.unlock();
    return false;
  }
  setBlockState(block, Me(), kFilling | k << 8);
  store(kFirstFree, nextFree);
  addToCounter(k, 1);
  // One wake-up serves one sleeper: the next is woken while blocks are left.
  if (waited && nextFree != 0) semaphores[0].ring();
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
    releaseIfIdle(k, -1);
    freeBlock(block);
    messageMutex.unlock();
    return false;
  }
  // Queued by its state before it is linked: a holder that dies between the
  // two leaves it to the repair, which links it.
  setBlockState(block, 0, kQueued);
  if (head == 0) {
    store(kHead, block);
  } else {
    store(tail + kNext, block);
  }
  Step("send.link");
  store(kTail, block);
  LogDetail("MessageQueue::send(): unlocking messageMutex ... increasing semaphore %d type %d", static_cast<int>(k),
            type);
  const bool woken = wakeReceiver(k);
  messageMutex.unlock();

  if (!woken) {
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
                               FunctionRef<bool(const unsigned char* payload, uint32_t size)> take,
                               const StopWaiting* stop) {
  if (!isOpen()) {
    LogError("MessageQueue::receive(): no queue or no buffer");
    return 0;
  }
  if (type == 0) {
    LogError("MessageQueue::connectSemaphore(): this message type is not allowed");
    return 0;
  }
  if (!lockMessages()) return 0;
  uint32_t k = boundSemaphore(type);
  if (k == 0) k = connectSemaphore(type);
  if (k == 0) {
    messageMutex.unlock();
    LogError("MessageQueue::receive(): could not connect message type - all semaphores are in use");
    return 0;
  }
  LogDetail("MessageQueue::receive(): waiting for type %d semaphore %d", type, static_cast<int>(k));
  addToCounter(k, -1);
  // A receive that ends without a message gives its counter unit back; only
  // an idle type loses its semaphore: a send that is under way or a receive
  // that waits keeps the binding it relies on.
  const auto giveUp = [this, k] {
    releaseIfIdle(k, 1);
    messageMutex.unlock();
  };
  uint32_t previous = 0;
  uint32_t block = 0;
  for (;;) {
    // At most n blocks are queued: a longer walk means the list loops.
    previous = 0;
    block = load(kHead);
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
    if (!intact) {
      LogError("MessageQueue::receive(): the queued list of MQ %s holds no valid message of type %d",
               static_cast<const char*>(name), type);
      giveUp();
      return 0;
    }
    if (block != 0) break;
    if (noWait) {
      LogDetail("MessageQueue::receive(): no message for type %d there - returning", type);
      giveUp();
      // Whoever drains a queue after a peer's death finds nothing at the end.
      reclaim();
      return 0;
    }
    // The waiter's registration says that its semaphore rings for it; a
    // wake-up left from a waiter before it is taken first. A registration
    // left by a dead waiter gives its counter unit back.
    const uint32_t earlier = waiterOf(k);
    if (earlier != 0 && earlier != Me() && Dead(earlier)) {
      setWaiter(k, 0, 0);
      addToCounter(k, 1);
    }
    setWaiter(k, Me(), kWaiting);
    semaphores[k].drain();
    messageMutex.unlock();
    bool stopped = false;
    // The caller's stop is asked without the mutex, as in send.
    const auto ring = [this, k, stop, &stopped] {
      if (stop == nullptr) return semaphores[k].wait();
      while (!semaphores[k].waitFor(waitSliceMilliseconds)) {
        if (errno != ETIMEDOUT) return false;
        if ((*stop)()) return !(stopped = true);
      }
      return true;
    };
    const bool rung = ring();
    Step("receive.woken");
    if (!lockMessages()) return 0;
    if (waiterOf(k) == Me()) setWaiter(k, 0, 0);
    if (stopped) {
      LogDetail("MessageQueue::receive(): stopped waiting for type %d", type);
      giveUp();
      return 0;
    }
    if (!rung) {
      LogSystemError("MessageQueue::receive(): could not decrease receiver Semaphore: WAIT_ABANDONED");
      giveUp();
      return 0;
    }
    LogDetail("MessageQueue::receive(): locked messageMutex");
  }
  // Each word is read once: the value checked is the value used.
  const uint32_t size = load(block + kSize);
  const uint32_t next = load(block + kNext);
  if (size > maxMessageSize || !validLink("receive", next)) {
    LogError("MessageQueue::receive(): the queued list of MQ %s holds no valid message of type %d",
             static_cast<const char*>(name), type);
    giveUp();
    return 0;
  }
  if (bufferLength != 0 && bufferLength < size) {
    giveUp();
    LogError("MessageQueue::receive(): read buffer to small for this message");
    return 0;
  }
  // The block leaves the queued list and is read (a large payload without the
  // mutex, so that a sender filling another block meanwhile is not held up);
  // then it joins the free list. A holder that dies before the block is
  // marked as read leaves it queued by its state, and the repair links it again.
  if (load(kTail) == block) store(kTail, previous);
  Step("receive.unlink");
  if (previous == 0) {
    store(kHead, next);
  } else {
    store(previous + kNext, next);
  }
  setBlockState(block, Me(), kReading);
  releaseIfIdle(k, 0);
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
