// Round trips and frame throughput between two processes.
//
// A round trip is one small message and its answer. The message queue is set
// against the floor, a pair of POSIX semaphores and the message in one shared
// mapping (the least two processes can do to wake each other from sleep), a
// pair of the transport's own semaphores, which poll before they sleep, and a
// Unix domain socket ping-pong; the frames of the splitter against memcpy of
// the same bytes; and a 1 MiB byte-array set through the job host from a
// native client. A sweep of job lengths (0 to 200 us of the server's work, through
// the job host and through the bare queue) shows what a waiting client pays in
// latency and processor time for each length. All are measured in one run and
// printed with their ratios.
//
//   queue_bench [round trips per run] [runs] [frames per run] [client CPU] [server CPU]
//   queue_bench --sweep [runs] [jobs per length] [client CPU] [server CPU]
//
// With the two CPU numbers, this process runs on the first and every serving
// process on the second, so that the scheduler's placement of the two
// processes, which moves a round trip by a factor of two on its own, is the
// same for every kind.
//
// The second process is this program started again with "--serve ROLE ARGS".
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "transport/MessageQueue.h"
#include "transport/MessageSplitter.h"
#include "transport/Semaphore.h"
#include "transport/SharedMemory.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kMessageSize = 16;
constexpr int32_t kRequestType = 1;
constexpr int32_t kReplyType = 2;
constexpr int32_t kFrameType = 3;
constexpr int32_t kAckType = 4;
constexpr uint32_t kFrameBytes = 1 << 20;
// The blocks of the frames' queue, as many as the road's large queue has: a
// 1 MiB frame takes 17 windows of 64 KiB, so a queue of fewer blocks than that
// holds no whole frame and hands the frame over block by block, which the set
// through the job host never does.
constexpr uint32_t kFrameBlocks = 32;
const char kStop[kMessageSize] = "stop";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "queue_bench: %s failed\n", what);
  std::exit(2);
}

int g_clientCpu = -1;
int g_serverCpu = -1;

void PinTo(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) Fail("sched_setaffinity");
}

// The message of a round trip between two semaphores, in one shared mapping,
// and the two POSIX semaphores of the floor, which live in it.
struct PairRegion {
  sem_t ping;
  sem_t pong;
  char message[kMessageSize];
};

// The floor: POSIX semaphores, which sleep in the kernel until posted.
class PosixPair {
 public:
  static constexpr const char* role = "floor";
  PosixPair(PairRegion* pairRegion, const std::string&, bool creator) : region(pairRegion), owner(creator) {
    if (owner && (sem_init(&region->ping, 1, 0) != 0 || sem_init(&region->pong, 1, 0) != 0)) Fail("sem_init");
  }
  ~PosixPair() {
    if (!owner) return;
    sem_destroy(&region->ping);
    sem_destroy(&region->pong);
  }
  void post(bool ping) {
    if (sem_post(ping ? &region->ping : &region->pong) != 0) Fail("sem_post");
  }
  void wait(bool ping) {
    while (sem_wait(ping ? &region->ping : &region->pong) != 0) {
      if (errno != EINTR) Fail("sem_wait");
    }
  }

 private:
  PairRegion* region;
  bool owner;
};

// The transport's own semaphores, which poll before they sleep.
class PollingPair {
 public:
  static constexpr const char* role = "polling";
  // The creator's counts hold; an opener gets the existing semaphores.
  PollingPair(PairRegion*, const std::string& name, bool) {
    if (!pingSemaphore.open((name + "_ping").c_str(), 0, 1) || !pongSemaphore.open((name + "_pong").c_str(), 0, 1)) {
      Fail("polling semaphores");
    }
  }
  void post(bool ping) {
    if (!(ping ? pingSemaphore : pongSemaphore).release(1)) Fail("polling release");
  }
  void wait(bool ping) {
    if (!(ping ? pingSemaphore : pongSemaphore).wait()) Fail("polling wait");
  }

