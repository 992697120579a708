// The interpreter's message commands driving the real message window, one
// map frame at a time in the map scene's order (window, then interpreter).
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

class MessageCommands : public WindowTest {
protected:
    void Run(const W& lines) {
        lines.WriteTo(list);
        VyrgScripter->StartScript(0, list);
    }
    // Frame clears StaysOpen only for a close that was already under way when the frame began. A
    // close that starts in this frame's Update leaves the flag alone until the next frame, so the
    // interpreter, which runs after the window, can still put its next message into the same
    // window.
    void Frame(uint32_t repeated = 0, uint32_t triggered = 0) {
        Keys(repeated, triggered);
        if (message->CloseStep > 0) message->StaysOpen = false;
        message->Update();
        VyrgScripter->UpdateMap();
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // A message of Lines text lines followed by Choices choices (and a
    // cancel case with setting 5); every case sets variable 1 to 10 + case.
    static W Question(int32_t textLines, int32_t choices, int32_t cancel) {
        W w;
        for (int32_t i = 0; i < textLines; ++i) w.Line(i == 0 ? W::kMessage : W::kMessageMore, {}, "Line");
        w.Choices(cancel);
        // Cancel setting 5 adds one more pass, and that pass gets index 4 whatever the number of
        // choices. With three choices the cases are 0, 1, 2 and 4, so variable 1 becomes 10, 11,
        // 12 or 14.
        for (int32_t c = 0; c < choices + (cancel == 5 ? 1 : 0); ++c) {
            const int32_t index = c < choices ? c : 4;
            w.Case(index, "Choice" + std::to_string(c)).Var(1, W::opSet, 10 + index);
        }
        // Variable 2 is set after the choices end, so 99 there tells that the list went on past
        // its cases.
        return w.EndChoices().Var(2, W::opSet, 99);
    }
    TVyrEventScriptList list;
};

// Text lines and choices share the window up to four together; the cancel case takes no line.
// Choices that do not fit leave ItemCount and CancelResult at 0 for now, but the interpreter waits
// for the message either way.
TEST_F(MessageCommands, ChoicesShareTheWindowWhenTheLinesFit) {
    struct TCase {
        int32_t TextLines, Choices, Cancel;
        bool Shared;
    } const cases[] = {
        {1, 3, 5, true},   // 4 - 1 cancel case = 3, 1 + 3 = 4
        {2, 4, 0, false},  // 2 + 4 > 4
        {1, 4, 5, false},
        {2, 2, 1, true},
    };
    Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.TextLines << " lines, " << c.Choices << " choices");
        message->Hide();
        Run(Question(c.TextLines, c.Choices, c.Cancel));
        Frame();
        EXPECT_EQ(message->LineCount(), c.TextLines + (c.Shared ? c.Choices : 0));
        EXPECT_EQ(message->ItemCount, c.Shared ? c.Choices : 0);
        EXPECT_EQ(message->CancelResult, c.Shared ? c.Cancel : 0);
        EXPECT_EQ(VyrgScripter->WaitingForMessage, 1);
    }
}

// The input takes one line: 3 + 1 fills the window, while 4 + 1 does not fit and leaves digits and
// variable at 0 in this first frame.
TEST_F(MessageCommands, NumberInputSharesAWindowOfFewerThanFourLines) {
    Start();
    for (int32_t lines : {3, 4}) {
        message->Hide();
        W w;
        for (int32_t i = 0; i < lines; ++i) w.Line(i == 0 ? W::kMessage : W::kMessageMore, {}, "Line");
        Run(w.NumberInput(2, 7));
        Frame();
        EXPECT_EQ(message->NumberDigits, lines < 4 ? 2 : 0) << lines;
        EXPECT_EQ(message->NumberVariable, lines < 4 ? 7 : 0) << lines;
    }
}

