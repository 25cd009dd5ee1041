// Peers of a queue killed at random points of their sends and receives.
//
// The test process is the survivor: a server thread answers requests as a job
// host does, and a client thread asks a server of the peer, as a queue client
// does. Each round forks a peer with client threads and a server thread,
// kills it with SIGKILL after a random while, stops the survivor's threads
// and drains the queue. Then every block must be free and every count as the
// blocks say, no request or answer may have come twice or to the wrong
// receiver, and the dead peer may have lost at most its own messages in
// flight. KELVU_QUEUE_KILLS sets the kills per payload size.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "transport/MessageQueue.h"
#include "transport/TestProcess.h"

namespace {

constexpr uint32_t kBlocks = 6;  // fewer than the messages that can be under way
constexpr int kPeerClients = 3;
constexpr int32_t kRequest = 100;  // peer clients to the survivor's server
constexpr int32_t kReplyBase = 200;  // + client: the server's replies
constexpr int32_t kAsk = 300;     // the survivor's client to the peer's server
constexpr int32_t kAnswer = 301;
constexpr uint32_t kStop = 0xFFFF;  // thread field of a message that stops its receiver
constexpr uint32_t kSurvivorClient = 7;

// What every message begins with; the rest of its payload is a pattern of
// its seq, so that a message made of two messages shows.
struct Note {
  uint32_t round;
  uint32_t thread;
  uint32_t seq;
  uint32_t length;
};

// Shared by the test process and the peers it forks.
struct Ledger {
  std::atomic<uint32_t> sent[kPeerClients];      // a peer client's requests whose send returned
  std::atomic<uint32_t> received[kPeerClients];  // replies it received
  std::atomic<uint32_t> failed;
  char failure[200];
};

Ledger* g_ledger = nullptr;

void PeerFailure(const char* what, uint32_t a, uint32_t b) {
  if (g_ledger->failed.exchange(1) == 0) std::snprintf(g_ledger->failure, sizeof g_ledger->failure, "%s (%u, %u)", what, a, b);
}

unsigned char Pattern(uint32_t seq, uint32_t at) { return static_cast<unsigned char>(seq * 31 + at); }

bool SendNote(MessageQueue& queue, int32_t type, const Note& note) {
  return queue.send(type, note.length, [&note](unsigned char* payload) {
    std::memcpy(payload, &note, sizeof note);
    for (uint32_t at = sizeof note; at < note.length; ++at) payload[at] = Pattern(note.seq, at);
  });
}

// The note of a message received whole; thread kStop for a stop message,
// round 0 when nothing came, and round kBroken when the payload is not one
// message.
constexpr uint32_t kBroken = 0xFFFFFFFF;

Note ReceiveNote(MessageQueue& queue, int32_t type, bool noWait) {
  Note note{};
  bool whole = false;
  const uint32_t length = queue.receive(type, 0, noWait, [&](const unsigned char* payload, uint32_t size) {
    if (size < sizeof note) return false;
    std::memcpy(&note, payload, sizeof note);
    whole = note.length == size;
    for (uint32_t at = sizeof note; whole && at < size; ++at) whole = payload[at] == Pattern(note.seq, at);
    return true;
  });
  if (length == 0) note.round = 0;
  if (length != 0 && !whole) note.round = kBroken;
  return note;
}

Note MakeNote(uint32_t round, uint32_t thread, uint32_t seq, uint32_t maxLength, std::minstd_rand& random) {
  const uint32_t length = sizeof(Note) + random() % (maxLength - sizeof(Note) + 1);
  return Note{round, thread, seq, length};
}

// The peer: client threads that send requests and wait for their replies,
// a server thread that answers the survivor's asks. Never returns.
[[noreturn]] void RunPeer(const std::string& name, uint32_t round, uint32_t maxLength) {
  MessageQueue queue;
  if (!queue.open(name.c_str(), 0, 0)) {
    PeerFailure("the peer could not open the queue", round, 0);
    pause();
  }
  std::vector<std::thread> threads;
  for (uint32_t client = 0; client < kPeerClients; ++client) {
    threads.emplace_back([&queue, round, client, maxLength] {
      std::minstd_rand random(round * 8 + client);
      for (uint32_t seq = 1;; ++seq) {
        if (!SendNote(queue, kRequest, MakeNote(round, client, seq, maxLength, random))) {
          PeerFailure("a peer's request was refused", client, seq);
          return;
        }
        g_ledger->sent[client].store(seq);
        const Note reply = ReceiveNote(queue, kReplyBase + static_cast<int32_t>(client), false);
        if (reply.round != round || reply.thread != client || reply.seq != seq) {
          PeerFailure("a peer client got a reply that was not its own", reply.thread, reply.seq);
          return;
        }
        g_ledger->received[client].store(seq);
      }
    });
  }
  threads.emplace_back([&queue, round, maxLength] {
    std::minstd_rand random(round);
    for (uint32_t last = 0;;) {
      const Note ask = ReceiveNote(queue, kAsk, false);
      if (ask.round != round || ask.thread != kSurvivorClient || ask.seq != last + 1) {
        PeerFailure("the peer's server got an ask out of turn", ask.seq, last);
        return;
      }
      last = ask.seq;
      if (!SendNote(queue, kAnswer, MakeNote(round, kSurvivorClient, ask.seq, maxLength, random))) {
        PeerFailure("the peer's answer was refused", ask.seq, 0);
        return;
      }
    }
  });
  for (std::thread& thread : threads) thread.join();
  pause();
  std::_Exit(0);
}

struct Drained {
  uint32_t replies[kPeerClients] = {};
  uint32_t asks = 0;
  uint32_t other = 0;  // a message no one should have left
};

class MessageQueueRandomKillTest : public SharedObjectTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    void* shared = mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    g_ledger = new (shared) Ledger();
  }
  void TearDown() override {
    munmap(g_ledger, sizeof(Ledger));
    g_ledger = nullptr;
  }

  // Drains the types whose receivers died without waiting, noting what it
  // found; once the survivor's threads have stopped, also theirs.
  void Drain(uint32_t round, Drained& drained, bool stopped) {
    for (int32_t client = 0; client < kPeerClients; ++client) {
      for (Note note; (note = ReceiveNote(queue, kReplyBase + client, true)).round != 0;) {
        if (note.round == round && note.thread == static_cast<uint32_t>(client)) {
          ++drained.replies[client];
        } else {
          ++drained.other;
        }
      }
    }
    for (Note note; (note = ReceiveNote(queue, kAsk, true)).round != 0;) {
      if (note.round == round && note.thread == kSurvivorClient) {
        ++drained.asks;
      } else {
        ++drained.other;
      }
    }
    // Stop messages of a round whose receivers stopped before they came.
    for (int32_t type : {kRequest, kAnswer}) {
      if (!stopped) break;
      for (Note note; (note = ReceiveNote(queue, type, true)).round != 0;) {
        if (note.thread != kStop) ++drained.other;
      }
    }
  }

  std::string name;
  MessageQueue queue;
};

