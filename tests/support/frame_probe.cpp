// Preloaded into the real program (LD_PRELOAD) for the process-level checks:
// counts presented frames, asks the program to close after a set number, and
// samples its resident memory meanwhile. Nothing is written to standard
// output, which must stay the program's own.
//
//   PROBE_CLOSE_AFTER  frames until SDL_QUIT is pushed (required)
//   PROBE_RSS_EVERY    frames between samples, appended to PROBE_RSS_LOG
//                      as "frame resident-kib" lines
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

struct Probe {
  long closeAfter = EnvNumber("PROBE_CLOSE_AFTER");
  long rssEvery = EnvNumber("PROBE_RSS_EVERY");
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
    if (log != nullptr && frames % rssEvery == 0) {
      std::fprintf(log, "%ld %ld\n", frames, ResidentKib());
      std::fflush(log);
    }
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