 private:
  Semaphore pingSemaphore;
  Semaphore pongSemaphore;
};

std::vector<std::string> Words(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class Server {
 public:
  // This program again, serving `role`.
  Server(const std::string& role, const std::vector<std::string>& args, int keepOpen = -1)
      : Server(Program{"/proc/self/exe"}, Words({"--serve", role}, args), keepOpen) {}
  // Another program, with its arguments.
  struct Program {
    std::string path;
  };
  Server(const Program& program, const std::vector<std::string>& args, int keepOpen) {
    std::vector<std::string> words{program.path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child inherits the CPU of its parent at its start.
    PinTo(g_serverCpu);
    if (posix_spawn(&pid, program.path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) Fail("posix_spawn");
    PinTo(g_clientCpu);
    if (keepOpen >= 0) close(keepOpen);
  }
  ~Server() {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the serving process");
  }
  pid_t id() const { return pid; }

 private:
  pid_t pid = -1;
};

// Nanoseconds per call of `operation`, over `operations` calls.
double Nanoseconds(int operations, const std::function<void()>& operation) {
  const auto start = Clock::now();
  for (int i = 0; i < operations; ++i) operation();
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / operations;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median over `runs` (after one warm-up run) of Nanoseconds.
double MedianNanoseconds(int runs, int operations, const std::function<void()>& operation) {
  std::vector<double> perOperation;
  for (int run = -1; run < runs; ++run) {
    const double time = Nanoseconds(operations, operation);
    if (run >= 0) perOperation.push_back(time);
  }
  return Median(perOperation);
}

// Processor time of the calling thread.
double ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return 1e9 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec);
}

// Processor time of all threads of process `pid` so far, from the scheduler's
// own account (/proc/PID/task/TID/schedstat, in nanoseconds).
double ProcessCpuNanoseconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* directory = opendir(tasks.c_str());
  if (directory == nullptr) Fail("reading the serving process's threads");
  double total = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    FILE* file = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
    unsigned long long running = 0;
    if (file != nullptr) {
      if (std::fscanf(file, "%llu", &running) != 1) running = 0;
      std::fclose(file);
    }
    total += static_cast<double>(running);
  }
  closedir(directory);
  return total;
}

// Keeps the processor busy for `nanoseconds`, as an engine at work does.
void Work(double nanoseconds) {
  const auto end = Clock::now() + std::chrono::nanoseconds(static_cast<int64_t>(nanoseconds));
  while (Clock::now() < end) {
  }
}

std::string ObjectName(const char* what) { return "kelvu_bench_" + std::to_string(getpid()) + "_" + what; }

void WriteAll(int fd, const void* bytes, size_t length) {
  if (write(fd, bytes, length) != static_cast<ssize_t>(length)) Fail("socket write");
}

void ReadAll(int fd, void* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t got = read(fd, static_cast<char*>(bytes) + done, length - done);
    if (got <= 0) Fail("socket read");
    done += static_cast<size_t>(got);
  }
}

// The type word and a payload of kMessageSize bytes: the text, padded with 0.
std::vector<unsigned char> Message(int32_t type, const char* text) {
  std::vector<unsigned char> message(MessageQueue::typeSize + kMessageSize, 0);
  std::memcpy(message.data(), &type, sizeof type);
  std::memcpy(message.data() + MessageQueue::typeSize, text, strnlen(text, kMessageSize));
  return message;
}

// ---- the serving side -------------------------------------------------------

// Answers every ping on the mapping of `name`, made by the measuring side,
// until the message is the stop.
template <typename Pair>
int ServePair(const std::string& name) {
  SharedMemory memory;
  bool created = true;
  if (!memory.create(name.c_str(), sizeof(PairRegion), created) || created) Fail("shared mapping");
  auto* region = static_cast<PairRegion*>(memory.getAddress());
  Pair pair(region, name, false);
  for (;;) {
    pair.wait(true);
    if (std::memcmp(region->message, kStop, kMessageSize) == 0) return 0;
    pair.post(false);
  }
}

