// Records where the X server puts the windows of one size, as the server
// reports it: a line per configure, map and unmap of a top-level window of
// WIDTH x HEIGHT, with the milliseconds since the recorder started.
//   xmoves WIDTH HEIGHT      (runs until killed; DISPLAY names the server)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xmoves WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "xmoves: cannot connect to the X server\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  std::puts("ready");
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  auto ms = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  // Where each window of that size is, as the server last said.
  std::map<xcb_window_t, std::pair<int, int>> ours;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    switch (e->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY: {
        const auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
        if (ev->width == width && ev->height == height) ours[ev->window] = {ev->x, ev->y};
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        if (ev->width == width && ev->height == height) {
          ours[ev->window] = {ev->x, ev->y};
          std::printf("%.2f configure %d %d\n", ms(), ev->x, ev->y);
        }
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
        auto it = ours.find(ev->window);
        if (it == ours.end()) {  // made before the recording started
          xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, ev->window), nullptr);
          if (g && g->width == width && g->height == height) it = ours.emplace(ev->window, std::pair<int, int>{g->x, g->y}).first;
          std::free(g);
        }
        if (it != ours.end()) std::printf("%.2f map %d %d\n", ms(), it->second.first, it->second.second);
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        const auto* ev = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
        if (ours.count(ev->window)) std::printf("%.2f unmap\n", ms());
        break;
      }
      default: break;
    }
    std::fflush(stdout);
    std::free(e);
  }
  return 0;
}
