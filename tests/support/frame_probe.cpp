// Preloaded into the real program (LD_PRELOAD) for the process-level checks:
// counts presented frames, asks the program to close after a set number,
// samples its resident memory, pins the clock the layout is drawn from,
// holds the program on a chosen frame while a test looks at its window, and
// reports the floating-point mode of the thread that steps. Nothing is
// written to standard output, which must stay the program's own.
//
//   PROBE_CLOSE_AFTER  frames until SDL_QUIT is pushed
//   PROBE_RSS_EVERY    frames between samples, appended to PROBE_RSS_LOG
//                      as "frame resident-kib" lines
//   PROBE_TIME         what time() returns, so the layout is a known one
//   PROBE_HOLD_AT      the frame inside whose present the program waits
//   PROBE_HOLD_FIFO    a FIFO: at the hold the probe opens it for reading,
//                      so a test's non-blocking open for writing succeeds
//                      only once the program is held; one byte (or the
//                      test closing its end) releases it
//   PROBE_REPORT       a file that receives, at the first frame, one line:
//                      "subnormals flushed" or "subnormals kept"
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

long EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atol(text) : 0;
}

long ResidentKib() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Whether this thread flushes subnormal numbers to zero: on x86-64 both
// MXCSR bits (results and inputs), on 64-bit ARM FPCR.FZ.
bool FlushingSubnormals() {
#if defined(__x86_64__)
  constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
  const unsigned csr = _mm_getcsr();
  return (csr & kFlushToZero) != 0 && (csr & kDenormalsAreZero) != 0;
#elif defined(__aarch64__)
  unsigned long fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  return (fpcr & (1ul << 24)) != 0;
#else
  return false;
#endif
}

void Report() {
  const char* path = std::getenv("PROBE_REPORT");
  if (path == nullptr) return;
  FILE* report = std::fopen(path, "w");
  if (report == nullptr) return;
  std::fputs(
      FlushingSubnormals() ? "subnormals flushed\n" : "subnormals kept\n",
      report);
  std::fclose(report);
}

// Blocks until the test writes a byte or closes its end of the FIFO.
void Hold() {
  const char* path = std::getenv("PROBE_HOLD_FIFO");
  if (path == nullptr) return;
  const int fifo = open(path, O_RDONLY);
  if (fifo < 0) return;
  char byte;
  while (read(fifo, &byte, 1) < 0) {
  }
  close(fifo);
}

struct Probe {
  long closeAfter = EnvNumber("PROBE_CLOSE_AFTER");
  long rssEvery = EnvNumber("PROBE_RSS_EVERY");
  long holdAt = EnvNumber("PROBE_HOLD_AT");
  FILE* log = nullptr;
  long frames = 0;

  Probe() {
    const char* path = std::getenv("PROBE_RSS_LOG");
    if (path != nullptr && rssEvery > 0) log = std::fopen(path, "w");
  }
  ~Probe() {
    if (log != nullptr) std::fclose(log);
  }

  void Frame() {
    ++frames;
    if (frames == 1) Report();
    if (log != nullptr && frames % rssEvery == 0) {
      std::fprintf(log, "%ld %ld\n", frames, ResidentKib());
      std::fflush(log);
    }
    if (frames == holdAt) Hold();
    if (frames == closeAfter) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
};

Probe probe;

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Real = void (*)(SDL_Renderer*);
  static const Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
  probe.Frame();
}

extern "C" time_t time(time_t* result) noexcept {
  const char* pinned = std::getenv("PROBE_TIME");
  time_t now;
  if (pinned != nullptr) {
    now = static_cast<time_t>(std::atoll(pinned));
  } else {
    using Real = time_t (*)(time_t*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "time"));
    now = real(nullptr);
  }
  if (result != nullptr) *result = now;
  return now;
}