// Answers every request on the queue `name`, after `work` microseconds of
// processor work for each.
int ServeQueue(const std::string& name, const std::string& work) {
  const double workNanoseconds = 1000 * std::stod(work);
  MessageQueue queue;
  if (!queue.open(name.c_str(), 0, 0)) Fail("queue open");
  std::vector<unsigned char> buffer(MessageQueue::typeSize + queue.getMaxMessageSize());
  for (;;) {
    const uint32_t size = queue.receive(kRequestType, buffer.data(), 0, false);
    if (size == 0) Fail("queue receive");
    if (std::memcmp(buffer.data() + MessageQueue::typeSize, kStop, kMessageSize) == 0) return 0;
    if (workNanoseconds > 0) Work(workNanoseconds);
    std::memcpy(buffer.data(), &kReplyType, sizeof kReplyType);
    if (!queue.send(buffer.data(), size)) Fail("queue send");
  }
}

int ServeSocket(const std::string& fd) {
  const int socket = std::stoi(fd);
  char message[kMessageSize];
  for (;;) {
    ReadAll(socket, message, sizeof message);
    if (std::memcmp(message, kStop, kMessageSize) == 0) return 0;
    WriteAll(socket, message, sizeof message);
  }
}

// Receives frames; acknowledges every `batch` frames; a frame with
// channel2Server 1 ends.
int ServeFrames(const std::string& name, const std::string& batch) {
  MessageQueue queue;
  if (!queue.open(name.c_str(), 0, 0)) Fail("queue open");
  MessageSplitter splitter(&queue, queue.getMaxMessageSize());
  const int frames = std::stoi(batch);
  for (int received = 1;; ++received) {
    MessageFrame frame;
    frame.type = kFrameType;
    if (!splitter.receive(&frame)) Fail("frame receive");
    delete[] frame.argv;
    if (frame.channel2Server == 1) return 0;
    if (received % frames == 0) {
      const auto ack = Message(kAckType, "ack");
      if (!queue.send(ack.data(), kMessageSize)) Fail("ack send");
    }
  }
}

// ---- the measuring side -----------------------------------------------------

// One way of doing a round trip with a serving process: set up, one round
// trip, and the stop.
struct RoundTrip {
  virtual ~RoundTrip() = default;
  virtual void once() = 0;
};

// A round trip between two semaphores of kind Pair and a message in shared
// memory.
template <typename Pair>
class PairRoundTrip : public RoundTrip {
 public:
  PairRoundTrip() {
    bool created = false;
    if (!memory.create(name.c_str(), sizeof(PairRegion), created) || !created) Fail("shared mapping");
    region = static_cast<PairRegion*>(memory.getAddress());
    std::memset(region->message, 0, kMessageSize);
    pair = std::make_unique<Pair>(region, name, true);
    server = std::make_unique<Server>(Pair::role, std::vector<std::string>{name});
  }
  ~PairRoundTrip() override {
    std::memcpy(region->message, kStop, kMessageSize);
    pair->post(true);
    server.reset();
  }
  void once() override {
    std::memcpy(region->message, "ping", 5);
    pair->post(true);
    pair->wait(false);
  }

 private:
  std::string name = ObjectName(Pair::role);
  SharedMemory memory;
  PairRegion* region = nullptr;
  std::unique_ptr<Pair> pair;
  std::unique_ptr<Server> server;
};

