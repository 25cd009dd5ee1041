// Typed messages between processes through one named shared-memory mapping.
//
// Layout of the mapping Q (32-bit little-endian words; n blocks, payloads of
// at most m bytes; offsets from the start of the mapping):
//   0  maxMessageNumber (n)     4  maxMessageSize (m)
//   8  offsetHead               12 offsetTail      16 offsetFirstFreeBlock
//   20            Mapping[n]:  the type bound to receiver semaphore i + 1, 0 = none
//   20 + 4n       Counters[n]: messages sent minus receives begun, per semaphore
//   20 + 8n + i(m + 12)  block i: next, size, type, content[m]
//   R = 20 + 8n + n(m + 12), rounded up to 8:  per block i: owner, state (R + 8i)
//   R + 8n        per receiver semaphore k: waiter, phase (R + 8n + 8(k - 1))
// The whole layout lies within 32-bit offsets.
//
// Owner words hold the process id of whoever has a block off both lists (a
// sender filling it, a receiver reading it) or waits on a receiver
// semaphore. The lists, the counters and these words are the queue's whole
// state, changed under the message mutex; the semaphores only wake sleepers
// (a sender waiting for a free block, the receiver registered as the waiter
// of its type), who then look again, so no count can be lost or doubled by a
// process that dies between a semaphore operation and a word. What a dead
// process held is given back: its blocks, its wait's counter unit and any
// wake-up left for it. That happens when a process opens the queue by name,
// when a non-blocking receive finds nothing, while a sender waits long for a
// free block, and whenever the message mutex is found abandoned, which also
// rebuilds the lists and counters from the block states.
// Kernel objects: the mapping Q, the mutexes "mutex_msg_Q" (lists and
// counters) and "mutex_mapping_Q" (Mapping), the writer semaphore "sem_0Q"
// (wakes senders when a block is freed) and the receiver semaphores
// "sem_<k>Q", k = 1..n (wakes the waiter of the type bound to k).
//
// Everything read from the mapping is input from another process: an offset
// that names no block, a size above m, or a list longer than n blocks fails
// the operation with a log line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/CEString.h"
#include "transport/Mutex.h"
#include "transport/ObjectName.h"
#include "transport/Semaphore.h"
#include "transport/SharedMemory.h"

// A callable passed down a call, not kept: the referenced object must outlive
// the call it is passed to. Neither allocates nor copies the callable.
template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Args...>)
  FunctionRef(Callable&& callable)
      : object(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        invoke(&Invoke<std::remove_reference_t<Callable>>) {}

  Result operator()(Args... args) const { return invoke(object, std::forward<Args>(args)...); }

 private:
  template <typename Callable>
  static Result Invoke(void* callable, Args... args) {
    return (*static_cast<Callable*>(callable))(std::forward<Args>(args)...);
  }

  void* object;
  Result (*invoke)(void*, Args...);
};

class MessageQueue {
 public:
  // Bytes in front of the payload in a message and in a receive buffer.
  static constexpr uint32_t typeSize = 4;
  // A payload of at most this many bytes is filled and taken under the
  // message mutex, which then is locked and unlocked once less per send and
  // per receive; copying it takes less than that.
  static constexpr uint32_t lockedPayloadLimit = 256;
  // The creator opens every semaphore of its queue, so that it also removes
  // them all when it closes; this bounds how many there may be.
  static constexpr uint32_t maxMessageNumberLimit = 4096;
  // The queue's mutexes are named by these prefixes before the queue's name.
  static constexpr char messageMutexPrefix[] = "mutex_msg_";
  static constexpr char mappingMutexPrefix[] = "mutex_mapping_";
  // The longest queue name: every object of the queue is named by a prefix
  // before it, the mapping mutex's being the longest.
  static constexpr size_t maxNameLength = kMaxObjectNameLength - (sizeof mappingMutexPrefix - 1);

  MessageQueue() = default;
  ~MessageQueue() { close(); }
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Creates the queue, or opens the existing queue of that name, whose header
  // then gives n and m. maxMessageNumber 0 opens an existing queue only.
  bool open(const CEString& name, uint32_t maxMessageSize, uint32_t maxMessageNumber);
  // Queues a message of `type` (not 0) with `length` payload bytes, which
  // `fill` writes straight into the queue's block. Blocks while the queue is
  // full. `fill` runs once the block is taken off the free list; for a
  // payload above lockedPayloadLimit without the message mutex, so that other
  // senders and receivers go on meanwhile. It must write all `length` bytes
  // and must not use this queue. A process that ends inside `fill` leaves the
  // block to `reclaim` (or, holding the mutex, to the repair of the lists).
  //
  // With `stop`, the wait for a free block asks it after every wake-up and
  // at least every waitSliceMilliseconds, without the queue's mutexes, and
  // gives up, false, once it says so.
  using StopWaiting = FunctionRef<bool()>;
  static constexpr int32_t waitSliceMilliseconds = 100;
  bool send(int32_t type, uint32_t length, FunctionRef<void(unsigned char* payload)> fill,
            const StopWaiting* stop = nullptr);
  // `message` is the type word (not 0) followed by `length` payload bytes.
  bool send(const void* message, uint32_t length);
  // Takes the oldest message of `type` off the queue and hands its payload
  // to `take`, in the queue's block, and returns the payload length. 0 on
  // failure, when the payload is longer than bufferLength (0: m; the message
  // stays queued), or with `noWait` when none is queued. `take` runs once the
  // block is off the queued list, under the same rule for the message mutex
  // as `fill`, and must not use this queue (a process that ends inside it
  // leaves the block as in `fill`). Another process may
  // change the payload while `take` reads it: `take` reads each byte once
  // and checks what it read before relying on it; `size` is the queue's
  // own, checked length. A take that returns false consumes the message all
  // the same and makes receive return 0; the queue logs nothing for it, so
  // the take says why. With `stop`, the wait for a message asks it as a send
  // does and gives up, 0, once it says so.
  uint32_t receive(int32_t type, uint32_t bufferLength, bool noWait,
                   FunctionRef<bool(const unsigned char* payload, uint32_t size)> take,
                   const StopWaiting* stop = nullptr);
  // Copies the type word and the payload into `buffer`, which must hold
  // bufferLength + 4 bytes (bufferLength 0: m + 4).
  uint32_t receive(int32_t type, void* buffer, uint32_t bufferLength, bool noWait);
  bool close();
  void cleanup() {}
  // For an opener: whether the process that created the queue still has it
  // open (see SharedMemory::isCreatorAlive).
  bool isCreatorAlive() const { return sharedMemory.isCreatorAlive(); }
  // Removes the names of every object of the open queue, for an opener whose
  // creator is gone: on this system named objects outlive their processes.
  // The objects stay usable by whoever has them open.
  bool removeObjects();
  // Gives back what dead processes held (see above); the number of blocks and
  // waits given back.
  uint32_t reclaim();

