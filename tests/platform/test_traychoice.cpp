// Which notification area gets the icon, with the X display and the session
// bus replaced by a fake whose answers the test delivers.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "traychoice.h"

namespace kel {
namespace {

using Kind = TrayChoice::Kind;

class FakeAreas : public NotificationAreas {
 public:
  bool xembed = false;            // an XEmbed tray runs
  bool dockFails = false;         // it goes before it takes the icon
  bool host = false;              // a host is registered with the watcher
  bool watcherAnswers = true;     // false: its time runs out for every question
  bool watcherLate = false;       // answers every question after its time ran out
  Registration registration = Registration::Accepted;

  bool itemOnBus = false;
  bool iconShown = false;
  int registrations = 0;
  int docks = 0;  // the icon put up in an XEmbed tray, or kept there
  int firstShown = 0;
  std::optional<std::chrono::milliseconds> askAgainIn;

  bool XEmbedTrayPresent() override { return xembed; }
  void AskHostRegistered(std::function<void(Host)> answer) override {
    const Host said = host ? Host::Registered : Host::Absent;
    if (!watcherAnswers || watcherLate) {
      answers_.push_back([answer] { answer(Host::Silent); });
      if (watcherLate) late_.push_back([answer, said] { answer(said); });
      return;
    }
    answers_.push_back([answer, said] { answer(said); });
  }
  // A registration answered late is not answered: its time is up.
  void RegisterItem(std::function<void(Registration)> answer) override {
    itemOnBus = true;
    ++registrations;
    const Registration reply = watcherAnswers && !watcherLate ? registration : Registration::NoAnswer;
    answers_.push_back([answer, reply] { answer(reply); });
  }
  void RemoveItem() override { itemOnBus = false; }
  bool ShowXEmbedIcon() override {
    iconShown = xembed && !dockFails;
    docks += iconShown ? 1 : 0;
    return iconShown;
  }
  void HideXEmbedIcon() override { iconShown = false; }
  void FirstShown() override { ++firstShown; }
  void AskAgainIn(std::optional<std::chrono::milliseconds> pause) override { askAgainIn = pause; }

  // Delivers every answer due, and those that they lead to.
  void Answer() {
    while (!answers_.empty()) {
      auto next = std::move(answers_.front());
      answers_.pop_front();
      next();
    }
  }
  // Delivers the first answer due only.
  void AnswerOne() {
    auto next = std::move(answers_.front());
    answers_.pop_front();
    next();
  }
  // Delivers the answers that came after their time, and what they lead to.
  void AnswerLate() {
    while (!late_.empty()) {
      auto next = std::move(late_.front());
      late_.pop_front();
      next();
      Answer();
    }
  }
  bool Waiting() const { return !answers_.empty(); }
  // Delivers the latest answer due before the others: the first look for a
  // watcher (asked of the bus) may be answered after a later question.
  void AnswerLatestFirst() {
    if (answers_.empty()) return;
    auto latest = std::move(answers_.back());
    answers_.pop_back();
    latest();
    Answer();
  }

 private:
  std::deque<std::function<void()>> answers_;
  std::deque<std::function<void()>> late_;
};

class TrayChoiceTest : public testing::Test {
 protected:
  // The areas change, the program hears of it, the answers come.
  void Change(std::function<void(FakeAreas&)> change) {
    change(areas);
    choice.Reconsider();
    areas.Answer();
  }
  // The icon is in exactly one place, the one the choice names.
  void ExpectOn(Kind kind) {
    EXPECT_EQ(choice.Current(), kind);
    EXPECT_EQ(areas.itemOnBus, kind == Kind::StatusNotifier);
    EXPECT_EQ(areas.iconShown, kind == Kind::XEmbed);
    if (kind == Kind::StatusNotifier) {
      EXPECT_FALSE(areas.askAgainIn) << "nothing is asked again while a host has the item";
    }
  }

