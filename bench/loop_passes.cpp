// Counts the passes of a Qt program's event loop, for the measuring scripts:
// preloaded (LD_PRELOAD) into the program, it counts every pass of the GLib
// main loop that Qt's X11 event dispatcher runs, and apart those run inside
// another pass, that is, from inside an event's handling (processEvents or a
// nested loop). The two counts are 64-bit numbers at the start of the file
// named by KEL_LOOP_PASSES, kept up to date as they change:
//   od -An -t u8 -N16 FILE   ->   all nested
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

extern "C" {
typedef int gboolean;
struct GMainContext;
}

namespace {

struct Counts {
  std::uint64_t all;
  std::uint64_t nested;
};

Counts* Shared() {
  static Counts* counts = [] () -> Counts* {
    const char* path = std::getenv("KEL_LOOP_PASSES");
    if (!path) return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(Counts)) != 0) return nullptr;
    void* p = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<Counts*>(p);
  }();
  return counts;
}

thread_local int depth = 0;

}  // namespace

extern "C" gboolean g_main_context_iteration(GMainContext* context, gboolean mayBlock) {
  using Real = gboolean (*)(GMainContext*, gboolean);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "g_main_context_iteration"));
  if (Counts* c = Shared()) {
    ++c->all;
    if (depth > 0) ++c->nested;
  }
  ++depth;
  const gboolean r = real(context, mayBlock);
  --depth;
  return r;
}
