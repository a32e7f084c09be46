// For the measuring scripts: starts a program and says how long it took until
// a window of its class was first viewable (for a tray program, its icon in
// the tray), heard from the X server's events rather than looked for over and
// over. Prints the milliseconds and the program's pid, and leaves it running
// (its own output goes to standard error).
// Usage: first_window CLASS-OR-NAME COMMAND [ARGS...]
#include <spawn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

extern char** environ;

namespace {

xcb_connection_t* c;

template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* r) : p(r) {}
  ~Freed() { std::free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

void Follow(xcb_window_t w) {
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

// Either part of WM_CLASS is the one wanted.
bool OfClass(xcb_window_t w, const std::string& wanted) {
  Freed<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
  if (!r) return false;
  const char* v = static_cast<const char*>(xcb_get_property_value(r.p));
  const int n = xcb_get_property_value_length(r.p);
  for (int at = 0; at < n;) {
    const std::string part(v + at, strnlen(v + at, static_cast<std::size_t>(n - at)));
    if (part == wanted) return true;
    at += static_cast<int>(part.size()) + 1;
  }
  return false;
}

bool Viewable(xcb_window_t w) {
  Freed<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window's ancestors are followed too: it becomes viewable when the last
// of them is mapped, which is news only to their own listeners.
void FollowAncestors(xcb_window_t w) {
  for (;;) {
    Freed<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!t || t->parent == XCB_NONE || t->parent == t->root) return;
    w = t->parent;
    Follow(w);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_window CLASS COMMAND [ARGS...]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "first_window: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // in force before the start

  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // The program writes where this one's errors go: its standard output is
  // this one's answer.
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  posix_spawn_file_actions_adddup2(&output, 2, 1);
  if (posix_spawnp(&pid, argv[2], &output, nullptr, argv + 2, environ) != 0) {
    std::perror("first_window");
    return 1;
  }
  std::set<xcb_window_t> candidates;  // created since the start, class not yet known
  std::set<xcb_window_t> ours;        // of the class
  auto check = [&] {
    for (auto it = candidates.begin(); it != candidates.end();) {
      if (OfClass(*it, wanted)) {
        ours.insert(*it);
        FollowAncestors(*it);
        it = candidates.erase(it);
      } else {
        ++it;
      }
    }
    for (xcb_window_t w : ours) {
      if (Viewable(w)) return true;
    }
    return false;
  };
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const int kind = e->response_type & 0x7f;
    if (kind == XCB_CREATE_NOTIFY) {
      const auto* x = reinterpret_cast<xcb_create_notify_event_t*>(e);
      candidates.insert(x->window);
      Follow(x->window);
    }
    if (kind == XCB_REPARENT_NOTIFY) {
      for (xcb_window_t w : ours) FollowAncestors(w);
    }
    const bool news = kind == XCB_MAP_NOTIFY || kind == XCB_REPARENT_NOTIFY || kind == XCB_PROPERTY_NOTIFY || kind == XCB_CREATE_NOTIFY;
    std::free(e);
    if (news && check()) {
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
      std::printf("%.1f %d\n", took.count(), static_cast<int>(pid));
      return 0;
    }
  }
  std::fprintf(stderr, "first_window: the X connection broke\n");
  return 1;
}
