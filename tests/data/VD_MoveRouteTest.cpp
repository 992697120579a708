/*
 * Turns raw move route bytes into commands with operands, saves them back and compares routes.
 * SetData decodes a plain byte block, while loading takes the same kind of block from chunk 12,
 * with its size in chunk 11.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_MoveRoute.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MoveRoute, DecodesCommandsWithTheirOperands) {
    TVyrMoveRoute route;
    // Code 0x20 (32) takes a switch id, here 5; code 1 has no operand, so three bytes give two
    // commands.
    const Bytes bytes = {0x20, 0x05, 0x01};
    route.SetData(bytes.data(), 3);
    ASSERT_EQ(route.Count(), 2);
    EXPECT_EQ(route.GetCommand(0).Code, 32);
    EXPECT_EQ(route.GetCommand(0).SwitchId, 5);
    EXPECT_EQ(route.GetCommand(1).Code, 1);
    EXPECT_THROW(route.GetCommand(2), EListError);
}

TEST(MoveRoute, ResetRouteSavesOnlyItsEmptyBlock) {
    TVyrMoveRoute route;
    // Chunk 12 with length 0, then the end mark: the block is written even when empty, while
    // fields at their defaults are left out.
    EXPECT_EQ(SaveBytes(route), (Bytes{0x0C, 0x00, 0x00}));
    TVyrMoveRoute back;
    // Set to a value other than the default, so the 1 read below proves that loading resets the
    // field.
    back.Repeat = 0;
    LoadBytes(back, {0x0C, 0x00, 0x00});
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.Repeat, 1);
}

TEST(MoveRoute, EveryOperandKindRoundTrips) {
    TVyrMoveRoute route;
    auto add = [&](int32_t code) {
        auto item = std::make_unique<TVyrMoveRouteItem>();
        item->Code = code;
        TVyrMoveRouteItem* raw = item.get();
        route.Add(std::move(item));
        return raw;
    };
    add(33)->SwitchId = 300;
    auto* graphic = add(34);
    graphic->GraphicName = "Actor2";
    graphic->GraphicIndex = 7;
    auto* sound = add(35);
    sound->SoundName = "Step";
    sound->SoundVolume = 80;
    sound->SoundTempo = 120;
    sound->SoundBalance = 50;
    add(41);
    route.Repeat = 0;
    route.Skippable = 1;

    TVyrMoveRoute back;
    LoadBytes(back, SaveBytes(route));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.GetCommand(0).SwitchId, 300);
    EXPECT_EQ(back.GetCommand(1).GraphicName, "Actor2");
    EXPECT_EQ(back.GetCommand(1).GraphicIndex, 7);
    EXPECT_EQ(back.GetCommand(2).SoundName, "Step");
    EXPECT_EQ(back.GetCommand(2).SoundVolume, 80);
    EXPECT_EQ(back.GetCommand(2).SoundTempo, 120);
    EXPECT_EQ(back.GetCommand(2).SoundBalance, 50);
    EXPECT_EQ(back.GetCommand(3).Code, 41);
    EXPECT_EQ(back.Repeat, 0);
    EXPECT_EQ(back.Skippable, 1);
    EXPECT_TRUE(back.SameCommands(route));
}

TEST(MoveRoute, SameCommandsComparesCodesOnly) {
    const Bytes a = {0x20, 0x05, 0x01, 0x02};
    // Differs from a in the switch id alone, 9 for 5, which the comparison ignores; c lacks the
    // last command.
    const Bytes b = {0x20, 0x09, 0x01, 0x02};
    const Bytes c = {0x20, 0x05, 0x01};
    TVyrMoveRoute ra, rb, rc;
    ra.SetData(a.data(), 4);
    rb.SetData(b.data(), 4);
    rc.SetData(c.data(), 3);
    EXPECT_TRUE(ra.SameCommands(rb));
    EXPECT_FALSE(ra.SameCommands(rc));
}

TEST(MoveRoute, SizeBeyondTheBlockAndTruncatedCommands) {
    TVyrMoveRoute route;
    // The stated size of 50 is cut to the two bytes present. In the second load, code 0x22 needs a
    // name of five characters that are not there, so it raises.
    LoadBytes(route, ChunkBuilder().IntChunk(11, 50).Chunk(12, {0x01, 0x02}).End());
    EXPECT_EQ(route.Count(), 2);
    EXPECT_THROW(LoadBytes(route, ChunkBuilder().IntChunk(11, 2).Chunk(12, {0x22, 0x05}).End()), EReadError);
}

}  // namespace
