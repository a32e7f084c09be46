#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace kel {

// Before the application object exists: chooses the window system, so that a
// desktop that cannot be reached is one clear line on standard error and exit
// status 1 rather than Qt's abort, and catches the requests to end the process
// from the very start, so that none ends the program without its shutdown.
// false when the program cannot run.
bool PrepareProcess();

// Tells the user what the command line answered before the program started
// (--help, --version, or a wrong option when error is true), where the one
// who typed it sees it.
void TellCommandLineUser(const std::string& text, bool error);

// Requests from outside to end the program (termination signals, the end of
// the session) and the process's own end: the first request closes the
// program as Exit does once start-up is done, ending any box start-up has
// open; a second ends it at once, so that a box shown while shutting down (a
// failed save) cannot hold it. Listening starts when it is made, before the
// window is built: a box that start-up shows runs its own loop, and a request
// must be able to end it.
class CloseRequests : public QObject {
 public:
  CloseRequests();
  ~CloseRequests() override;

  // Start-up is done: close() ends the program from now on, and acts at once
  // on a request that came during start-up. keep() saves what must outlive
  // the process when the window system ends it with exit() (the display went
  // away without a session manager). Both stay in use while the returned
  // object lives.
  [[nodiscard]] std::shared_ptr<void> Started(std::function<void()> close, std::function<void()> keep);
  bool Closed() const { return count_ > 0; }

  void Request(int exitStatus);

 private:
  int count_ = 0;
  std::function<void()> close_;
};

// Delivers each termination request the operating system sends the process
// to request(exit status), from the event loop.
void ListenForTermination(QObject* owner, std::function<void(int exitStatus)> request);

}  // namespace kel
