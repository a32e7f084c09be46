// The decisions of showing, dismissal and focus, from sequences of events as
// the window hears them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "presence.h"

namespace kel {
namespace {

// Unscoped, so the tables can use the bare names and a failure message prints an event as its
// number, counted from 0: event 4 is Activated. A new event also needs a case in Feed.
enum Event {
  Icon, Keyboard, MenuItem, Close, Activated, Deactivated, Settled, PressElsewhere,
  BoxOpened, BoxClosed, MenuOpened, MenuClosed, Locked, Unlocked, ScreensChanged,
};

// Takes the Presence by reference, so what one event changes is still there for the next; the
// result is only what this event asks for.
Presence::Acts Feed(Presence& p, Event e) {
  switch (e) {
    case Icon: return p.ShowAsked(Presence::Asked::Icon);
    case Keyboard: return p.ShowAsked(Presence::Asked::Keyboard);
    case MenuItem: return p.ShowAsked(Presence::Asked::MenuItem);
    case Close: return p.CloseAsked();
    case Activated: return p.Activated();
    case Deactivated: return p.Deactivated();
    case Settled: return p.Settled();
    case PressElsewhere: return p.PressedElsewhere();
    case BoxOpened: return p.BoxOpened();
    case BoxClosed: return p.BoxClosed();
    case MenuOpened: return p.MenuOpened();
    case MenuClosed: return p.MenuClosed();
    case Locked: return p.LockChanged(true);
    case Unlocked: return p.LockChanged(false);
    case ScreensChanged: return p.ScreensChanged();
  }
  // An event without a case ends here, and a step expecting None would then pass without Presence
  // having been called.
  return Presence::Nothing;
}

using P = Presence;
// Steps compare the whole set of acts, so either act alone fails against In. Once showing, Icon
// gives Foreground alone and MenuItem gives SlideIn alone.
constexpr P::Acts In = P::Foreground | P::SlideIn;  // a show asked for while hidden
// A step expecting None can still matter for what follows: Activated asks for nothing, yet after
// it Deactivated slides the window out.
constexpr P::Acts None = P::Nothing;

struct Step {
  Event event;
  P::Acts expected;
};

// The tables fill this by position, so the order of the members must stay as it is.
struct Sequence {
  const char* what;
  std::vector<Step> steps;
  bool shownAtEnd;
};

// The order of events decides the subtle cases. After Icon, Activated, Close, a Deactivated heard
// while hidden uses up the old activation, so another one after the next Icon gives None. If Icon
// comes first, the same Deactivated gives AwaitNews, and Settled then decides: SlideOut if no
// Activated came in between, None if one did.
TEST(Presence, SequencesOfEvents) {
  const Sequence sequences[] = {
      {"an icon press slides in; one while showing only brings it forward",
       {{Icon, In}, {Activated, None}, {Icon, P::Foreground}}, true},
      {"the menu's item slides in again while showing",
       {{MenuItem, P::SlideIn}, {Activated, None}, {MenuItem, P::SlideIn}, {Deactivated, P::SlideOut}}, false},
      {"--show while showing and active changes nothing; while not active, brings it forward",
       {{Keyboard, In}, {Keyboard, P::Foreground}, {Activated, None}, {Keyboard, None}}, true},
      {"Close and Esc slide out", {{Icon, In}, {Activated, None}, {Close, P::SlideOut}}, false},
      {"activating another program slides out",
       {{Icon, In}, {Activated, None}, {Deactivated, P::SlideOut}, {Deactivated, None}}, false},
      {"a loss heard before the window was activated in this showing is the last showing's",
       {{Icon, In}, {Activated, None}, {Close, P::SlideOut}, {Deactivated, None},
        {Icon, In}, {Deactivated, None}, {Activated, None}, {Deactivated, P::SlideOut}}, false},
      {"shown again at once: the activation is carried over, a later switch dismisses",
       {{Icon, In}, {Activated, None}, {Close, P::SlideOut}, {Icon, In},
        {Deactivated, P::AwaitNews}, {Settled, P::SlideOut}}, false},
      {"shown again at once: the last showing's loss, with the gain queued behind it, keeps it",
       {{Icon, In}, {Activated, None}, {Close, P::SlideOut}, {Icon, In},
        {Deactivated, P::AwaitNews}, {Activated, None}, {Settled, None}, {Deactivated, P::SlideOut}}, false},
      {"a press elsewhere slides out and activates the window pressed on",
       {{Icon, In}, {PressElsewhere, P::SlideOut | P::ActivatePressed}, {PressElsewhere, None}}, false},
      {"a press elsewhere while a box is open is not a dismissal",
       {{Icon, In}, {Activated, None}, {BoxOpened, None}, {PressElsewhere, None}, {BoxClosed, P::FocusBack},
        {PressElsewhere, P::SlideOut | P::ActivatePressed}}, false},
      {"a press elsewhere while a menu is open is not a dismissal",
       {{Icon, In}, {MenuOpened, None}, {PressElsewhere, None}, {MenuClosed, None}}, true},
      {"after a box, the keyboard goes back; after the last of two",
       {{Icon, In}, {Activated, None}, {BoxOpened, None}, {BoxOpened, None}, {BoxClosed, None},
        {BoxClosed, P::FocusBack}}, true},
      {"a box from the menu, the menu closed first",
       {{Icon, In}, {Activated, None}, {MenuOpened, None}, {MenuClosed, None}, {BoxOpened, None},
        {BoxClosed, P::FocusBack}}, true},
      {"a box closed while a menu is still open leaves the keyboard to the menu",
       {{Icon, In}, {Activated, None}, {BoxOpened, None}, {MenuOpened, None}, {BoxClosed, None}, {MenuClosed, None},
        {PressElsewhere, P::SlideOut | P::ActivatePressed}}, false},
      {"a box closed while hidden gives no focus", {{BoxOpened, None}, {BoxClosed, None}}, false},
      {"the screen lock slides it out and refuses to show",
       {{Icon, In}, {Locked, P::SlideOut}, {Icon, None}, {Keyboard, None}, {MenuItem, None}, {Unlocked, None},
        {Icon, In}}, true},
      {"screens changed while showing: to the resting place; while hidden: nothing",
       {{ScreensChanged, None}, {Icon, In}, {ScreensChanged, P::Rest}}, true},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    // A new Presence for each sequence starts hidden, with no box, menu or lock left over from the
    // one before.
    Presence p;
    int n = 0;
    for (const Step& step : s.steps) {
      // A mismatch doesn't stop the sequence, so later steps may fail as a consequence; read the
      // lowest step number first, counting from 0.
      EXPECT_EQ(Feed(p, step.event), step.expected) << "step " << n << " (event " << step.event << ")";
      ++n;
    }
    // Catches a wrong state that the acts don't reveal, as in the open menu sequence, where every
    // step after the first expects None.
    EXPECT_EQ(p.Shown(), s.shownAtEnd);
  }
}

}  // namespace
}  // namespace kel