  FakeAreas areas;
  TrayChoice choice{areas};
};

TEST_F(TrayChoiceTest, FollowsTheAreasAndKeepsTheOneInUseWhileItRuns) {
  struct Step {
    const char* what;
    std::function<void(FakeAreas&)> change;
    Kind expected;
  };
  const Step steps[] = {
      {"a watcher without a host", [](FakeAreas&) {}, Kind::None},
      {"a host registers late", [](FakeAreas& a) { a.host = true; }, Kind::StatusNotifier},
      {"an XEmbed tray starts beside it", [](FakeAreas& a) { a.xembed = true; }, Kind::StatusNotifier},
      {"the host goes", [](FakeAreas& a) { a.host = false; }, Kind::XEmbed},
      {"a host comes back", [](FakeAreas& a) { a.host = true; }, Kind::XEmbed},
      {"the XEmbed tray goes", [](FakeAreas& a) { a.xembed = false; }, Kind::StatusNotifier},
      {"the host goes too", [](FakeAreas& a) { a.host = false; }, Kind::None},
  };
  choice.Show();
  areas.Answer();
  EXPECT_FALSE(choice.EverShown());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Change(step.change);
    ExpectOn(step.expected);
  }
  EXPECT_TRUE(choice.EverShown());
  EXPECT_EQ(areas.firstShown, 1) << "told once, when the host first took the item";
  choice.Hide();
  ExpectOn(Kind::None);
}

TEST_F(TrayChoiceTest, AnXEmbedTrayThatTookThePlaceOfTheOneInUseGetsTheIcon) {
  areas.xembed = true;
  choice.Show();
  areas.Answer();
  ASSERT_EQ(areas.docks, 1);
  Change([](FakeAreas&) {});  // a new tray took the selection over
  EXPECT_EQ(areas.docks, 2);
  ExpectOn(Kind::XEmbed);
  Change([](FakeAreas& a) { a.dockFails = true; });  // and went again before it took the icon
  ExpectOn(Kind::None);
  Change([](FakeAreas& a) { a.dockFails = false; });  // the next one
  ExpectOn(Kind::XEmbed);
}

TEST_F(TrayChoiceTest, ANewWatcherIsToldAboutTheItemAgain) {
  areas.host = true;
  choice.Show();
  areas.Answer();
  ASSERT_EQ(areas.registrations, 1);
  Change([](FakeAreas&) {});  // the watcher restarted with its host
  EXPECT_EQ(areas.registrations, 2);
  ExpectOn(Kind::StatusNotifier);
}

TEST_F(TrayChoiceTest, ARefusedItemIsNotCountedAsShownAndIsOfferedAgainAtTheNextChange) {
  areas.host = true;
  areas.registration = Registration::Refused;
  choice.Show();
  areas.Answer();
  ExpectOn(Kind::None);
  EXPECT_FALSE(choice.EverShown());
  EXPECT_EQ(areas.firstShown, 0);
  Change([](FakeAreas& a) { a.registration = Registration::Accepted; });
  ExpectOn(Kind::StatusNotifier);
  EXPECT_EQ(areas.firstShown, 1);
}

TEST_F(TrayChoiceTest, AnItemTheWatcherRefusesOrDoesNotAnswerFallsBackToARunningXEmbedTray) {
  for (Registration reply : {Registration::Refused, Registration::NoAnswer}) {
    SCOPED_TRACE(reply == Registration::Refused ? "refused" : "no answer");
    FakeAreas fresh;
    TrayChoice tray(fresh);
    fresh.xembed = true;
    tray.Show();
    fresh.Answer();
    ASSERT_EQ(tray.Current(), Kind::XEmbed);
    fresh.xembed = false;
    fresh.host = true;
    fresh.registration = reply;
    tray.Reconsider();
    fresh.Answer();
    EXPECT_EQ(tray.Current(), Kind::None);
    EXPECT_FALSE(fresh.itemOnBus);
    fresh.xembed = true;
    tray.Reconsider();
    fresh.Answer();
    EXPECT_EQ(tray.Current(), Kind::XEmbed);
    EXPECT_TRUE(fresh.iconShown);
    EXPECT_FALSE(fresh.itemOnBus);
  }
}

TEST_F(TrayChoiceTest, AWatcherThatDoesNotAnswerCountsAsNoHost) {
  areas.xembed = true;
  areas.host = true;
  areas.watcherAnswers = false;
  choice.Show();
  areas.Answer();
  ExpectOn(Kind::XEmbed);
  EXPECT_EQ(areas.registrations, 0);
  Change([](FakeAreas& a) { a.xembed = false; });  // and its host still says nothing
  ExpectOn(Kind::None);
  Change([](FakeAreas& a) {  // the silent watcher goes
    a.watcherAnswers = true;
    a.host = false;
    a.xembed = true;
  });
  ExpectOn(Kind::XEmbed);
}

TEST_F(TrayChoiceTest, AnAnswerOvertakenByAChangeIsDropped) {
  areas.host = true;
  choice.Show();  // asked while a host was registered...
  areas.host = false;
  choice.Reconsider();  // ...which has gone before the answer came
  areas.Answer();
  ExpectOn(Kind::None);
  EXPECT_EQ(areas.registrations, 0);

  // The same while the item's registration is being answered: the icon was
  // hidden before the watcher accepted it.
  areas.host = true;
  choice.Reconsider();
  ASSERT_TRUE(areas.Waiting());
  areas.AnswerOne();  // a host is registered; the registration's answer is due
  ASSERT_EQ(areas.registrations, 1);
  ASSERT_TRUE(areas.Waiting());
  choice.Hide();
  areas.Answer();
  ExpectOn(Kind::None);
  EXPECT_FALSE(choice.EverShown());
}

TEST_F(TrayChoiceTest, AnAnswerThatComesAfterALaterOneIsDropped) {
  areas.xembed = true;
  choice.Show();  // no host yet, says the first answer, which takes its time
  areas.host = true;
  choice.Reconsider();  // a watcher came with its host
  areas.AnswerLatestFirst();
  ExpectOn(Kind::StatusNotifier);
  EXPECT_EQ(areas.registrations, 1);
}

// A watcher at fault (it drops the item each time it lists it, answers
// late, or never answers): the icon goes to an XEmbed tray when one runs
// and the watcher is asked again after a pause that grows, until its host
// takes the item. The same with no XEmbed tray, where the icon is nowhere
// meanwhile.
TEST(TrayChoice, AWatcherAtFaultIsAskedAgainAfterAGrowingPause) {
  using std::chrono::seconds;
  using Act = std::function<void(TrayChoice&, FakeAreas&)>;
  struct Step {
    const char* what;
    Act act;
    bool onHost;                     // or else on the XEmbed tray if one runs
    std::optional<seconds> pause;    // until the watcher is asked again
    bool answering;                  // the watcher says a host is registered
  };
  struct Case {
    const char* what;
    std::function<void(FakeAreas&)> watcher;
    std::vector<Step> steps;
  };
  const Act shown = [](TrayChoice& choice, FakeAreas& areas) {
    choice.Show();
    areas.Answer();
  };
  const Act dropped = [](TrayChoice& choice, FakeAreas& areas) {
    choice.Dropped();
    areas.Answer();
  };
  const Act pauseOver = [](TrayChoice& choice, FakeAreas& areas) {
    ASSERT_TRUE(areas.askAgainIn) << "nothing asked again";
    areas.askAgainIn.reset();
    choice.AskAgain();
    areas.Answer();
  };
  const Act listedAndDroppedOften = [pauseOver, dropped](TrayChoice& choice, FakeAreas& areas) {
    for (int i = 0; i < 8; ++i) {
      pauseOver(choice, areas);
      dropped(choice, areas);
    }
  };
  const Case cases[] = {
      {"a watcher that drops the item each time it lists it",
       [](FakeAreas& a) { a.host = true; },
       {
           {"shown", shown, true, {}, true},
           {"dropped: listed again", dropped, true, {}, true},
           {"dropped again: listed again", dropped, true, {}, true},
           {"and again", dropped, true, {}, true},
           {"dropped once more than it is listed again", dropped, false, seconds(5), true},
           {"the pause is over: listed", pauseOver, true, {}, true},
           {"dropped", dropped, false, seconds(10), true},
           {"listed, dropped", [pauseOver, dropped](TrayChoice& c, FakeAreas& a) { pauseOver(c, a), dropped(c, a); }, false, seconds(20), true},
           {"the pause grows to 5 minutes at most", listedAndDroppedOften, false, seconds(300), true},
       }},
      {"a watcher that answers late while its host is registered",
       [](FakeAreas& a) {
         a.host = true;
         a.watcherLate = true;
       },
       {
           {"shown: the watcher is silent", shown, false, seconds(5), false},
           {"its late answer is taken, the registration's time runs out", [](TrayChoice&, FakeAreas& a) { a.AnswerLate(); }, false, seconds(5), true},
           {"the pause is over and it answers in time", [pauseOver](TrayChoice& c, FakeAreas& a) { a.watcherLate = false, pauseOver(c, a); }, true, {}, true},
       }},
      {"a watcher that never answers",
       [](FakeAreas& a) {
         a.host = true;
         a.watcherAnswers = false;
       },
       {
           {"shown: the watcher is silent", shown, false, seconds(5), false},
           {"asked again: silent", pauseOver, false, seconds(10), false},
           {"and again", pauseOver, false, seconds(20), false},
           {"it answers at last: no host, nothing more to ask", [pauseOver](TrayChoice& c, FakeAreas& a) { a.watcherAnswers = true, a.host = false, pauseOver(c, a); }, false, {}, false},
       }},
  };
  for (const Case& test : cases) {
    for (const bool xembed : {true, false}) {
      SCOPED_TRACE(std::string(test.what) + (xembed ? ", an XEmbed tray runs" : ", no XEmbed tray"));
      FakeAreas areas;
      areas.xembed = xembed;
      test.watcher(areas);
      TrayChoice choice(areas);
      for (const Step& step : test.steps) {
        SCOPED_TRACE(step.what);
        step.act(choice, areas);
        const Kind expected = step.onHost ? Kind::StatusNotifier : xembed ? Kind::XEmbed : Kind::None;
        EXPECT_EQ(choice.Current(), expected);
        EXPECT_EQ(areas.itemOnBus, expected == Kind::StatusNotifier);
        EXPECT_EQ(areas.iconShown, expected == Kind::XEmbed);
        EXPECT_EQ(areas.askAgainIn, step.pause);
        EXPECT_EQ(choice.HostAnswering(), step.answering);
      }
    }
  }
}

// What the choice did is logged to kelvorane.tray, and only when that is
// switched on.
QStringList logged;
void Keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
  logged << QString::fromLatin1(context.category) + ": " + message;
}

TEST_F(TrayChoiceTest, ARefusedRegistrationIsLoggedWhenTheTrayCategoryIsOn) {
  areas.host = true;
  areas.registration = Registration::Refused;
  const QtMessageHandler before = qInstallMessageHandler(Keep);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off by default");
    logged.clear();
    QLoggingCategory::setFilterRules(on ? "kelvorane.tray.debug=true" : "");
    choice.Show();
    areas.Answer();
    ExpectOn(Kind::None);
    EXPECT_EQ(logged.filter("kelvorane.tray: the StatusNotifier watcher refused the item").size(), on ? 1 : 0) << logged.join('\n').toStdString();
  }
  QLoggingCategory::setFilterRules("");
  qInstallMessageHandler(before);
}

}  // namespace
}  // namespace kel