  // Where the blocks and counts of the queue stand, taken under the message
  // mutex. On a quiet queue (nobody inside send or receive) every block is
  // free or queued and the counts match.
  struct Census {
    uint32_t free = 0;
    uint32_t queued = 0;
    uint32_t inFlight = 0;  // off both lists: filled or read
    uint32_t waits = 0;     // receives waiting for their type
    int32_t writerCount = -1;  // wake-ups left for senders: 0 or 1
    bool listsIntact = false;  // both lists walk to their ends through blocks, none twice
    // Every block is on the list its state names, the counters agree with the
    // block states, a semaphore holds at most one wake-up, and a waiter with a
    // message queued for it has been woken.
    bool countsMatch = false;
  };
  Census census();

  // For tests: called at the steps where a peer that dies leaves the most
  // behind, so that a test process can end there: between the two words of a
  // list update ("send.link", "receive.unlink"), between freeing a block and
  // waking a sender for it ("free.linked"), all with the message mutex held,
  // and right after a waiting receive was woken ("receive.woken").
  using StepHook = void (*)(const char* step);
  static void setStepHook(StepHook hook);
  CEString getName() const { return name; }
  bool isOpen() const { return header != nullptr; }
  // The queue's m (from its header); 0 while not open.
  uint32_t getMaxMessageSize() const { return maxMessageSize; }
  uint32_t getMaxMessageNumber() const { return maxMessageNumber; }

 private:
  bool mapQueue(uint32_t maxMessageSize, uint32_t maxMessageNumber, bool& created);
  // Takes the message mutex; a mutex abandoned by a dead holder is taken
  // with its lists repaired. False when it could not be taken.
  bool lockMessages();
  void repairLists();
  bool anyBlockInState(uint32_t state) const;
  uint32_t reclaimLocked();
  void recountCounters();
  uint32_t blockEntry(uint32_t block) const { return recovery + 8 * ((block - firstBlock) / blockSize); }
  uint32_t waiterEntry(uint32_t index) const { return recovery + 8 * maxMessageNumber + 8 * (index - 1); }
  void storePair(uint32_t offset, uint32_t owner, uint32_t state);
  void setBlockState(uint32_t block, uint32_t owner, uint32_t state);
  void setWaiter(uint32_t index, uint32_t owner, uint32_t phase);
  uint32_t waiterOf(uint32_t index) const;
  void dropWaiter(uint32_t index);
  bool freeBlock(uint32_t block);
  bool wakeReceiver(uint32_t index);
  bool openSemaphoreLocked(uint32_t index);
  uint32_t connectSemaphore(int32_t type);
  uint32_t boundSemaphore(int32_t type) const;
  uint32_t loadMapping(uint32_t entry) const;
  void storeMapping(uint32_t entry, uint32_t type);
  CEString semaphoreName(uint32_t index) const;
  bool openSemaphore(uint32_t index);
  void disconnectSemaphore(uint32_t index);
  void releaseIfIdle(uint32_t index, int32_t delta);
  void initFreeList();
  // Whether `offset` is 0 or names a block; logs when it does neither.
  bool validLink(const char* operation, uint32_t offset) const;
  bool validBlock(const char* operation, uint32_t offset) const { return offset != 0 && validLink(operation, offset); }
  // Whether the queued list is empty or its head and tail name blocks; logs when not.
  bool queuedEndsValid(const char* operation) const;
  uint32_t load(uint32_t offset) const;
  void store(uint32_t offset, uint32_t value);
  // Counter of receiver semaphore `index` (1..n), changed by `delta`; its new value.
  int32_t addToCounter(uint32_t index, int32_t delta);
  void closeObjects();

  CEString name;
  uint32_t blockSize = 0;  // m + 12
  uint32_t maxMessageSize = 0;
  uint32_t maxMessageNumber = 0;
  uint32_t firstBlock = 0;  // offset of block 0
  uint32_t recovery = 0;    // offset of the owner and waiter words
  bool creator = false;     // this object made the queue
  SharedMemory sharedMemory;
  unsigned char* header = nullptr;
  std::unique_ptr<Semaphore[]> semaphores;  // n + 1; 0 is the writer semaphore
  // n + 1: whether semaphores[k] is open, read without the mapping mutex.
  std::unique_ptr<std::atomic<bool>[]> semaphoreOpen;
  Mutex messageMutex;
  Mutex mappingMutex;
};
