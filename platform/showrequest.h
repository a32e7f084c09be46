#pragma once

#include <QObject>
#include <functional>

namespace kel {

// `kelvorane --show`: a request to the copy of the program already running in
// the user's session to show its window, so that a desktop shortcut can bring
// it up without the pointer. Each system carries it its own way.

// Asks the running copy to show its window; true when one took the request.
bool AskRunningProgramToShow();

// Takes those requests while owner lives, and calls show() for them from the
// event loop; requests that come while one is waiting to be carried out are
// one request. Every copy of the program listens, and each request reaches
// one of them: while one copy runs, --show never starts another, whichever
// copies came and went before. false where requests cannot be taken.
bool ListenForShowRequests(QObject* owner, std::function<void()> show);

}  // namespace kel