TEST_P(MessageQueueRandomKillTest, EveryBlockAndCountSurvivesPeersKilledAnywhere) {
  const uint32_t m = GetParam();
  name = UniqueObjectName("kills");
  ASSERT_TRUE(queue.open(name.c_str(), m, kBlocks));
  const char* kills = std::getenv("KELVU_QUEUE_KILLS");
  const uint32_t rounds = kills != nullptr ? static_cast<uint32_t>(std::strtoul(kills, nullptr, 10)) : 1500;
  std::minstd_rand random(m);
  uint32_t requestsAnswered = 0;
  uint32_t asksAnswered = 0;
  std::vector<double> recoveries;  // microseconds from the peer's end to a census that holds
  for (uint32_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int client = 0; client < kPeerClients; ++client) {
      g_ledger->sent[client].store(0);
      g_ledger->received[client].store(0);
    }
    const pid_t peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) RunPeer(name, round, m);

    std::atomic<bool> stopping{false};
    std::atomic<int> running{2};
    uint32_t seen[kPeerClients] = {};
    std::string survivorFailure;
    std::thread server([&] {
      std::minstd_rand replies(round);
      for (;;) {
        const Note request = ReceiveNote(queue, kRequest, false);
        if (request.thread == kStop && request.round == round) break;
        if (request.round != round || request.thread >= kPeerClients || request.seq != seen[request.thread] + 1) {
          survivorFailure = "a request came twice, out of turn or broken: seq " + std::to_string(request.seq);
          break;
        }
        seen[request.thread] = request.seq;
        const Note reply = MakeNote(round, request.thread, request.seq, m, replies);
        if (!SendNote(queue, kReplyBase + static_cast<int32_t>(request.thread), reply)) {
          survivorFailure = "a reply was refused";
          break;
        }
      }
      running.fetch_sub(1);
    });
    uint32_t asked = 0;
    uint32_t answered = 0;
    std::thread client([&] {
      std::minstd_rand asks(round + 1);
      while (!stopping.load()) {
        if (!SendNote(queue, kAsk, MakeNote(round, kSurvivorClient, ++asked, m, asks))) break;
        const Note answer = ReceiveNote(queue, kAnswer, false);
        if (answer.thread == kStop && answer.round == round) break;
        if (answer.round != round || answer.seq != asked) {
          survivorFailure = "an answer that was not to the last ask: seq " + std::to_string(answer.seq);
          break;
        }
        answered = answer.seq;
      }
      running.fetch_sub(1);
    });

    std::this_thread::sleep_for(std::chrono::microseconds(random() % 2500));
    ASSERT_EQ(kill(peer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    const auto ended = std::chrono::steady_clock::now();

    // The survivor notices the death and stops its threads: each waits for a
    // message or a free block, which the stop messages and the drain give.
    queue.reclaim();
    stopping.store(true);
    std::thread stopper([&] {
      SendNote(queue, kRequest, Note{round, kStop, 0, sizeof(Note)});
      SendNote(queue, kAnswer, Note{round, kStop, 0, sizeof(Note)});
    });
    Drained drained;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline) {
      Drain(round, drained, false);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (running.load() > 0) {
      const MessageQueue::Census stuck = queue.census();
      std::fprintf(stderr, "round %u: the survivor's threads are stuck: %u free, %u queued, %u in flight, %u waits, writer %d\n",
                   round, stuck.free, stuck.queued, stuck.inFlight, stuck.waits, stuck.writerCount);
      std::abort();
    }
    stopper.join();
    server.join();
    client.join();
    Drain(round, drained, true);
    ASSERT_EQ(survivorFailure, "");
    ASSERT_EQ(g_ledger->failed.load(), 0u) << g_ledger->failure;
    ASSERT_EQ(drained.other, 0u);

    for (int client = 0; client < kPeerClients; ++client) {
      SCOPED_TRACE("peer client " + std::to_string(client));
      const uint32_t sent = g_ledger->sent[client].load();
      const uint32_t received = g_ledger->received[client].load();
      // A request whose send returned arrived; one more may have been sent
      // as the peer died. Every request was answered; the answer is received,
      // drained, or was the one the peer was taking when it died.
      ASSERT_GE(seen[client], sent);
      ASSERT_LE(seen[client], sent + 1);
      ASSERT_LE(received + drained.replies[client], seen[client]);
      ASSERT_GE(received + drained.replies[client] + 1, seen[client]);
      requestsAnswered += seen[client];
    }
    // The ask in the peer's hands when it died may be lost; the others were
    // answered or are drained.
    ASSERT_LE(answered + drained.asks, asked);
    ASSERT_GE(answered + drained.asks + 1, asked);
    asksAnswered += answered;

    const MessageQueue::Census census = queue.census();
    ASSERT_TRUE(census.listsIntact);
    ASSERT_TRUE(census.countsMatch);
    ASSERT_EQ(census.free, kBlocks) << census.queued << " queued, " << census.inFlight << " in flight";
    ASSERT_EQ(census.waits, 0u);
    recoveries.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - ended).count());
  }
  // The queue still carries as many messages as it holds, none waiting.
  for (uint32_t i = 0; i < kBlocks; ++i) ASSERT_TRUE(SendNote(queue, 9, Note{1, 0, i, sizeof(Note)}));
  for (uint32_t i = 0; i < kBlocks; ++i) EXPECT_EQ(ReceiveNote(queue, 9, true).seq, i);
  std::sort(recoveries.begin(), recoveries.end());
  std::printf("%u kills survived: %u requests and %u asks answered; recovered in %.0f us (median), %.0f us (99%%), %.0f us (most)\n",
              rounds, requestsAnswered, asksAnswered, recoveries[recoveries.size() / 2],
              recoveries[recoveries.size() * 99 / 100], recoveries.back());
}

INSTANTIATE_TEST_SUITE_P(Payloads, MessageQueueRandomKillTest,
                         ::testing::Values(48u, MessageQueue::lockedPayloadLimit + 64));

}  // namespace
