/*
 * Turns termination signals and session-end requests into a close. One arriving before Started
 * shuts the open boxes and stays in count_ until Started acts on it. A second ends the process at
 * once.
 */
#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "desktop.h"
#include "processlife.h"

namespace kel {
namespace {

std::function<void()> keepAtExit;

extern "C" void KeepAtExit() {
  if (!keepAtExit) return;
  SetBoxesShown(false);
  // An exception leaving an exit handler would call std::terminate.
  try {
    keepAtExit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvorane: %s\n", e.what());
  }
}

}  // namespace

CloseRequests::CloseRequests() {
  ListenForTermination(this, [this](int status) { Request(status); });
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Request(1); });
  static const bool hooked = std::atexit(KeepAtExit) == 0;
  (void)hooked;
}

CloseRequests::~CloseRequests() { keepAtExit = nullptr; }

void CloseRequests::Request(int exitStatus) {
  // _Exit skips the exit handlers, so KeepAtExit does not run here.
  if (++count_ > 1) std::_Exit(exitStatus);
  if (!close_) {
    SetBoxesShown(false);
    CloseOpenBoxes();
    return;
  }
  close_();
}

std::shared_ptr<void> CloseRequests::Started(std::function<void()> close, std::function<void()> keep) {
  close_ = std::move(close);
  keepAtExit = std::move(keep);
  if (count_ > 0) {
    SetBoxesShown(true);
    close_();
  }
  // The deleter runs even for a null pointer: dropping the last copy clears both callbacks.
  return std::shared_ptr<void>(nullptr, [this](void*) {
    close_ = nullptr;
    keepAtExit = nullptr;
  });
}

}  // namespace kel