class QueueRoundTrip : public RoundTrip {
 public:
  // The server works `work` microseconds on each request before it answers.
  explicit QueueRoundTrip(int work = 0) : name(ObjectName(("queue" + std::to_string(work)).c_str())) {
    if (!queue.open(name.c_str(), 64, 4)) Fail("queue open");
    reply.resize(MessageQueue::typeSize + queue.getMaxMessageSize());
    server = std::make_unique<Server>("queue", std::vector<std::string>{name, std::to_string(work)});
  }
  ~QueueRoundTrip() override {
    const auto stop = Message(kRequestType, kStop);
    if (!queue.send(stop.data(), kMessageSize)) Fail("queue send");
    server.reset();
  }
  void once() override {
    if (!queue.send(request.data(), kMessageSize)) Fail("queue send");
    if (queue.receive(kReplyType, reply.data(), 0, false) != kMessageSize) Fail("queue receive");
  }
  pid_t serverId() const { return server->id(); }

 private:
  std::string name;  // one queue per length of work
  MessageQueue queue;
  std::vector<unsigned char> request = Message(kRequestType, "ping");
  std::vector<unsigned char> reply;
  std::unique_ptr<Server> server;
};

class SocketRoundTrip : public RoundTrip {
 public:
  SocketRoundTrip() {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) Fail("socketpair");
    mine = sockets[0];
    // Only the server's end goes to the server.
    const int flags = fcntl(sockets[1], F_GETFD);
    if (flags < 0 || fcntl(sockets[1], F_SETFD, flags & ~FD_CLOEXEC) != 0) Fail("fcntl");
    server = std::make_unique<Server>("socket", std::vector<std::string>{std::to_string(sockets[1])}, sockets[1]);
  }
  ~SocketRoundTrip() override {
    WriteAll(mine, kStop, kMessageSize);
    server.reset();
    close(mine);
  }
  void once() override {
    WriteAll(mine, message, sizeof message);
    ReadAll(mine, message, sizeof message);
  }

 private:
  int mine = -1;
  char message[kMessageSize] = "ping";
  std::unique_ptr<Server> server;
};

// Nanoseconds per 1 MiB frame of one cell, sent to the other process.
double FrameTime(int runs, int frames, uint32_t windowSize) {
  const std::string name = ObjectName("frames");
  MessageQueue queue;
  if (!queue.open(name.c_str(), windowSize, kFrameBlocks)) Fail("queue open");
  MessageSplitter splitter(&queue, windowSize);
  Server server("frames", {name, std::to_string(frames)});
  CArgument cell;
  std::vector<unsigned char> bytes(kFrameBytes, 0x42);
  cell.Set(bytes.data(), kFrameBytes);
  MessageFrame frame{kFrameType, 0, 0, 1, &cell};
  std::vector<unsigned char> ack(MessageQueue::typeSize + queue.getMaxMessageSize());
  int sent = 0;
  const double result = MedianNanoseconds(runs, frames, [&] {
    if (!splitter.send(&frame)) Fail("frame send");
    if (++sent % frames == 0 && queue.receive(kAckType, ack.data(), 0, false) == 0) Fail("ack receive");
  });
  CArgument empty;
  empty.Set(nullptr, 0);
  MessageFrame stop{kFrameType, 1, 0, 1, &empty};
  if (!splitter.send(&stop)) Fail("frame send");
  return result;
}

// What a round trip costs in processor time when the server works `work`
// microseconds on each request: the wall time per trip, and the processor time
// per trip of the waiting client thread and of the whole server.
struct WaitCost {
  double wall;
  double client;
  double server;
};

WaitCost WaitingTrip(int runs, int trips, int work) {
  QueueRoundTrip trip(work);
  std::vector<double> walls;
  std::vector<double> clients;
  std::vector<double> servers;
  for (int run = -1; run < runs; ++run) {
    const double client = ThreadCpuNanoseconds();
    const double server = ProcessCpuNanoseconds(trip.serverId());
    const double wall = Nanoseconds(trips, [&] { trip.once(); });
    if (run < 0) continue;
    walls.push_back(wall);
    clients.push_back((ThreadCpuNanoseconds() - client) / trips);
    servers.push_back((ProcessCpuNanoseconds(trip.serverId()) - server) / trips);
  }
  return {Median(walls), Median(clients), Median(servers)};
}

// ---- the job host ------------------------------------------------------------

