// Which of valgrind's records are the program's own: small reports in
// valgrind's XML, one per kind of stack that the real runs meet.
#include <gtest/gtest.h>

#include <string>

#include "support/memcheck.h"

namespace {

// Feeds hand-made valgrind error records to OursInMemcheckXml and checks which of them it hands
// back as the program's own. Frame builds one stack entry, Record wraps the entries in an error
// element, and the cases pair such a record with the verdict expected. Each record is judged alone
// first, then all of them joined in one report, whose answer must equal the single answers put
// together.
const std::string kProgram = "/opt/build/bin/tessaloom";

// Both arguments go into the XML unescaped, so they must not contain < or &.
std::string Frame(const std::string& object, const std::string& function) {
  return "<frame><ip>0x1</ip><obj>" + object + "</obj><fn>" + function +
         "</fn></frame>";
}

// The frames run from the innermost call outwards. origin follows the main stack and brings its
// own stack element, as in the memcpy case.
std::string Record(const std::string& kind, const std::string& frames,
                   const std::string& origin = "") {
  return "<error><unique>0x0</unique><kind>" + kind + "</kind><stack>" +
         frames + "</stack>" + origin + "</error>\n";
}

const std::string kMalloc =
    Frame("/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so", "malloc");
// These strings are built at run time in order of declaration, so kProgram has to stay above them.
const std::string kMain = Frame(kProgram, "main");
const std::string kSdl = Frame(
    "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0.3200.4", "SDL_CreateRenderer");

struct Case {
  const char* what;
  std::string record;
  bool ours;
};

// The Mesa record shows the rule: malloc is passed over, then libGLX_mesa decides against it,
// although program frames follow further out.
TEST(MemcheckJudge, TheFirstFramePastAllocatorRuntimesAndSdlDecides) {
  const Case cases[] = {
      {"a block the canvas never frees",
       Record("Leak_DefinitelyLost",
              Frame("/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so",
                    "operator new[](unsigned long)") +
                  Frame(kProgram, "CCanvas::CreateBuffer()") + kMain),
       true},
      {"an SDL object the program never destroys",
       Record(
           "Leak_IndirectlyLost",
           kMalloc +
               Frame("/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", "SDL_malloc") +
               Frame(kProgram, "CSDL::CreateTexture(...)") + kMain),
       true},
      {"a read past the buffer, inside memcpy",
       Record("InvalidRead",
              Frame("/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so",
                    "memcpy") +
                  Frame(kProgram, "CCanvas::Present()") + kMain,
              "<auxwhat>Address is after a block</auxwhat><stack>" + kMalloc +
                  Frame("/usr/lib/dri/swrast_dri.so", "x") + "</stack>"),
       true},
      {"Mesa's GL state, allocated while SDL makes the renderer",
       Record("Leak_DefinitelyLost",
              kMalloc +
                  Frame("/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0", "") +
                  kSdl + Frame(kProgram, "CSDL::CreateRenderer(...)") + kMain),
       false},
      {"the loader's word-wise compare while SDL opens a driver",
       Record(
           "UninitCondition",
           Frame("/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", "strncmp") +
               Frame("/usr/lib/x86_64-linux-gnu/libc.so.6", "dlopen") + kSdl +
               Frame(kProgram, "CSDL::Init(unsigned int)")),
       false},
      {"JIT code with no object", Record("InvalidRead", Frame("", "") + kMain),
       false},
      {"D-Bus's buffer",
       Record("Leak_DefinitelyLost",
              kMalloc + Frame("/usr/lib/x86_64-linux-gnu/libdbus-1.so.3", "") +
                  kSdl),
       false},
  };
  std::string report = "<valgrindoutput>\n", expected;
  for (const Case& c : cases) {
    int records = 0;
    // A single record is passed without the valgrindoutput element around it; any text returned
    // counts as ours.
    const std::string ours = OursInMemcheckXml(c.record, kProgram, &records);
    EXPECT_EQ(records, 1) << c.what;
    EXPECT_EQ(!ours.empty(), c.ours) << c.what << "\n" << ours;
    report += c.record;
    // Joined in the order of the report, so the combined answer must keep both order and text.
    expected += ours;
  }
  // All of them in one report: each record is judged on its own.
  int records = 0;
  EXPECT_EQ(
      OursInMemcheckXml(report + "</valgrindoutput>\n", kProgram, &records),
      expected);
  EXPECT_EQ(records, static_cast<int>(sizeof cases / sizeof cases[0]));
}

}  // namespace
