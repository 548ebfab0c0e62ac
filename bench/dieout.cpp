// Which start seconds give a layout that dies out, and when: the figures
// behind what the README, the manual page, the metainfo and the web page say.
//
// Each start second is set up as the program does at start (srand of the
// second, then InitField, subnormals flushed) and stepped up to the limit.
// A layout has died out at step n when after step n every cell's V is below
// 1/255, and stays below until the limit. Below 1/255 a cell shows no blue at
// all, so the window is red and still; and V that small can no longer outgrow
// its decay, which takes feed + kill (0.055) of it every step. A field whose
// V has reached exactly 0 everywhere stays so, so its run ends there.
//
// The field is static data, so each start second runs in a process of its
// own, several at once; with one job (the default under node, which has no
// fork) they run one after the other in this process. The layouts are those
// of this C library's rand(): glibc's on Linux, musl's in the web build.
//
// Usage: tessaloom_dieout [first second] [last second] [step limit] [jobs]
// (default 1 40 40000, and as many jobs as the machine has cores)
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"

namespace {

constexpr double kDeadV = 1.0 / 255.0;

struct Outcome {
  long second;
  long diedAt;  // 0: still alive at the limit
};

double MaxV() {
  double most = 0.0;
  for (int r = 1; r <= sim::kCells; ++r)
    for (int c = 1; c <= sim::kCells; ++c)
      most = std::max(most, sim::gridV[sim::current][r][c]);
  return most;
}

Outcome Run(long second, long limit) {
  FlushSubnormalsToZero();
  std::srand(static_cast<unsigned>(second));
  sim::current = 0;  // as at start, also for a second layout in one process
  sim::InitField();
  long below = 0;  // first step of the current stretch below kDeadV
  for (long n = 1; n <= limit; ++n) {
    sim::Step();
    const double most = MaxV();
    if (most >= kDeadV) {
      below = 0;
      continue;
    }
    if (below == 0) below = n;
    if (most == 0.0) break;
  }
  return {second, below};
}

bool ReadOutcomes(int fd, std::vector<Outcome>& outcomes) {
  Outcome o;
  for (;;) {
    const ssize_t got = read(fd, &o, sizeof o);
    if (got == static_cast<ssize_t>(sizeof o)) {
      outcomes.push_back(o);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && errno == EAGAIN;  // drained; anything else is a fault
  }
}

long Arg(int argc, char** argv, int i, long fallback) {
  return argc > i ? std::strtol(argv[i], nullptr, 10) : fallback;
}

void PrintSummary(const std::vector<Outcome>& outcomes, long limit) {
  long died = 0;
  for (const Outcome& o : outcomes) died += o.diedAt != 0;
  std::printf("\n%ld of %zu layouts died out within %ld steps.\n", died,
              outcomes.size(), limit);
  for (long bound :
       {500L, 1000L, 2000L, 5000L, 10000L, 20000L, 40000L, 100000L, 200000L}) {
    if (bound > limit) break;
    long within = 0;
    for (const Outcome& o : outcomes)
      within += o.diedAt != 0 && o.diedAt <= bound;
    std::printf("  within %6ld steps: %ld\n", bound, within);
  }
}

// One child process per layout, `jobs` at once. False if any failed.
bool RunInChildren(long first, long last, long limit, long jobs,
                   std::vector<Outcome>& outcomes) {
  // Each child writes one record, far smaller than PIPE_BUF, so records
  // never interleave; the parent drains the pipe after every child it reaps.
  int pipeFds[2];
  if (pipe(pipeFds) != 0 || fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0) {
    std::perror("pipe");
    return false;
  }
  std::fflush(stdout);
  long running = 0;
  bool ok = true;
  auto reapOne = [&] {
    int status = 0;
    if (wait(&status) < 0) {
      std::perror("wait");
      std::exit(1);
    }
    --running;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    if (!ReadOutcomes(pipeFds[0], outcomes)) ok = false;
  };
  for (long second = first; second <= last; ++second) {
    if (running == jobs) reapOne();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(1);
    }
    if (pid == 0) {
      close(pipeFds[0]);
      const Outcome o = Run(second, limit);
      _exit(write(pipeFds[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o)
                ? 0
                : 1);
    }
    ++running;
  }
  while (running > 0) reapOne();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const long first = Arg(argc, argv, 1, 1);
  const long last = Arg(argc, argv, 2, 40);
  const long limit = Arg(argc, argv, 3, 40000);
  const long jobs =
      Arg(argc, argv, 4,
          std::max(1L, static_cast<long>(std::thread::hardware_concurrency())));
  if (first < 0 || last < first || limit < 1 || jobs < 1) {
    std::fprintf(stderr,
                 "usage: %s [first second] [last second] [step limit] [jobs]\n",
                 argv[0]);
    return 2;
  }

  // One job runs the layouts one after the other in this process: where
  // there is no fork (node, for the web build's rand()).
  std::vector<Outcome> outcomes;
  bool ok = true;
  if (jobs == 1) {
    for (long second = first; second <= last; ++second)
      outcomes.push_back(Run(second, limit));
  } else {
    ok = RunInChildren(first, last, limit, jobs, outcomes);
  }

  const long wanted = last - first + 1;
  if (!ok || static_cast<long>(outcomes.size()) != wanted) {
    std::fprintf(stderr, "%s: %ld of %ld layouts reported\n", argv[0],
                 static_cast<long>(outcomes.size()), wanted);
    return 1;
  }
  std::sort(
      outcomes.begin(), outcomes.end(),
      [](const Outcome& a, const Outcome& b) { return a.second < b.second; });
  std::printf(
      "start second  outcome        (died out: V < 1/255 everywhere from that "
      "step on)\n");
  for (const Outcome& o : outcomes) {
    if (o.diedAt != 0)
      std::printf("%12ld  died at step %ld\n", o.second, o.diedAt);
    else
      std::printf("%12ld  alive at step %ld\n", o.second, limit);
  }
  PrintSummary(outcomes, limit);
  return 0;
}
