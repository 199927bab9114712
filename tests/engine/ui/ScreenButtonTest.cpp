// Button click handlers: order, removal by id and all at once, and handlers that change the
// list while a click runs them.
#include "engine/ui/ScreenButton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Drives one ScreenButton through click() and reads back which handlers ran, and in what order,
// from a string that the handlers append marks to. GoogleTest builds a new fixture for every test,
// so the string and the handler list start empty. Several tests let a handler change the list in
// the middle of a click, and together they fix the rule that removals count at once while
// additions wait for the next click.
class ScreenButtonTest : public ::testing::Test {
 protected:
  ScreenButton& button() { return *button_; }
  // The closure stores the pointer and not the characters, so the text behind mark has to outlive
  // the handler. The string literals passed in these tests do.
  std::function<void()> record(const char* mark) {
    return [this, mark] { log_ += mark; };
  }

  Engine engine_;
  // Members are initialised in the order they are declared, so this has to stay below engine_,
  // whose scene it uses.
  ScreenButton* button_ = &engine_.scene().createNode("btn_OK").addComponent<ScreenButton>();
  std::string log_;
};

TEST_F(ScreenButtonTest, ClickCallsHandlersInTheOrderAdded) {
  button().addClickHandler(record("a"));
  button().addClickHandler(record("b"));
  button().addClickHandler(record("c"));
  button().click();
  button().click();
  EXPECT_EQ(log_, "abcabc");
}

TEST_F(ScreenButtonTest, RemoveByIdTakesOnlyThatHandler) {
  button().addClickHandler(record("a"));
  int b = button().addClickHandler(record("b"));
  button().addClickHandler(record("c"));
  EXPECT_TRUE(button().removeClickHandler(b));
  EXPECT_FALSE(button().removeClickHandler(b));
  EXPECT_FALSE(button().removeClickHandler(12345));
  button().click();
  EXPECT_EQ(log_, "ac");
  EXPECT_EQ(button().clickHandlerCount(), 2u);
}

TEST_F(ScreenButtonTest, IdsAreNotReusedAfterRemoval) {
  int a = button().addClickHandler(record("a"));
  button().removeClickHandler(a);
  int b = button().addClickHandler(record("b"));
  // The list is empty again when b is added, so ids taken from list positions or from the list's
  // size would make the two equal.
  EXPECT_NE(a, b);
  // The stale id must not take the new handler away.
  EXPECT_FALSE(button().removeClickHandler(a));
  button().click();
  EXPECT_EQ(log_, "b");
}

TEST_F(ScreenButtonTest, RemoveAllThenAddStartsAfresh) {
  button().addClickHandler(record("a"));
  button().addClickHandler(record("b"));
  button().removeAllClickHandlers();
  button().click();
  EXPECT_EQ(log_, "");
  button().addClickHandler(record("c"));
  button().click();
  EXPECT_EQ(log_, "c");
  EXPECT_EQ(button().clickHandlerCount(), 1u);
}

TEST_F(ScreenButtonTest, HandlerThatRemovesItselfRunsOnce) {
  button().addClickHandler(record("a"));
  int self = 0;
  // The id is known only once addClickHandler returns, so the lambda takes self by reference and
  // reads it when the click comes. Captured by value it would still be 0.
  self = button().addClickHandler([this, &self] {
    log_ += "s";
    button().removeClickHandler(self);
  });
  button().addClickHandler(record("c"));
  button().click();
  button().click();
  // On the first click c runs although the entry before it has just gone, so the removal must not
  // make the loop skip a handler.
  EXPECT_EQ(log_,
            "asc"
            "ac");
}

TEST_F(ScreenButtonTest, HandlerRemovedByAnEarlierOneDoesNotRun) {
  int later = 0;
  button().addClickHandler([this, &later] {
    log_ += "a";
    button().removeClickHandler(later);
  });
  // This must be set before the click, as the first handler reads it through its reference.
  later = button().addClickHandler(record("b"));
  button().addClickHandler(record("c"));
  button().click();
  EXPECT_EQ(log_, "ac");
}

TEST_F(ScreenButtonTest, HandlerAddedDuringAClickRunsFromTheNextClick) {
  bool added = false;
  button().addClickHandler([this, &added] {
    log_ += "a";
    // Without the flag the second click would add one more handler.
    if (!added) {
      added = true;
      button().addClickHandler(record("n"));
    }
  });
  button().addClickHandler(record("b"));
  button().click();
  EXPECT_EQ(log_, "ab");
  button().click();
  EXPECT_EQ(log_,
            "ab"
            "abn");
}

// The popup pattern: a handler clears the button and installs new handlers for the next showing.
TEST_F(ScreenButtonTest, HandlerThatReplacesAllHandlers) {
  button().addClickHandler([this] {
    // The handler goes on using its captured this after it has cleared the list it was in, so
    // click() has to keep the running callable alive until it returns.
    log_ += "a";
    button().removeAllClickHandlers();
    button().addClickHandler(record("x"));
  });
  button().addClickHandler(record("b"));
  button().click();
  // b was removed before its turn, and x was added during this click, so neither of them runs yet.
  EXPECT_EQ(log_, "a");
  button().click();
  EXPECT_EQ(log_,
            "a"
            "x");
  EXPECT_EQ(button().clickHandlerCount(), 1u);
}

TEST_F(ScreenButtonTest, NotInteractableIgnoresClicks) {
  button().addClickHandler(record("a"));
  button().setInteractable(false);
  button().click();
  EXPECT_EQ(log_, "");
  button().setInteractable(true);
  button().click();
  // A click on a disabled button is dropped and not kept for later, otherwise the log would read
  // "aa".
  EXPECT_EQ(log_, "a");
}

TEST_F(ScreenButtonTest, ClickFromInsideAHandlerRunsTheListAgain) {
  bool nested = false;
  button().addClickHandler([this, &nested] {
    log_ += "a";
    if (!nested) {
      // Set before the inner click, or the handler would call itself without end.
      nested = true;
      button().click();
    }
  });
  int b = 0;
  b = button().addClickHandler([this, &b] {
    log_ += "b";
    button().removeClickHandler(b);
  });
  button().click();
  // The inner click runs a then b (which removes itself); the outer click then skips b.
  EXPECT_EQ(log_, "aab");
  EXPECT_EQ(button().clickHandlerCount(), 1u);
}

}  // namespace
}  // namespace engine