// One job through a job host on `splitter`'s queue, as the queue-client bridge
// sends it; the reply's cells replace the job's. The job's result.
int32_t Job(MessageSplitter& splitter, std::vector<CArgument>& cells) {
  constexpr int32_t kReplyChannel = 101;
  constexpr int32_t kAnswerChannel = 102;
  MessageFrame request{REQUEST_TYPE, kAnswerChannel, kReplyChannel, static_cast<int32_t>(cells.size()), cells.data()};
  if (!splitter.send(&request)) Fail("job send");
  MessageFrame reply;
  reply.type = kReplyChannel;
  if (!splitter.receive(&reply)) Fail("job reply");
  std::unique_ptr<CArgument[]> replyCells(reply.argv);
  if (reply.argc != static_cast<int32_t>(cells.size())) Fail("the reply's cells");
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = std::move(replyCells[i]);
  return reply.channel2Client;
}

std::vector<CArgument> JobCells(const char* code, const CArgument& handle, std::initializer_list<std::string> rest) {
  std::vector<CArgument> cells(3 + rest.size());
  cells[0].Set(code, static_cast<uint32_t>(std::strlen(code)));
  cells[1].Set(handle.data, handle.length);
  cells[2].Set("format", 6);
  size_t i = 3;
  for (const std::string& cell : rest) cells[i++].Set(cell.data(), static_cast<uint32_t>(cell.size()));
  return cells;
}

// Nanoseconds per 1 MiB byte-array set on the print stand-in through the job
// host, from a client without Java: the request and its reply each carry the
// value. Negative when there is no job host beside this program.
double HostSetTime(int runs, int sets, uint32_t windowSize) {
  // Beside this program; the host finds the print stand-in on the library
  // path (LD_LIBRARY_PATH=<build>/standins, as scripts/run-bench sets it).
  const std::string host = platform::DirectoryOfAddress(reinterpret_cast<const void*>(&Fail)) + "jobhost";
  if (access(host.c_str(), X_OK) != 0) return -1;
  const std::string name = ObjectName("host");
  MessageQueue queue;
  if (!queue.open(name.c_str(), windowSize, 32)) Fail("queue open");
  MessageSplitter splitter(&queue, windowSize);
  Server server(Server::Program{host}, {name, "2", std::to_string(windowSize), "0"}, -1);
  CArgument none;
  none.SetLong(0);
  std::vector<CArgument> created = JobCells("getNewHandle", none, {std::string()});
  if (Job(splitter, created) == 0 || created[3].length != 8) Fail("getNewHandle");
  const std::string value(kFrameBytes, '\x42');
  double result = 0;
  {
    std::vector<CArgument> cells = JobCells("setByteArrayProperty", created[3], {"Data", value});
    result = MedianNanoseconds(runs, sets, [&] {
      if (Job(splitter, cells) != 1 || cells[4].length != kFrameBytes) Fail("setByteArrayProperty");
    });
  }
  if (!SendKillMessage(queue)) Fail("kill send");
  return result;
}

// Processor time of a job host (all its threads) whose queue is open and
// which has run one job, over `seconds` without further jobs, in nanoseconds.
double IdleHostCpu(int seconds) {
  const std::string host = platform::DirectoryOfAddress(reinterpret_cast<const void*>(&Fail)) + "jobhost";
  if (access(host.c_str(), X_OK) != 0) return -1;
  const std::string name = ObjectName("idle");
  MessageQueue queue;
  if (!queue.open(name.c_str(), 4096, 16)) Fail("queue open");
  MessageSplitter splitter(&queue, 4096);
  Server server(Server::Program{host}, {name, "2", "4096", "0"}, -1);
  CArgument none;
  none.SetLong(0);
  std::vector<CArgument> created = JobCells("getNewHandle", none, {std::string()});
  if (Job(splitter, created) == 0) Fail("getNewHandle");
  // The host's threads settle into their waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = ProcessCpuNanoseconds(server.id());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = ProcessCpuNanoseconds(server.id()) - before;
  if (!SendKillMessage(queue)) Fail("kill send");
  return used;
}

