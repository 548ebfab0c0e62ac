#include "support/memcheck.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text between <tag> and </tag> from `from` on, or empty; `end` is set
// past the closing tag (npos when there is none).
std::string Element(const std::string& xml, const std::string& tag, size_t from,
                    size_t* end) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const size_t start = xml.find(open, from);
  const size_t stop =
      start == std::string::npos ? start : xml.find(close, start);
  if (stop == std::string::npos) {
    *end = std::string::npos;
    return "";
  }
  *end = stop + close.size();
  return xml.substr(start + open.size(), stop - start - open.size());
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Objects a record's stack passes through on its way to whoever made the
// call: valgrind's own allocator, the C and C++ runtimes, and SDL (SDL3
// too, under SDL2's API over it), so that an SDL object the program never
// releases is still the program's. The loader is not among them: what it
// does while SDL loads a driver is its own.
bool PassesThrough(const std::string& object) {
  const std::string name = object.substr(object.rfind('/') + 1);
  for (const char* prefix :
       {"vgpreload_", "libc.so", "libc-", "libm.so", "libstdc++.so",
        "libgcc_s.so", "libSDL2-2.0.so", "libSDL3.so"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::string MemcheckUnavailable() {
  if (TESSALOOM_SANITIZED)
    return "valgrind does not run sanitized programs; the release build runs "
           "this check";
  if (Emulated())
    return "valgrind cannot follow an emulated program; the native build runs "
           "this check";
  if (FindOnPath("valgrind").empty()) return "valgrind is not installed";
  return "";
}

std::string OursInMemcheckXml(const std::string& xml,
                              const std::string& program, int* records) {
  const std::string ourObject = RealPath(program);
  std::string ours;
  *records = 0;
  size_t at = 0;
  for (;;) {
    const std::string error = Element(xml, "error", at, &at);
    if (at == std::string::npos) break;
    ++*records;
    size_t unused = 0;
    const std::string kind = Element(error, "kind", 0, &unused);
    // The first stack is where it happened (or was allocated); a second one
    // only says where the block came from.
    const std::string stack = Element(error, "stack", 0, &unused);
    std::string frames;
    bool decided = false, isOurs = false;
    size_t next = 0;
    for (;;) {
      const std::string frame = Element(stack, "frame", next, &next);
      if (next == std::string::npos) break;
      size_t end = 0;
      const std::string object = Element(frame, "obj", 0, &end);
      const std::string function = Element(frame, "fn", 0, &end);
      frames += "  " + (object.empty() ? "?" : object) + " " + function + "\n";
      if (!decided && !PassesThrough(object)) {
        decided = true;
        isOurs = !object.empty() && RealPath(object) == ourObject;
      }
    }
    if (isOurs) ours += kind + "\n" + frames;
  }
  return ours;
}

MemcheckResult RunMemcheck(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, int timeoutMs) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp != nullptr ? tmp : "/tmp") +
                           "/tessaloom-memcheck." + std::to_string(getpid());
  const std::string log = base + ".log", xml = base + ".xml";
  std::vector<std::string> command = {
      FindOnPath("valgrind"), "--leak-check=full",
      "--show-leak-kinds=definite,indirect", "--num-callers=40",
      // Names frames in libraries unloaded before exit, such as Mesa's.
      "--keep-debuginfo=yes", "--log-file=" + log, "--xml=yes",
      "--xml-file=" + xml};
  command.insert(command.end(), argv.begin(), argv.end());
  MemcheckResult result;
  result.child = RunChild(command, env, timeoutMs);
  result.report = ReadWhole(log);
  const std::string report = ReadWhole(xml);
  result.ours = OursInMemcheckXml(report, argv.front(), &result.records);
  // Valgrind closes the report as the program ends; without the end it died
  // on the way and the records are not all there.
  if (report.find("</valgrindoutput>") == std::string::npos)
    result.ours += "valgrind's report is incomplete\n";
  std::remove(log.c_str());
  std::remove(xml.c_str());
  return result;
}

std::string MemcheckSummary(const MemcheckResult& result) {
  return "memcheck: " + std::to_string(result.records) +
         " records of errors and leaks, " +
         (result.ours.empty() ? "none" : "some") + " of them ours\n";
}
