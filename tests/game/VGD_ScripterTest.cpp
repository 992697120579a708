#include "VORN_RT/game/VGD_Scripter.h"

#include <gtest/gtest.h>

#include "MapWorld.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Interpreter = MapWorldTest;

// A frame keeps its own copy of the list, its place, its event and its
// branch bytes through a save; the stack comes back numbered 1..n.
TEST_F(Interpreter, FramesRoundTripWithTheirOwnListCopy) {
    NewMap(5, 5);
    Enter(0, 0);
    TVyrgScripter& s = *VyrgScripter;
    TVyrgScriptData& bottom = s.Frames->Push();
    TVyrEventPageItem page;
    SetPageCommands(page, {10110, 12010, 10220});
    bottom.Commands.Assign(page.Commands);
    bottom.LineIndex = 2;
    bottom.EventId = 4;
    bottom.ActionKeyStart = 1;
    bottom.SetBranchByte(3, 1);
    TVyrgScriptData& top = s.Frames->Push();
    top.LineIndex = 7;
    s.KeyVariable = 300;
    s.WaitFrames = 12;
    const auto bytes = SaveBytes(s);
    page.Commands.Clear();  // the source changing does not reach the saved frame

    TVyrgScripter back;
    LoadBytes(back, bytes);
    ASSERT_EQ(back.Frames->Count(), 2);
    const TVyrgScriptData& b = *back.Frames->FrameAt(0);
    EXPECT_EQ(b.Id, 1);
    EXPECT_EQ(back.Frames->FrameAt(1)->Id, 2);
    EXPECT_NE(b.Serial, back.Frames->FrameAt(1)->Serial);
    EXPECT_EQ(b.Commands.Count(), 4);
    EXPECT_EQ(b.LineAt(1).Code, 12010);
    EXPECT_EQ(b.LineIndex, 2);
    EXPECT_EQ(b.EventId, 4);
    EXPECT_EQ(b.ActionKeyStart, 1);
    EXPECT_EQ(b.BranchByte(3), 1);
    EXPECT_EQ(b.BranchByte(2), 0);
    EXPECT_EQ(back.KeyVariable, 300);  // the whole id, not its low byte 44
    EXPECT_EQ(back.WaitFrames, 12);
    EXPECT_EQ(&back.TopFrame(), back.Frames->FrameAt(1));
}

// Older saves hold only the low byte of the key variable.
TEST_F(Interpreter, AKeyVariableFromTheLowByteChunkAlone) {
    NewMap(5, 5);
    Enter(0, 0);
    TVyrgScripter s;
    LoadBytes(s, ChunkBuilder().Chunk(22, {44}).End());
    EXPECT_EQ(s.KeyVariable, 44);
}

// Lines past the end, negative indexes and indents outside 0..1023 read as
// the end of the list or 0, and write nothing.
TEST_F(Interpreter, OutsideIndexesReadTheEndAndBranchBytesStayBounded) {
    TVyrgScriptData frame;
    EXPECT_EQ(frame.LineAt(0).Code, 0);
    EXPECT_EQ(frame.LineAt(-5).Indent, 0);
    frame.SetBranchByte(-1, 9);
    frame.SetBranchByte(1024, 9);
    frame.SetBranchByte(1 << 30, 9);
    EXPECT_EQ(frame.BranchCount, 0);
    frame.SetBranchByte(1023, 5);
    EXPECT_EQ(frame.BranchCount, 1024);
    EXPECT_EQ(frame.BranchByte(1023), 5);
    EXPECT_EQ(frame.BranchByte(1024), 0);
    // A count above its block uses the block.
    TVyrgScriptData loaded;
    LoadBytes(loaded, ChunkBuilder().IntChunk(21, 5000).Chunk(22, {1, 2}).End());
    EXPECT_EQ(loaded.BranchCount, 2);
    EXPECT_EQ(loaded.BranchByte(1), 2);
}

TEST_F(Interpreter, RestoredOnlyWhenTheMapSaveCountsMatch) {
    NewMap(5, 5);
    file->SaveCounter = 3;
    Enter(0, 0);
    TVyrgScripter& s = *VyrgScripter;
    s.Frames->Push().LineIndex = 1;
    VyrgParty->MapSaveCount = 3;
    const auto bytes = SaveBytes(s);
    LoadBytes(s, bytes);
    EXPECT_TRUE(s.IsRunning());
    VyrgParty->MapSaveCount = 2;
    LoadBytes(s, bytes);
    EXPECT_FALSE(s.IsRunning());
    ExpectLookupMessage([&] { s.TopFrame(); }, "Event script referenced an event that does not exist.");
}

// A parallel process never pops its bottom frame: it rewinds to line 0.
// Ending a map event's only frame clears the event's running flag.
TEST_F(Interpreter, EndingFrames) {
    NewMap(5, 5);
    AddMapEvent(*file, 1, 2, 2);
    Enter(0, 0);
    TVyrgRegularScripter process;
    process.Frames->Push().LineIndex = 5;
    process.EndFrame();
    ASSERT_EQ(process.Frames->Count(), 1);
    EXPECT_EQ(process.Frames->FrameAt(0)->LineIndex, 0);
    process.Frames->Push();
    process.EndFrame();
    EXPECT_EQ(process.Frames->Count(), 1);

    TVyrgScripter& s = *VyrgScripter;
    Event(1).EventRunning = 1;
    s.Frames->Push().EventId = 1;
    s.WaitFrames = 3;
    s.EndFrame();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_FALSE(Event(1).EventRunning);
    EXPECT_EQ(s.WaitFrames, 0);
}

}  // namespace