// Jobs through a job host on the print stand-in whose engine works a given
// number of microseconds on each ("StandIn.Work"), from a native client.
class HostJobs {
 public:
  // False (nothing started) when there is no job host beside this program.
  bool start() {
    const std::string host = platform::DirectoryOfAddress(reinterpret_cast<const void*>(&Fail)) + "jobhost";
    if (access(host.c_str(), X_OK) != 0) return false;
    // As the road's queue of small jobs is made and served.
    if (!queue.open(name.c_str(), 4096, 64)) Fail("queue open");
    splitter = std::make_unique<MessageSplitter>(&queue, 4096);
    server = std::make_unique<Server>(Server::Program{host}, std::vector<std::string>{name, "2", "4096", "0"}, -1);
    return true;
  }
  ~HostJobs() {
    if (server == nullptr) return;
    if (!SendKillMessage(queue)) Fail("kill send");
    server.reset();
  }
  void job(int work) {
    CArgument none;
    none.SetLong(0);
    std::vector<CArgument> cells = JobCells("setStringProperty", none, {"StandIn.Work", std::to_string(work)});
    if (Job(*splitter, cells) != 1) Fail("StandIn.Work");
    // The stand-in logs every call: keep its log from growing through the run.
    if (++jobs % 1024 == 0) {
      std::vector<CArgument> clear = JobCells("setStringProperty", none, {"StandIn.ClearLog", std::string()});
      if (Job(*splitter, clear) != 1) Fail("StandIn.ClearLog");
    }
  }
  pid_t serverId() const { return server->id(); }

 private:
  std::string name = ObjectName("sweep");
  MessageQueue queue;
  std::unique_ptr<MessageSplitter> splitter;
  std::unique_ptr<Server> server;
  int jobs = 0;
};

// The job lengths of the sweep, in microseconds of engine work.
constexpr int kSweepWork[] = {0, 5, 10, 15, 20, 25, 30, 40, 50, 75, 100, 150, 200};
constexpr int kSweepPoints = sizeof kSweepWork / sizeof kSweepWork[0];

// Client latency and processor time per job over job lengths, through the job
// host and through the bare queue (a server that works as long), the lengths
// in turn run after run. What the road adds to the engine's work is set
// against what it adds to a job of no work, measured in the same run: a wait
// that falls asleep where it polled shows as a step in that ratio.
void Sweep(int runs, int jobsPerPoint) {
  HostJobs host;
  const bool hosted = host.start();
  struct Point {
    std::vector<double> wall, client, server;
  };
  Point hostPoints[kSweepPoints];
  Point queuePoints[kSweepPoints];
  std::unique_ptr<QueueRoundTrip> queueTrips[kSweepPoints];
  for (int point = 0; point < kSweepPoints; ++point) queueTrips[point] = std::make_unique<QueueRoundTrip>(kSweepWork[point]);
  const auto measure = [&](Point& into, pid_t server, const std::function<void()>& operation, bool keep) {
    const double client = ThreadCpuNanoseconds();
    const double serverBefore = ProcessCpuNanoseconds(server);
    const double wall = Nanoseconds(jobsPerPoint, operation);
    if (!keep) return;
    into.wall.push_back(wall);
    into.client.push_back((ThreadCpuNanoseconds() - client) / jobsPerPoint);
    into.server.push_back((ProcessCpuNanoseconds(server) - serverBefore) / jobsPerPoint);
  };
  for (int run = -1; run < runs; ++run) {
    for (int point = 0; point < kSweepPoints; ++point) {
      const int work = kSweepWork[point];
      if (hosted) measure(hostPoints[point], host.serverId(), [&] { host.job(work); }, run >= 0);
      QueueRoundTrip& trip = *queueTrips[point];
      measure(queuePoints[point], trip.serverId(), [&] { trip.once(); }, run >= 0);
    }
  }
  const auto print = [&](const char* title, const char* label, Point* points) {
    std::printf("%s\n", title);
    std::printf("  %8s %10s %10s %14s %12s %10s\n", "work us", "wall us", "added us", "x (work+added0)",
                "client cpu", "server us");
    const double added0 = Median(points[0].wall);
    double worst = 0;
    for (int point = 0; point < kSweepPoints; ++point) {
      const double work = 1000.0 * kSweepWork[point];
      const double wall = Median(points[point].wall);
      const double client = Median(points[point].client);
      worst = std::max(worst, wall / (work + added0));
      std::printf("  %8d %10.2f %10.2f %14.2f %10.0f %% %10.2f\n", kSweepWork[point], wall / 1000, (wall - work) / 1000,
                  wall / (work + added0), 100 * client / wall, Median(points[point].server) / 1000);
    }
    std::printf("  %s %.2f\n", label, worst);
  };
  std::printf("Sweep of job lengths: the client's latency per job, what it adds to the work, the latency against\n");
  std::printf("the work plus what a job of no work adds, the waiting client thread's processor time (%% of the\n");
  std::printf("wait) and the server's per job (median of %d runs of %d jobs, the lengths in turn)\n", runs,
              jobsPerPoint);
  if (hosted) {
    print("  through the job host (print stand-in, \"StandIn.Work\"), native client:", "job host sweep, worst:",
          hostPoints);
  }
  print("  queue round trip, the server works as long:", "queue sweep, worst:", queuePoints);
  std::printf("\n");
}

