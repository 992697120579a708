/*
 * Feeds key, mouse and joystick states to a headless platform and checks the button sets
 * TMultiInput builds from them. Input set between two calls of Update is seen by the next one,
 * which stands for a frame. Pressed holds what is down, Triggered what is new, and Repeated a
 * single button chosen for auto-repeat. The joystick test starts its own platform, because the
 * stick has to be set up before the input object is created.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VORN_RT/media/MultiInput.h"
#include "support/HeadlessTest.h"

namespace {

// Each mask is 1 shifted left by the button number that RepeatButton and KeyMap use: cancel is
// button 5, so 32, and digit zero is button 10, so 1024.
constexpr uint32_t kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecision = 16, kCancel = 32, kMouseLeft = 64,
                   kShift = 256, kCtrl = 512, kDigit0 = 1024;

class MultiInput : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        in = std::make_unique<TMultiInput>();
    }
    void TearDown() override {
        in.reset();
        THeadlessTest::TearDown();
    }
    std::unique_ptr<TMultiInput> in;
};

// The key is already up when Update runs, yet the press is reported, for one frame only.
TEST_F(MultiInput, TapBetweenTwoFramesIsTriggeredButNotHeld) {
    h->Press('Z');
    h->Release('Z');
    in->Update();
    EXPECT_EQ(in->Triggered, kDecision);
    EXPECT_EQ(in->Pressed, 0u);
    in->Update();
    EXPECT_EQ(in->Triggered, 0u);
}

TEST_F(MultiInput, HeldButtonRepeatsOnItsFirstFrameThenFrom24EveryStep) {
    h->Press(vk::Return);
    std::vector<int> frames;
    for (int frame = 1; frame <= 40; ++frame) {
        in->Update();
        if (in->Repeated == kDecision) frames.push_back(frame);
        EXPECT_EQ(in->Triggered, frame == 1 ? kDecision : 0u);
    }
    // The trigger frame counts as 1; the next repeat is at 24, then one comes every 4 frames.
    EXPECT_EQ(frames, (std::vector<int>{1, 24, 28, 32, 36, 40}));
    h->Release(vk::Return);
    in->Update();
    EXPECT_EQ(in->Repeated, 0u);
    h->Press(vk::Return);  // a new trigger starts the schedule again
    in->Update();
    EXPECT_EQ(in->Repeated, kDecision);
}

TEST_F(MultiInput, NewTriggerMovesTheRepeatToTheHigherButton) {
    h->Press(vk::Space);
    in->Update();
    in->Update();
    h->Press(vk::Escape);
    in->Update();
    EXPECT_EQ(in->RepeatButton, 5);
    EXPECT_EQ(in->Repeated, kCancel);
    h->Press(vk::Down);
    h->Press('L');  // right and down in the same frame: right is the higher button
    in->Update();
    // Cancel, button 5, is still held and higher, but only newly triggered buttons compete: of
    // down (0) and right (2), right wins.
    EXPECT_EQ(in->RepeatButton, 2);
}

TEST_F(MultiInput, KeypadZeroIsCancelAndDigitZero) {
    h->Press(vk::Numpad0);
    in->Update();
    EXPECT_EQ(in->Triggered, kCancel | kDigit0);
    EXPECT_EQ(in->RepeatButton, 10);
    // One key sets two bits in Triggered, but Repeated carries only the higher button, 10.
    EXPECT_EQ(in->Repeated, kDigit0);
}

TEST_F(MultiInput, AltMasksTheKeyMapButNotShiftCtrlOrMouse) {
    h->Press(vk::LMenu);
    h->Press(vk::Return);
    h->Press(vk::LShift);
    h->Press(vk::RControl);
    h->SetMouseButton(1, true);
    in->Update();
    // Return is held too, but its decision bit stays out until Alt is released below.
    EXPECT_EQ(in->Pressed, kShift | kCtrl | kMouseLeft);
    h->Release(vk::LMenu);
    in->Update();
    EXPECT_EQ(in->Pressed, kDecision | kShift | kCtrl | kMouseLeft);
}

struct DirectionStep {
    int Key;
    bool Down;
    // Directions are numbered as on a numeric keypad: 2 down, 4 left, 6 right, 8 up, and 0 for
    // none.
    int Direction;
};

TEST_F(MultiInput, DirectionFollowsTheAxisPressedLast) {
    const DirectionStep steps[] = {
        {vk::Down, true, 2},   {vk::Right, true, 6}, {vk::Right, false, 2}, {vk::Left, true, 4},
        {vk::Right, true, 2},  // left and right cancel: down is left
        {vk::Down, false, 0},  {vk::Up, true, 8},    {vk::Left, false, 6},  {vk::Up, false, 6},
        {vk::Up, true, 8},     // up pressed later than the held right wins
    };
    // Keys stay down from one step to the next, so the order matters. Releasing left while right
    // and up are held gives 6: the horizontal axis, cancelled until then, comes alive last.
    for (const DirectionStep& s : steps) {
        s.Down ? h->Press(s.Key) : h->Release(s.Key);
        in->Update();
        EXPECT_EQ(in->Direction, s.Direction) << VirtualKeyName(s.Key) << (s.Down ? " down" : " up");
    }
}

TEST_F(MultiInput, FlushAfterAPressLeavesNothingNew) {
    h->Press('X');
    in->Flush();
    // The held key stays in Pressed; only its newness is used up.
    EXPECT_EQ(in->Triggered, 0u);
    EXPECT_EQ(in->Pressed, kCancel);
}

TEST_F(MultiInput, InactiveApplicationEmptiesEverySet) {
    h->Press(vk::Up);
    in->Update();
    h->SetActive(false);
    // Checked before any Update, so losing activation must empty the sets by itself.
    EXPECT_EQ(in->Pressed | in->Triggered | in->Repeated | in->LivePressed | in->LiveTriggered, 0u);
    in->Update();
    EXPECT_EQ(in->Pressed, 0u);
    h->SetActive(true);
    in->Update();
    EXPECT_EQ(in->Pressed, kUp);  // still held on return
}

TEST_F(MultiInput, DefaultKeyMapSlots) {
    EXPECT_EQ(in->KeyMap[4][0], vk::Space);
    EXPECT_EQ(in->KeyMap[4][1], vk::Return);
    // Slot 2 is zero although slot 3 holds 'Z', so a zero marks an empty slot and not the end of
    // the list.
    EXPECT_EQ(in->KeyMap[4][2], 0);
    EXPECT_EQ(in->KeyMap[4][3], 'Z');
    EXPECT_EQ(in->KeyMap[5][7], 'N');
    EXPECT_EQ(in->KeyMap[19][0], vk::Numpad(9));
    EXPECT_EQ(in->KeyMap[19][1], '9');
    EXPECT_EQ(in->KeyMap[24][0], vk::Decimal);
}

struct JoyCase {
    uint32_t X, Y, Buttons;
    uint32_t Pressed;
};

TEST(MultiInputJoystick, DeadZoneIsAQuarterOfTheHalfRange) {
    PlatformStart(TPlatformKind::Headless);
    THeadlessPlatform& h = *PlatformHeadless();
    h.SetJoystick(true, TJoystickCaps{0, 65535, 0, 65535});
    {
        TMultiInput in;
        EXPECT_FALSE(in.NoJoystick);
        // The centre of 0 to 65535 is 32767, and a quarter of that half range is 8191, so the
        // neutral zone runs from 24576 to 40958. Both ends count as neutral: 24575 is left and
        // 40959 is right.
        EXPECT_EQ(in.XMin, 32767u - 8191u);
        EXPECT_EQ(in.XMax, 32767u + 8191u);
        const JoyCase cases[] = {
            {32767, 32767, 0, 0},          {24576, 40958, 0, 0},          {24575, 32767, 0, kLeft},
            {40959, 32767, 0, kRight},     {32767, 24575, 0, kUp},        {32767, 40959, 0, kDown},
            {32767, 32767, 1, kDecision},  {32767, 32767, 2, kCancel},    {32767, 32767, 4, kDecision},
            {32767, 32767, 8, kShift},     {32767, 32767, 32, kShift},    {32767, 32767, 64, 0},
        };
        for (const JoyCase& c : cases) {
            h.SetJoystickPosition({c.X, c.Y, c.Buttons});
            in.Update();
            EXPECT_EQ(in.Pressed, c.Pressed) << c.X << "," << c.Y << " buttons " << c.Buttons;
        }
        // Position 0, 0 with button 1 would otherwise give left, up and decision.
        h.SetJoystickPosition({0, 0, 1}, false);  // a joystick that cannot be read is not sampled
        in.Update();
        EXPECT_EQ(in.Pressed, 0u);
    }
    h.SetJoystickPosition({0, 0, 0}, false);
    TMultiInput unreadable;
    // The joystick is still connected, but a failed read during construction is enough to set
    // NoJoystick.
    EXPECT_TRUE(unreadable.NoJoystick);
    PlatformShutdown();
}

}  // namespace
