/*
 * Exercises events from the inside out: script lines as bytes, lists of lines, pages with
 * condition, route and script, and events that hold pages. The numbers in a script line are
 * base-128 with the high bit set on all bytes but the last, and text is preceded by its length.
 * Loading a page or event resets it first, so absent chunks leave defaults, including a first page
 * and a one-line script. Bad line positions raise EListError, damaged scripts EReadError, and
 * missing events or pages EVyrLookupError.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Event.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a line whose ownership passes to the list it is added to. SetParamCount comes before the
// loop so that each index given to SetParam lies inside the count.
std::unique_ptr<TVyrEventScriptLine> Line(int32_t code, int32_t indent, std::string text, std::vector<int32_t> params) {
    auto line = std::make_unique<TVyrEventScriptLine>();
    line->Code = code;
    line->Indent = indent;
    line->Text = std::move(text);
    line->SetParamCount(static_cast<int32_t>(params.size()));
    for (size_t i = 0; i < params.size(); ++i) line->SetParam(static_cast<int32_t>(i), params[i]);
    return line;
}

TEST(EventScript, LineEncodesToItsGoldenBytesAndBack) {
    TVyrEventScriptList list;
    list.Add(Line(10110, 1, "Hi", {0, -1}));
    TMemoryStream s;
    list.SaveToStream(s);
    // Code 10110 is 78 x 128 + 126, which gives CE 7E. Then come indent 1, length 2 with "Hi", the
    // operand count 2, and the operands 0 and -1. The -1 is encoded as its 32-bit pattern, which
    // takes the five bytes 8F FF FF FF 7F.
    const Bytes golden = {0xCE, 0x7E, 0x01, 0x02, 0x48, 0x69, 0x02, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(s.Bytes(), golden);

    TVyrEventScriptList back;
    // Decoding reads the literal bytes and not the stream just written, so a mistake made alike by
    // writer and reader would still show.
    TMemoryStream in(golden);
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 1);
    const auto& line = back.GetLine(0);
    EXPECT_EQ(line.Code, 10110);
    EXPECT_EQ(line.Indent, 1);
    EXPECT_EQ(line.Text, "Hi");
    EXPECT_EQ(line.ParamCount, 2);
    EXPECT_EQ(line.GetParam(1), -1);
    // An operand past the count or below zero reads as 0; a line past the end of the list raises
    // instead.
    EXPECT_EQ(line.GetParam(5), 0);
    EXPECT_EQ(line.GetParam(-1), 0);
    EXPECT_THROW(back.GetLine(1), EListError);
}

TEST(EventScript, ZeroBlockIsOneEndLineAndAnEmptyBlockNone) {
    TVyrEventScriptList list;
    // Four zero bytes make one line: code 0, indent 0, text length 0 and operand count 0.
    TMemoryStream four(Bytes{0, 0, 0, 0});
    list.LoadFromStream(four);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetLine(0).Code, 0);
    EXPECT_EQ(list.GetLine(0).ParamCount, 0);
    TMemoryStream empty;
    // The list still holds the line from the first load, so a count of 0 shows that loading
    // replaces the contents and does not append.
    list.LoadFromStream(empty);
    EXPECT_EQ(list.Count(), 0);
}

TEST(EventScript, DamagedOperandCountsRaiseTheReadError) {
    // The first count decodes to 2147483647 and the second to -1. The third line announces two
    // operands and has one; the last announces five text bytes and has one.
    const Bytes cases[] = {
        {0x01, 0x00, 0x00, 0x87, 0xFF, 0xFF, 0xFF, 0x7F},  // count far beyond the bytes
        {0x01, 0x00, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F},  // negative count
        {0x01, 0x00, 0x00, 0x02, 0x05},                    // one operand short
        {0x01, 0x00, 0x05, 0x41},                          // text cut short
    };
    for (const auto& bytes : cases) {
        TVyrEventScriptList list;
        TMemoryStream s(bytes);
        EXPECT_THROW(list.LoadFromStream(s), EReadError);
    }
}

TEST(EventScript, AssignSharesNothing) {
    TVyrEventScriptList source;
    source.Add(Line(1, 0, "a", {1, 2, 3}));
    TVyrEventScriptList copy;
    copy.Assign(source);
    // The source is changed after Assign: if the two lists shared lines or operands, the 99 would
    // show up in the copy.
    source.GetLine(0).SetParam(0, 99);
    EXPECT_EQ(copy.GetLine(0).GetParam(0), 1);
    EXPECT_EQ(copy.GetLine(0).GetParam(2), 3);
}

TEST(EventPage, RecordWithoutChunksHasTheResetValues) {
    TVyrEventPageItem page;
    LoadBytes(page, {0x00});
    EXPECT_EQ(page.Condition.Flags, 0);
    EXPECT_EQ(page.Condition.Hero, 1);
    EXPECT_EQ(page.Direction, 2);
    EXPECT_EQ(page.Pattern, 1);
    EXPECT_EQ(page.Frequency, 3);
    EXPECT_EQ(page.Speed, 3);
    EXPECT_EQ(page.Trigger, 0);
    EXPECT_TRUE(page.GraphicName.empty());
    EXPECT_EQ(page.MoveRoute.Count(), 0);
    ASSERT_EQ(page.Commands.Count(), 1);
    EXPECT_EQ(page.Commands.GetLine(0).Code, 0);
}

TEST(EventPage, FreshPageWritesSizeFourAndAnEmptyListNoSize) {
    auto page = CatalogItemFactory<TVyrEventPageItem>(1);
    Bytes fresh = SaveBytes(*page);
    const Bytes tail = ChunkBuilder().IntChunk(51, 4).Chunk(52, {0, 0, 0, 0}).End();
    // Guards the iterator arithmetic below, since stepping back further than the vector is long
    // would be undefined.
    ASSERT_GE(fresh.size(), tail.size());
    EXPECT_EQ(Bytes(fresh.end() - static_cast<long>(tail.size()), fresh.end()), tail);

    auto& pageRef = static_cast<TVyrEventPageItem&>(*page);
    pageRef.Commands.Clear();
    Bytes emptied = SaveBytes(pageRef);
    // An emptied script is still written as a chunk 52 of length 0. If the chunk were left out,
    // the reset on loading would bring back the single closing line.
    const Bytes emptyTail = ChunkBuilder().Chunk(52, {}).End();
    EXPECT_EQ(Bytes(emptied.end() - static_cast<long>(emptyTail.size()), emptied.end()), emptyTail);
    TVyrEventPageItem back;
    LoadBytes(back, emptied);
    EXPECT_EQ(back.Commands.Count(), 0);
}

TEST(EventPage, ScriptSizeAndBlockDisagreeing) {
    const Bytes block = {0x0A, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00};  // two lines
    TVyrEventPageItem page;
    // Each line takes four bytes, so a size of 4 stops after code 10 and the second line is not
    // read. A size of 400 is limited to the eight bytes present.
    LoadBytes(page, ChunkBuilder().IntChunk(51, 4).Chunk(52, block).End());
    ASSERT_EQ(page.Commands.Count(), 1);  // only the size's bytes
    EXPECT_EQ(page.Commands.GetLine(0).Code, 10);
    LoadBytes(page, ChunkBuilder().IntChunk(51, 400).Chunk(52, block).End());
    EXPECT_EQ(page.Commands.Count(), 2);  // never past the block
}

TEST(EventPage, PageWithConditionRouteAndScriptRoundTrips) {
    TVyrEventPageItem page;
    page.Condition.Flags = 0x05;
    page.Condition.SwitchA = 12;
    page.Condition.Variable = 3;
    page.Condition.VariableValue = -7;
    page.Condition.Hero = 0;  // equal to the writer default: reads back as 1
    page.Condition.Comparison = 4;
    page.GraphicName = "Hero1";
    page.GraphicIndex = 5;
    page.Direction = 3;
    page.MoveType = 6;
    page.Trigger = 4;
    page.Layer = 1;
    page.Speed = 5;
    auto step = std::make_unique<TVyrMoveRouteItem>();
    step->Code = 32;
    step->SwitchId = 8;
    page.MoveRoute.Add(std::move(step));
    page.MoveRoute.Repeat = 0;
    // Drops the lines a new page starts with, so that exactly the two added here are expected
    // after reading.
    page.Commands.Clear();
    page.Commands.Add(Line(10110, 0, "Hello", {}));
    page.Commands.Add(Line(0, 0, "", {}));

    TVyrEventPageItem back;
    LoadBytes(back, SaveBytes(page));
    EXPECT_EQ(back.Condition.Flags, 0x05);
    EXPECT_EQ(back.Condition.SwitchA, 12);
    EXPECT_EQ(back.Condition.Variable, 3);
    EXPECT_EQ(back.Condition.VariableValue, -7);
    EXPECT_EQ(back.Condition.Hero, 1);
    EXPECT_EQ(back.Condition.Comparison, 4);
    EXPECT_EQ(back.GraphicName, "Hero1");
    EXPECT_EQ(back.GraphicIndex, 5);
    EXPECT_EQ(back.Direction, 3);
    EXPECT_EQ(back.MoveType, 6);
    EXPECT_EQ(back.Trigger, 4);
    EXPECT_EQ(back.Layer, 1);
    EXPECT_EQ(back.Speed, 5);
    ASSERT_EQ(back.MoveRoute.Count(), 1);
    EXPECT_EQ(back.MoveRoute.GetCommand(0).SwitchId, 8);
    EXPECT_EQ(back.MoveRoute.Repeat, 0);
    ASSERT_EQ(back.Commands.Count(), 2);
    EXPECT_EQ(back.Commands.GetLine(0).Text, "Hello");
}

TEST(EventItem, WithoutPagesChunkStillHasPageOne) {
    TVyrEvent events;
    // The record has id 4 and chunks 1 to 3 but no pages, so the page found below comes from the
    // reset.
    LoadBytes(events, ChunkBuilder().Int(1).Int(4).StrChunk(1, "Door").IntChunk(2, 6).IntChunk(3, 9).End());
    TVyrEventItem& door = events.FindByID(4);
    EXPECT_EQ(door.Name, "Door");
    EXPECT_EQ(door.X, 6);
    EXPECT_EQ(door.Y, 9);
    ASSERT_EQ(door.Pages.Count(), 1);
    EXPECT_EQ(door.Pages.ItemAt(0)->Id, 1);
}

TEST(EventItem, LookupsRaiseTheirMessages) {
    TVyrEvent events;
    events.SetCount(2);
    // A call that returns normally is reported through ADD_FAILURE. An exception of another type
    // is not caught here and fails the test by escaping.
    auto expectMessage = [](auto&& call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const EVyrLookupError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    };
    const char* eventMsg = "Event script referenced an event that does not exist.";
    const char* pageMsg = "Event script referenced an event page that does not exist.";
    expectMessage([&] { events.FindByID(3); }, eventMsg);
    expectMessage([&] { events.FindByID(0); }, eventMsg);
    expectMessage([&] { events.GetItem(2); }, eventMsg);
    expectMessage([&] { events.GetItem(-1); }, eventMsg);
    // SetCount gives the event its first page too, so position 1, which equals pages.Count(), and
    // id 2 are the nearest bad values.
    TVyrEventPage& pages = events.GetItem(0).Pages;
    expectMessage([&] { pages.GetItem(pages.Count()); }, pageMsg);
    expectMessage([&] { pages.FindByID(2); }, pageMsg);
    EXPECT_EQ(&pages.FindByID(1), &pages.GetItem(0));
}

}  // namespace
