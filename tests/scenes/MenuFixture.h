#pragma once
// The menu scene over a game the test builds: the window fixture's save
// state, a headless drawing component for the fades, the audio functions
// with a recording MIDI device, and system sounds of their own names so that
// a step tells which of them it started. Keys are the newly pressed set of
// one Update (scripted input).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/AudioSonvel.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/media/WavePlayer.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "VORN_RT/scenes/VS_SaveFile.h"
#include "SceneFixture.h"
#include "WindowFixture.h"
#include "support/AudioFixtures.h"

class MenuSceneTest : public WindowTest {
protected:
    static constexpr const char* kSounds[] = {"Cursor", "Decision", "Cancel", "Buzzer", "ItemUse"};

    void SetUp() override {
        WindowTest::SetUp();
        TVyrSystem& system = *db->System;
        system.CursorSound.Name = "Cursor";
        system.DecisionSound.Name = "Decision";
        system.CancelSound.Name = "Cancel";
        system.BuzzerSound.Name = "Buzzer";
        system.ItemUseSound.Name = "ItemUse";
        // Two seconds of a quiet tone: still sounding when a step ends.
        fixtures::Bytes samples;
        for (int32_t i = 0; i < 44100; ++i) fixtures::Put16(samples, static_cast<uint32_t>(i % 50 < 25 ? 500 : -500) & 0xFFFF);
        const fixtures::Bytes wave =
            fixtures::Riff({fixtures::Chunk("fmt ", fixtures::PcmFormat(1, 22050, 16)), fixtures::Chunk("data", samples)});
        for (const char* name : kSounds) WriteSoundWave(folder_, name, wave);
        TVyrVocabulary& words = *db->Vocabulary;
        words.MenuItem = "Item";
        words.MenuSkill = "Skill";
        words.MenuEquipment = "Equip";
        words.MenuSave = "Save";
        words.MenuStatus = "Status";
        words.MenuRow = "Row";
        words.MenuOrder = "Order";
        words.WaitOn = "Wait ON";
        words.WaitOff = "Wait OFF";
        words.MenuQuit = "Quit";
        words.EndQuestion = "Quit the game?";
        words.EndYes = "Yes";
        words.EndNo = "No";
        words.LevelShort = "L";
        words.HpShort = "H";
        words.SpShort = "S";
        Hero(2);
    }
    void TearDown() override {
        menu.reset();
        saveScene.reset();
        VyrMenuScene = nullptr;
        VyrSaveFileScene = nullptr;
        SonvelFinalize();
        draw.reset();
        WindowTest::TearDown();
    }

    void Commands(const std::vector<int32_t>& codes) { Commands(codes, static_cast<int32_t>(codes.size())); }
    // Codes stored under a count of their own.
    void Commands(const std::vector<int32_t>& codes, int32_t count) {
        db->System->MenuCommandCount = count;
        db->System->MenuCommands.clear();
        for (int32_t code : codes) {
            db->System->MenuCommands.push_back(static_cast<uint8_t>(code & 0xFF));
            db->System->MenuCommands.push_back(static_cast<uint8_t>(code >> 8));
        }
    }

    // The save state with Members in the party, the drawing component and
    // the audio; the menu opened by its first Update.
    void Open(const std::vector<int32_t>& members) {
        StartingParty({});
        Start();
        while (VyrgPartyInfo->MemberCount() > 0) VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(0));
        for (int32_t id : members) VyrgPartyInfo->AddMember(id);
        draw = MakeSceneDraw();
        VyrgSystem->Graphic().Screen = draw->Screen();
        SonvelInitialize();
        SonvelInitMidi();
        SonvelInitWave();
        saveScene = std::make_unique<TVyrSaveFileScene>();
        VyrSaveFileScene = saveScene.get();
        menu = std::make_unique<TVyrMenuScene>();
        VyrMenuScene = menu.get();
        VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
        Step();
    }

    // One Update with Triggered newly pressed; the sounds it started.
    std::set<std::string> Step(uint32_t triggered = 0) {
        Keys(0, triggered);
        menu->Update();
        Keys(0);
        return Sounding();
    }

    // The system sounds playing now, by name; all of them stopped after.
    static std::set<std::string> Sounding() {
        std::set<std::string> names;
        if (!AudioSonvel || !AudioSonvel->Wave()) return names;
        TWavePlayer& wave = *AudioSonvel->Wave();
        for (int32_t i = 0; i < wave.SlotCount(); ++i) {
            const TWaveBuffer& slot = wave.GetSlot(i);
            if (!slot.IsPlaying()) continue;
            for (const char* name : kSounds)
                if (slot.FileName().find(std::string("/") + name + ".wav") != std::string::npos) names.insert(name);
        }
        SonvelStopAllSounds();
        return names;
    }

    // Moves the command cursor to Row without a step of input.
    void CommandCursor(int32_t row) { menu->CommandWindow->SetIndex(row); }

    fixtures::TRecordingMidi midi;
    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrSaveFileScene> saveScene;
    std::unique_ptr<TVyrMenuScene> menu;
};