double MemcpyTime(int runs, int frames) {
  std::vector<unsigned char> from(kFrameBytes, 0x42);
  std::vector<unsigned char> to(kFrameBytes);
  return MedianNanoseconds(runs, frames, [&] {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    // Keeps the copy from being optimised away.
    asm volatile("" : : "r"(to.data()) : "memory");
  });
}

double MiBPerSecond(double nanoseconds) { return 1e9 / nanoseconds; }

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--serve") == 0) {
    const std::string role = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    if (role == PosixPair::role) return ServePair<PosixPair>(args.at(0));
    if (role == PollingPair::role) return ServePair<PollingPair>(args.at(0));
    if (role == "queue") return ServeQueue(args.at(0), args.at(1));
    if (role == "socket") return ServeSocket(args.at(0));
    if (role == "frames") return ServeFrames(args.at(0), args.at(1));
    return 2;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--sweep") == 0) {
    // queue_bench --sweep [runs] [jobs per length] [client CPU] [server CPU]: the sweep alone.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    const int jobs = argc > 3 ? std::atoi(argv[3]) : 500;
    if (argc > 5) {
      g_clientCpu = std::atoi(argv[4]);
      g_serverCpu = std::atoi(argv[5]);
    }
    if (runs <= 0 || jobs <= 0 || argc == 5) {
      std::fprintf(stderr, "usage: queue_bench --sweep [runs] [jobs per length] [client CPU] [server CPU]\n");
      return 2;
    }
    PinTo(g_clientCpu);
    Sweep(runs, jobs);
    return 0;
  }
  const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 31;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 16;
  if (argc > 5) {
    g_clientCpu = std::atoi(argv[4]);
    g_serverCpu = std::atoi(argv[5]);
  }
  if (roundTrips <= 0 || runs <= 0 || frames <= 0 || argc == 5) {
    std::fprintf(stderr, "usage: queue_bench [round trips per run] [runs] [frames per run] [client CPU] [server CPU]\n");
    return 2;
  }
  PinTo(g_clientCpu);
  if (g_clientCpu >= 0) std::printf("client on CPU %d, servers on CPU %d\n", g_clientCpu, g_serverCpu);

  // The kinds run in turn, run after run, so that a change of the machine's
  // load between runs touches all of them alike.
  struct Kind {
    const char* label;
    std::vector<double> times;
  };
  Kind kinds[] = {{"POSIX semaphore pair (floor)", {}},
                  {"polling semaphore pair", {}},
                  {"message queue", {}},
                  {"Unix domain socket", {}}};
  constexpr int kKinds = sizeof kinds / sizeof kinds[0];
  {
    PairRoundTrip<PosixPair> floorTrip;
    PairRoundTrip<PollingPair> pollingTrip;
    QueueRoundTrip queueTrip;
    SocketRoundTrip socketTrip;
    RoundTrip* const trips[kKinds] = {&floorTrip, &pollingTrip, &queueTrip, &socketTrip};
    for (int run = -1; run < runs; ++run) {
      for (int kind = 0; kind < kKinds; ++kind) {
        const double time = Nanoseconds(roundTrips, [&] { trips[kind]->once(); });
        if (run >= 0) kinds[kind].times.push_back(time);
      }
    }
  }
  const double floor = Median(kinds[0].times);
  std::printf("Round trip of a %u-byte message and its answer between two processes\n", kMessageSize);
  std::printf("(median of %d runs of %d round trips, the kinds in turn)\n", runs, roundTrips);
  std::printf("  %-28s %9.2f us\n", kinds[0].label, floor / 1000);
  for (int kind = 1; kind < kKinds; ++kind) {
    const double time = Median(kinds[kind].times);
    std::printf("  %-28s %9.2f us   %5.2f x floor\n", kinds[kind].label, time / 1000, time / floor);
  }
  std::printf("  queue / socket: %.2f\n\n", Median(kinds[2].times) / Median(kinds[3].times));

  // A waiter pays for its polling in processor time; a server that works on
  // each request shows what a client waiting on a job burns meanwhile.
  std::printf("Queue round trip whose server works on each request: wall and processor time per trip\n");
  std::printf("(median of %d runs of %d round trips)\n", runs, std::max(roundTrips / 10, 100));
  for (const int work : {10, 50}) {
    const WaitCost cost = WaitingTrip(runs, std::max(roundTrips / 10, 100), work);
    char label[64];
    std::snprintf(label, sizeof label, "server works %d us", work);
    std::printf("  %-28s %9.2f us   client %7.2f us (%3.0f %% of the wait)   server %7.2f us\n", label,
                cost.wall / 1000, cost.client / 1000, 100 * cost.client / cost.wall, cost.server / 1000);
  }
  std::printf("\n");
  Sweep(runs, std::max(roundTrips / 40, 100));

  const double copy = MemcpyTime(runs, frames);
  std::printf("One 1 MiB frame (one cell) to another process (median of %d runs of %d frames)\n", runs, frames);
  std::printf("  %-28s %9.1f MiB/s\n", "memcpy of 1 MiB", MiBPerSecond(copy));
  for (const uint32_t window : {4096u, 65536u}) {
    const double frame = FrameTime(runs, frames, window);
    char label[64];
    std::snprintf(label, sizeof label, "frame, window %u KiB", window / 1024);
    std::printf("  %-28s %9.1f MiB/s   %5.2f x memcpy time\n", label, MiBPerSecond(frame), frame / copy);
  }

  const double set = HostSetTime(runs, frames, 65536);
  if (set > 0) {
    std::printf("\nA 1 MiB byte-array set through the job host, native client, window 64 KiB\n");
    std::printf("(the print stand-in; the request and the reply each carry the value, 2 MiB in all)\n");
    std::printf("  %-28s %9.3f ms   %5.2f x memcpy bandwidth\n", "set through the job host", set / 1e6,
                2 * copy / set);
  }

  const double idle = IdleHostCpu(5);
  if (idle >= 0) {
    std::printf("\nAn idle job host (queue open, one job done, then none for 5 s)\n");
    std::printf("  %-28s %9.2f ms   %5.2f %% of a processor\n", "processor time over 5 s", idle / 1e6,
                100 * idle / 5e9);
  }
  return 0;
}
