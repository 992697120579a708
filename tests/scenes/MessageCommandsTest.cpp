// The interpreter's message commands driving the real message window, one
// map frame at a time in the map scene's order (window, then interpreter).
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "tools/lib/EventBuilder.h"

namespace {

constexpr int32_t kMessage = 10110, kMore = 20110, kOptions = 10120, kFace = 10130, kChoices = 10140,
                  kCase = 20140, kChoicesEnd = 20141, kNumber = 10150, kVariables = 10220,
                  kBlockEnd = 10;

class MessageCommands : public WindowTest {
protected:
    void Run(const TVyrEventScriptList& lines) {
        list.Assign(lines);
        list.Add(std::make_unique<TVyrEventScriptLine>());
        VyrgScripter->StartScript(0, list);
    }
    void Frame(uint32_t repeated = 0, uint32_t triggered = 0) {
        Keys(repeated, triggered);
        if (message->CloseStep > 0) message->StaysOpen = false;
        message->Update();
        VyrgScripter->UpdateMap();
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // Variable Id := Value.
    static void SetVariable(TVyrEventScriptList& l, int32_t indent, int32_t id, int32_t value) {
        AddCommandLine(l, kVariables, indent, "", {0, id, id, 0, 0, value});
    }
    // A message of Lines text lines followed by Choices choices (and a
    // cancel case with setting 5); every case sets variable 1 to 10 + case.
    static TVyrEventScriptList Question(int32_t textLines, int32_t choices, int32_t cancel) {
        TVyrEventScriptList l;
        for (int32_t i = 0; i < textLines; ++i) AddCommandLine(l, i == 0 ? kMessage : kMore, 0, "Line");
        AddCommandLine(l, kChoices, 0, "", {cancel});
        for (int32_t c = 0; c < choices + (cancel == 5 ? 1 : 0); ++c) {
            const int32_t index = c < choices ? c : 4;
            AddCommandLine(l, kCase, 0, "Choice" + std::to_string(c), {index});
            SetVariable(l, 1, 1, 10 + index);
            AddCommandLine(l, kBlockEnd, 1);
        }
        AddCommandLine(l, kChoicesEnd, 0);
        SetVariable(l, 0, 2, 99);
        return l;
    }
    TVyrEventScriptList list;
};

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

TEST_F(MessageCommands, NumberInputSharesAWindowOfFewerThanFourLines) {
    Start();
    for (int32_t lines : {3, 4}) {
        message->Hide();
        TVyrEventScriptList l;
        for (int32_t i = 0; i < lines; ++i) AddCommandLine(l, i == 0 ? kMessage : kMore, 0, "Line");
        AddCommandLine(l, kNumber, 0, "", {2, 7});
        Run(l);
        Frame();
        EXPECT_EQ(message->NumberDigits, lines < 4 ? 2 : 0) << lines;
        EXPECT_EQ(message->NumberVariable, lines < 4 ? 7 : 0) << lines;
    }
}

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
    TVyrEventScriptList l;
    AddCommandLine(l, kMessage, 0, "First");
    AddCommandLine(l, kMessage, 0, "Second");
    Run(l);
    Frames(20);
    Frame(0, kDecisionKey);
    EXPECT_EQ(message->CloseStep, 0);  // set up again in the frame of the close
    EXPECT_EQ(message->OpenStep, 8);
    ASSERT_EQ(message->LineCount(), 1);
    EXPECT_EQ(message->Lines[0], "Second");
}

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
    TVyrEventScriptList l;
    AddCommandLine(l, kOptions, 0, "", {1, 0, 0, 1});
    AddCommandLine(l, kFace, 0, "", {3, 1, 1});
    Run(l);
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
    TVyrEventScriptList l;
    AddCommandLine(l, kFace, 0, "Nobody", {0, 0, 0});
    Run(l);
    try {
        Frame();
        FAIL() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nobody"), std::string::npos) << e.what();
    }
}

}  // namespace
