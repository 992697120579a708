/*
 * Drives the message window without an interpreter and checks what it types, where it stands and
 * how it answers. Text passes two stages: AddLine expands variables and names at once, while
 * Update handles speed, colour and waits as it types. Once the text is out, input is enabled and a
 * key either closes the window or gives an answer, which goes to a branch byte through a result
 * handle or, for numbers, to a game variable. Setup starts a message afresh and forgets the
 * handle, so a handle has to be set after it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/game/VGD_Common.h"
#include "WindowFixture.h"

namespace {

class MessageWindow : public WindowTest {
protected:
    // A map message that opens at once, holding Lines.
    void Show(std::initializer_list<std::string> lines) {
        // StaysOpen has to be set ahead of Setup for the window to open at once. Setup also drops
        // the lines, choices and handle of the message before, so a test can call Show again while
        // the old window is still closing.
        message->StaysOpen = true;
        message->Setup();
        for (const std::string& line : lines) message->AddLine(line);
    }
    // The same triggered keys are given to each of the n updates, so a single key press needs n =
    // 1.
    void Frames(int32_t n, uint32_t triggered = 0) {
        for (int32_t i = 0; i < n; ++i) {
            Keys(0, triggered);
            message->Update();
        }
    }
    // A frame of the call stack that receives the answer.
    TVyrgResultHandle Target() {
        // The handle points at byte 0 of the new frame, which starts as 0. The frame member
        // follows the last push, so a test reads its byte before popping it.
        frame = &frames.Push();
        GrowBranchBytes(*frame, 1);
        return TVyrgResultHandle::Of(*frame, 0);
    }
    // cancel is 0 for no cancelling, 1 to 4 for the choice it answers like, and 5 for the cancel
    // case. The byte written is cancel - 1, so 2 gives 1 and 5 gives 4.
    void Choices(std::initializer_list<std::string> choices, int32_t cancel) {
        for (const std::string& c : choices) message->AddChoice(c);
        message->CancelResult = cancel;
        message->ResultRef = Target();
        Frames(20);  // typed, then the cursor is enabled
    }
    TVyrgScriptDataList frames;
    TVyrgScriptData* frame = nullptr;
};

struct TTypingCase {
    const char* Line;
    // After that many updates, the line's text shown so far.
    std::vector<std::pair<int32_t, std::string>> Timeline;
    int32_t Colour = 0;
};

TEST_F(MessageWindow, TypingTimeline) {
    // At the starting speed of 1 plain letters come two per update, hence "He", "Hell", "Hello".
    // The literals with \x01 are split before the b because a hex escape takes in all hex digits
    // that follow, and \x01b would be one character.
    const TTypingCase cases[] = {
        {"\\C[3]Hello", {{1, "He"}, {2, "Hell"}, {3, "Hello"}}, 3},
        // The wait code costs its own frame, then 15.
        {"a\\.b", {{1, "a"}, {17, "a"}, {18, "ab"}}},
        // Instant from \> to \<; then one character per 4 div 2 + 1 frames.
        {"\\S[4]\\>abc\\<def", {{1, "abc"}, {4, "abc"}, {5, "abcd"}, {7, "abcd"}, {8, "abcde"}, {11, "abcdef"}}},
        {"a\\\\b", {{1, "a"}, {2, "a\\b"}}},
        {"a\\_b", {{1, "a\x01"}, {2, "a\x01" "b"}}},
        {"$Ab", {{1, "$A"}, {2, "$Ab"}}},
        {"$$c", {{1, "$$"}, {2, "$$c"}}},
        {"\\S[2]ab", {{1, "a"}, {2, "a"}, {3, "ab"}}},
        // A lead byte that ends the line: one blank cell, nothing read past it.
        {"ab\x82", {{1, "ab"}, {2, "ab\x82"}}},
    };
    Start();
    for (const TTypingCase& c : cases) {
        SCOPED_TRACE(c.Line);
        Show({c.Line});
        int32_t frame = 0;
        for (const auto& [at, shown] : c.Timeline) {
            // Times count from the start of the message, so only the difference is run: from 17 to
            // 18 is one update. A timeline therefore has to ascend.
            Frames(at - frame);
            frame = at;
            SCOPED_TRACE(testing::Message() << "after " << at << " frames");
            ExpectContents(*message, {{8, 8, shown, c.Colour}});
        }
        Frames(30);
        EXPECT_EQ(message->CurrentLine, 1);
    }
}

// Speed is held between 1 and 20, and a code without a number gives 1. Colours outside 0 to 19 are
// ignored, as is an unknown code. The 1 after the speed 7 case and the 0 after colour 19 also show
// that a new message starts from the defaults.
TEST_F(MessageWindow, SpeedAndColourCodes) {
    struct TCase {
        const char* Line;
        int32_t Speed;
        int32_t Colour;
    } const cases[] = {
        {"\\S[25]x", 20, 0}, {"\\s[0]x", 1, 0}, {"\\S x", 1, 0}, {"\\S[7]x", 7, 0},
        {"\\C[20]x", 1, 0},  {"\\c[19]x", 1, 19}, {"\\C[-1]x", 1, 0}, {"\\Qx", 1, 0},
    };
    Start();
    for (const TCase& c : cases) {
        Show({c.Line});
        // Enough even for speed 20, where a character takes 20 div 2 + 1 = 11 frames.
        Frames(80);
        EXPECT_EQ(message->Speed, c.Speed) << c.Line;
        EXPECT_EQ(message->TextColour, c.Colour) << c.Line;
    }
}

TEST_F(MessageWindow, ShiftInTestPlayTypesAtOnceAndSkipsWaits) {
    Start();
    TestPlayMode = true;
    Show({"a\\.bcdef", "second"});
    Keys(0, 0, kShiftKey);
    message->Update();
    TestPlayMode = false;
    EXPECT_EQ(message->CurrentLine, 2);
    ExpectContents(*message, {{8, 8, "abcdef"}, {8, 24, "second"}});
}

// The decision is used up by the wait: it lets typing go on and does not close the message, so "b"
// can still appear in the next update.
TEST_F(MessageWindow, KeyWaitHoldsTypingUntilDecision) {
    Start();
    Show({"a\\!b"});
    Frames(10);
    ExpectContents(*message, {{8, 8, "a"}});
    EXPECT_TRUE(message->WaitForKey);
    Frames(1, kDecisionKey);
    Frames(1);
    ExpectContents(*message, {{8, 8, "ab"}});
}

// The face pushes the text 72 pixels right, from 8 to 80, and the cursor goes with it, starting at
// 80 + 6 = 86.
TEST_F(MessageWindow, FaceMovesTheTextAndTheChoiceCursor) {
    Start();
    VyrgSystem->FaceName = "Any";
    VyrgSystem->FaceEnabled = 1;
    Show({"Hi"});
    message->AddChoice("Yes");
    message->ResultRef = Target();
    Frames(5);
    ExpectContents(*message, {{80, 8, "Hi"}, {80, 24, "  Yes"}});
    EXPECT_EQ(message->ItemLeft, 86);
    EXPECT_EQ(message->CursorWidth, 220);
    EXPECT_TRUE(message->InputEnabled);
}

// A text without an opening bracket gives -1 and leaves pos alone, which tells it apart from a
// real [-1]. Otherwise pos ends after the closing bracket or at the end of the text, even when a
// letter has cut the number short. Digits that would overflow are dropped: of eleven nines, nine
// are kept.
TEST(ReadCodeNumberTest, DigitsUpToTheBracketWithin32Bits) {
    struct TCase {
        const char* Text;
        int32_t Value;
        size_t End;
    } const cases[] = {
        {"[12]x", 12, 4}, {"[12a]", 12, 5}, {"[-5]", -5, 4},     {"[]", 0, 2},
        {"[a1]", 0, 4},   {"x", -1, 0},     {"[12", 12, 3},      {"[2147483647]", INT32_MAX, 12},
        {"[-2147483648]", INT32_MIN, 13},   {"[99999999999]", 999999999, 13},
    };
    for (const TCase& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(ReadCodeNumber(c.Text, pos), c.Value) << c.Text;
        EXPECT_EQ(pos, c.End) << c.Text;
    }
}

// Codes that act during typing, such as \C and \!, stay in the line for Update. A doubled
// backslash protects \V but not \N: there the second backslash still starts the name code, and the
// first one remains.
TEST_F(MessageWindow, AddLineExpandsVariablesHalfSpacesAndNames) {
    Start();
    VyrgSystem->SetVariable(3, 42);
    VyrgPlayer->ItemById(1).SetName("Ana");
    const std::pair<const char*, const char*> cases[] = {
        {"\\V[3] gold", "42 gold"},   {"\\v[99]", "0"},          {"\\V", "0"},
        {"a\\_b", "a\x01" "b"},       {"\\N[1]!", "Ana!"},       {"\\n[0]", "Ana"},
        {"\\\\N[1]", "\\Ana"},      {"\\C[2]x\\!", "\\C[2]x\\!"}, {"\\\\V[3]", "\\\\V[3]"},
        {"\x82\\V[3]", "\x82\\V[3]"},  // a trail byte is no backslash
    };
    for (const auto& [text, line] : cases) {
        message->Setup();
        message->AddLine(text);
        ASSERT_EQ(message->LineCount(), 1);
        EXPECT_EQ(message->Lines[0], line) << text;
    }
    message->Setup();
    EXPECT_THROW(message->AddLine("\\N[7]"), EVornError);
    VyrgPartyInfo->RemoveMember(1);
    // The line that threw was never added, so this one becomes Lines[0]. With member 1 gone, index
    // 0 gives an empty name, while the unknown id 7 was an error.
    message->AddLine("[\\N[0]]");
    EXPECT_EQ(message->Lines[0], "[]");
}

// Three lines and choice "a" fill all four places, so "b" and "c" are dropped without an error.
TEST_F(MessageWindow, AFifthLineOrChoiceIsIgnored) {
    Start();
    Show({"1", "2", "3"});
    message->AddChoice("a");
    message->AddChoice("b");
    message->AddLine("c");
    EXPECT_EQ(message->LineCount(), 4);
    EXPECT_EQ(message->ItemCount, 1);
    EXPECT_EQ(message->ItemTop, 3 * 16 + 8);
}

struct TAnswerCase {
    int32_t Cancel;
    // One entry per update; entries left out are 0, and the first 0 ends the sequence.
    uint32_t Keys[3];
    int32_t Answer;  // -1: still open, no answer
};

TEST_F(MessageWindow, ChoicesAnswerThroughTheResultHandle) {
    const TAnswerCase cases[] = {
        {0, {kDecisionKey}, 0},
        {0, {kCancelKey}, -1},         // cancel disabled
        {2, {kCancelKey}, 1},          // like the second choice
        {5, {kCancelKey}, 4},          // the cancel case
        {0, {kDownKey, kDecisionKey}, 1},
        {0, {kUpKey, kDecisionKey}, 2},  // wraps to the last
        {5, {kDecisionKey | kCancelKey}, 4},  // cancel in the same frame wins
    };
    Start();
    for (const TAnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cancel " << c.Cancel);
        Show({"Which?"});
        Choices({"One", "Two", "Three"}, c.Cancel);
        ASSERT_TRUE(message->InputEnabled);
        for (uint32_t k : c.Keys) {
            if (!k) break;
            // The cursor moves on repeated keys and answers come from triggered ones, so the mask
            // is split between the two arguments.
            const uint32_t dirs = k & (kDownKey | kUpKey);
            Keys(dirs, k & ~dirs);
            message->Update();
        }
        if (c.Answer < 0) {
            EXPECT_EQ(message->CloseStep, 0);
            EXPECT_EQ(frame->BranchByte(0), 0);
        } else {
            // Answer 0 equals the byte's starting value, so in that case only CloseStep shows that
            // the window has answered.
            EXPECT_EQ(message->CloseStep, 1);
            EXPECT_EQ(frame->BranchByte(0), c.Answer);
        }
        frames.Pop();
        message->Hide();
    }
}

TEST_F(MessageWindow, AnAnswerForAFrameThatIsGoneGoesNowhere) {
    Start();
    Show({"Which?"});
    Choices({"One", "Two"}, 0);
    frames.Pop();  // a page change reset the process
    Frames(1, kDecisionKey);
    EXPECT_EQ(message->CloseStep, 1);
}

// A handle that was never set is a programming error and asserts, unlike one whose frame has gone,
// which is passed over quietly.
TEST_F(MessageWindow, ADecisionWithoutResultHandleIsAnAssertion) {
    Start();
    Show({"Which?"});
    message->AddChoice("One");
    Frames(8);
    Keys(0, kDecisionKey);
    EXPECT_THROW(message->Update(), EVyrAssertion);
}

TEST_F(MessageWindow, SetupAndHideForgetTheResultHandle) {
    Start();
    Show({"x"});
    message->ResultRef = Target();
    message->Setup();
    EXPECT_EQ(message->ResultRef.Serial, 0u);
    // Set again because Setup has just cleared it, and Hide would otherwise have nothing to
    // forget.
    message->ResultRef = Target();
    message->Hide();
    EXPECT_EQ(message->ResultRef.Serial, 0u);
}

// With 10 gold against a price of 20, "Stay" is refused and the window remains open. Cancel
// normally wins over a decision in the same frame, but not over this refusal. "Leave" is the
// second choice and writes 1.
TEST_F(MessageWindow, TheInnRefusesToStayWithoutTheGold) {
    Start();
    VyrgPartyInfo->Gold = 10;
    Show({"Stay for 20?"});
    const TVyrgResultHandle answer = Target();
    message->AddChoice("Stay");
    message->AddChoice("Leave");
    message->AskInn(20, answer);
    Frames(20);
    Frames(1, kDecisionKey | kCancelKey);
    EXPECT_EQ(message->CloseStep, 0);  // buzzer, and the cancel of that frame ignored
    Keys(kDownKey);
    message->Update();
    Frames(1, kDecisionKey);
    EXPECT_EQ(message->CloseStep, 1);
    EXPECT_EQ(frame->BranchByte(0), 1);
    // The inn's own record outlives the window's next message.
    message->Setup();
    EXPECT_TRUE(message->InnPending());
    EXPECT_EQ(message->InnPrice(), 20);
    // 9 is no possible answer here, so a 1 has to come from the frame's byte.
    EXPECT_EQ(message->InnAnswer().Read(9), 1);
    message->ClearInnPending();
    EXPECT_FALSE(message->InnPending());
}

TEST_F(MessageWindow, NumberInputDigitsRollOver) {
    Start();
    Show({"How many?"});
    message->SetMessageNumberInput(3, 5);
    Frames(12);
    ASSERT_TRUE(message->InputEnabled);
    EXPECT_EQ(message->Columns, 3);
    EXPECT_EQ(message->ItemLeft, 20);
    EXPECT_EQ(message->ItemTop, 24);
    // The cursor starts on the hundreds, and each digit turns on its own: down from 000 gives 900,
    // with no borrowing from other digits. One step right reaches the tens, so up then makes 910.
    const std::pair<uint32_t, int32_t> steps[] = {{kUpKey, 100}, {kDownKey, 0}, {kDownKey, 900}};
    for (const auto& [key, value] : steps) {
        Keys(key);
        message->Update();
        EXPECT_EQ(message->NumberValue, value);
    }
    Keys(kRightKey);
    message->Update();
    Keys(kUpKey);
    message->Update();
    EXPECT_EQ(message->NumberValue, 910);
    message->Draw();
    EXPECT_EQ(message->ContentsSheet().Width(), 320);
    Frames(1, kDecisionKey);
    EXPECT_EQ(VyrgSystem->GetVariable(5), 910);
    EXPECT_EQ(message->CloseStep, 1);

    Show({"Many?"});
    message->SetMessageNumberInput(12, 5);
    EXPECT_EQ(message->NumberDigits, TVyrMessageWindow::kMaxDigits);
}

// The hero's screen y decides the place. A bottom window stays at 144 and goes to the top at 160;
// a top window stays at 144 and goes to the bottom at 112. A middle window gives way in both
// cases, to the top at 128 and to the bottom at 112.
TEST_F(MessageWindow, AvoidsTheHero) {
    struct TCase {
        int32_t Position;
        int32_t TileY;  // screen y = 16 * TileY + 16
        int32_t Placed;
    } const cases[] = {
        {2, 9, 0}, {2, 6, 2}, {2, 8, 2}, {0, 8, 0}, {0, 6, 2}, {1, 7, 0}, {1, 6, 2},
    };
    Start();
    for (const TCase& c : cases) {
        VyrgSystem->MessagePosition = c.Position;
        VyrgParty->Y = c.TileY;
        message->Hide();
        message->Setup();
        EXPECT_EQ(message->Position, c.Placed) << c.Position << " at " << VyrgParty->ScreenY();
        EXPECT_EQ(message->Y, c.Placed * 80);
    }
    VyrgSystem->MessageAvoidsParty = 0;
    VyrgSystem->MessagePosition = 2;
    message->Setup();
    EXPECT_EQ(message->Position, 2);
}

// AddLine itself opens the gold window, as no update has run yet. With the message at the top it
// stands at the bottom, and closing the message starts its close too.
TEST_F(MessageWindow, GoldCodeOpensTheGoldWindowOppositeTheMessage) {
    Start();
    VyrgSystem->MessagePosition = 0;
    VyrgSystem->MessageAvoidsParty = 0;
    Show({"\\$You have"});
    EXPECT_TRUE(message->GoldWindow->IsCreated());
    EXPECT_EQ(message->GoldWindow->Y, 208);
    message->Close();
    EXPECT_EQ(message->GoldWindow->CloseStep, 1);
    // A message in the same frame takes the gold window over without animation.
    message->Setup();
    message->ShowGold();
    EXPECT_TRUE(message->GoldWindow->IsReady());
}

// Without \^ a finished message waits for a key, and cancel confirms it as well as a decision.
// Seven more updates finish the close, which removes the window and clears StaysOpen.
TEST_F(MessageWindow, AutoCloseAndConfirmation) {
    Start();
    Show({"bye\\^"});
    Frames(6);
    EXPECT_EQ(message->CloseStep, 1);
    Show({"ok"});
    Frames(6);
    EXPECT_EQ(message->CloseStep, 0);
    Frames(1, kCancelKey);
    EXPECT_EQ(message->CloseStep, 1);
    Frames(7);
    EXPECT_FALSE(message->IsCreated());
    EXPECT_FALSE(message->StaysOpen);
}

// In battle Close removes the window within the call, where a map message needs further updates to
// count CloseStep up.
TEST_F(MessageWindow, InBattleTheWindowHidesAtOnce) {
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    message->SetupBattle();
    EXPECT_EQ(message->Height, 32);
    message->AddLine("Slime appears");
    message->Close();
    EXPECT_FALSE(message->IsCreated());
}

}  // namespace