// All cases write the same variable, so a second case running after the chosen one would overwrite
// it: 11 instead of 10 after the first answer.
TEST_F(MessageCommands, TheAnswerRunsItsCaseAndPassesOverTheOthers) {
    struct TCase {
        int32_t Cancel;
        uint32_t Repeated, Triggered;
        int32_t Variable1;
    } const cases[] = {
        {5, 0, kDecisionKey, 10},       {5, kDownKey, 0, 11}, {5, kUpKey, 0, 12},
        {5, 0, kCancelKey, 14},         // the cancel case
        {2, 0, kCancelKey, 11},         // cancel answers like the second choice
    };
    Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cancel " << c.Cancel << " keys " << c.Repeated << "/" << c.Triggered);
        message->Hide();
        VyrgSystem->SetVariable(1, 0);
        VyrgSystem->SetVariable(2, 0);
        Run(Question(1, 3, c.Cancel));
        Frames(30);
        ASSERT_TRUE(message->InputEnabled);
        Frame(c.Repeated, c.Triggered);
        // A direction key only moves the cursor, so it needs a decision in a frame of its own.
        // Decision and cancel have already answered in the frame above.
        if (c.Repeated) Frame(0, kDecisionKey);
        Frames(10);
        EXPECT_EQ(VyrgSystem->GetVariable(1), c.Variable1);
        EXPECT_EQ(VyrgSystem->GetVariable(2), 99);
        EXPECT_FALSE(VyrgScripter->IsRunning());
    }
}

TEST_F(MessageCommands, ChoicesAfterAFullMessageOpenTheirOwnWindow) {
    Start();
    Run(Question(2, 4, 0));
    Frames(30);
    EXPECT_EQ(message->ItemCount, 0);
    // The text closes, and the choices set the window up afresh in that frame.
    Frame(0, kDecisionKey);
    ASSERT_TRUE(message->IsCreated());
    EXPECT_EQ(message->CloseStep, 0);
    EXPECT_EQ(message->ItemCount, 4);
    EXPECT_EQ(message->LineCount(), 4);
    EXPECT_EQ(message->ItemTop, 8);
}

TEST_F(MessageCommands, AMessageAfterAMessageTakesTheClosingWindowOver) {
    Start();
    Run(W().Message({"First"}).Message({"Second"}));
    Frames(20);
    Frame(0, kDecisionKey);
    EXPECT_EQ(message->CloseStep, 0);  // set up again in the frame of the close
    EXPECT_EQ(message->OpenStep, 8);
    ASSERT_EQ(message->LineCount(), 1);
    EXPECT_EQ(message->Lines[0], "Second");
}

// Clear stops the list but leaves the window open. The next decision still closes it, yet no case
// runs, so variable 1 keeps its 0.
TEST_F(MessageCommands, AResetWhileChoicesAreOpenDropsTheAnswer) {
    Start();
    Run(Question(1, 2, 0));
    Frames(30);
    ASSERT_TRUE(message->InputEnabled);
    VyrgScripter->Clear();  // the page changed under the running list
    Frame(0, kDecisionKey);
    EXPECT_EQ(message->CloseStep, 1);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 0);
    EXPECT_FALSE(VyrgScripter->IsRunning());
}

TEST_F(MessageCommands, OptionsAndFaceGoToTheSystemRecord) {
    Start();
    Run(W().MessageOptions(1, 0, false, true).Face("", 3, true, true));
    // One frame runs both commands, as neither waits for the window.
    Frame();
    EXPECT_EQ(VyrgSystem->MessageTransparent, 1);
    EXPECT_EQ(VyrgSystem->MessagePosition, 0);
    EXPECT_EQ(VyrgSystem->MessageAvoidsParty, 0);
    EXPECT_EQ(VyrgSystem->EventsMoveDuringMessage, 1);
    EXPECT_EQ(VyrgSystem->FaceName, "");
    EXPECT_EQ(VyrgSystem->FaceIndex, 3);
    EXPECT_EQ(VyrgSystem->FaceRight, 1);
    EXPECT_EQ(VyrgSystem->FaceMirrored, 1);
}

TEST_F(MessageCommands, AMissingFaceFileNamesIt) {
    Start();
    Run(W().Face("Nobody", 0, false, false));
    // The face is looked for when the command runs, so the error leaves Frame itself.
    try {
        Frame();
        FAIL() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nobody"), std::string::npos) << e.what();
    }
}

}  // namespace
