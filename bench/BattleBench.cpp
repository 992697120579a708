// One battle frame of the demo's battle, grown to a full screen: 8 enemies
// (all flashing, one vanishing, the floating bat), 4 actors (one jumping at
// an enemy with afterimages, one holding its sword out, one in an animated
// pose) and a battle animation on every enemy: both sides' update plus the
// scene's drawing. Reported beside a plain blit of the backdrop, measured in
// the same run (x_backdrop), and as a share of a 1/60 s frame (x_frame).
//
// The same battle in active time with layout 1: the common tick with the
// windows (the status window charging every gauge, the monster list, the
// command window) and the picture with the status rows and gauges, as a
// steady frame and as every 8th, when the status rows are drawn again;
// beside the battler-only frame of the same battle with its windows hidden
// (x_battlers).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "FrameReference.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "tools/lib/DemoGame.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

class TBattleWorld {
public:
    explicit TBattleWorld(bool activeTime = false) : activeTime_(activeTime) {
        folder_ = std::filesystem::temp_directory_path() / ("vorn_bench_battle_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        const std::string game = folder_.string() + "/Demo/", package = folder_.string() + "/RTP/";
        WriteDemoGame(game, package);
        const std::string config = folder_.string() + "/config/";
        WriteRuntimePackageSetting(config, package);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        SetGamePath(game);
        PlatformStart(TPlatformKind::Headless);
        draw_ = std::make_unique<TNimbraDraw>();
        draw_->SetFrameRate(60);
        draw_->SetMaxLag(20);
        draw_->Initialize();
        db_ = std::make_unique<TVyrDataBase>();
        db_->LoadFromGameFolder(game);
        Grow(*db_);
        if (activeTime_) db_->Battle->Layout = 1;
        save_ = std::make_unique<TVyrgSaveData>();
        save_->ResetAll();
        for (int32_t id = 2; id <= 4; ++id) VyrgPartyInfo->AddMember(id);
        scene_ = std::make_unique<TVyrBattleScene>();
        VyrgBattleContext = scene_.get();
        scene_->TroopId = kDemoTroop;
        scene_->BackdropName = db_->System->BattleTestBackdrop;
        scene_->StartBattle();
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i)
            VyrgMonster->ItemByIndex(i).SetFlash(31, 8, 8, 16, 1 << 30);
        VyrgPartyInfo->GetMember(1)->Pose = TVyrgPlayerItem::poHand0;
        VyrgPartyInfo->GetMember(1)->MovementStyle = 9;  // held in its strike
        if (activeTime_) {
            scene_->CommandFight();
            scene_->SlideWindowsOut();
            scene_->BeginActiveTime();
            scene_->MonsterWindow.Setup();
        }
    }
    // The gauges half full, so that they charge every frame and none fills;
    // the status window's counter set so that this frame redraws the rows
    // (every 8th) or not.
    void ActiveFrame(bool eighth) {
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
            VyrgPartyInfo->GetMember(i)->Gauge = TVyrgUnitItem::kFullGauge / 2;
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = TVyrgUnitItem::kFullGauge / 2;
        scene_->StatusWindow.FrameCounter = eighth ? 7 : 3;  // the tick's update counts one
        Frame();
    }
    // Only the battlers: every window of the battle hidden.
    void HideWindows() {
        for (TVyrWindow* w : std::initializer_list<TVyrWindow*>{&scene_->StatusWindow, &scene_->PartyCommandWindow,
                                                              &scene_->CommandWindow, &scene_->SkillWindow,
                                                              &scene_->ItemWindow, &scene_->TargetStatusWindow,
                                                              &scene_->MonsterWindow, &scene_->BattleMessageWindow})
            w->Hide();
    }
    ~TBattleWorld() {
        VyrgBattleContext = nullptr;
        scene_.reset();
        save_.reset();
        db_.reset();
        draw_.reset();
        PlatformShutdown();
        SetGamePath("");
        std::filesystem::remove_all(folder_);
    }

    // Keeps every effect going, then one frame of both sides and the picture.
    void Frame() {
        TVyrgMonsterItem& vanishing = VyrgMonster->ItemByIndex(7);
        if (vanishing.VanishTimer < 2) vanishing.StartVanish();
        if (!VyrgMonster->AnimPlaying) VyrgMonster->StartAnimation(kDemoBurst, false, -1);
        TVyrgPlayerItem& jumper = *VyrgPartyInfo->GetMember(0);
        if (jumper.ActionState == 0) {
            jumper.Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
            jumper.Action.TargetIndex = 0;
            jumper.MovementStyle = 2;
            jumper.MotionAnimation = 1;
            jumper.Pose = TVyrgPlayerItem::poWalkUp;
            jumper.PoseTimer = 0;
            jumper.ActionState = 2;
            jumper.TargetX = VyrgMonster->ItemByIndex(0).X + 40;
            jumper.TargetY = VyrgMonster->ItemByIndex(0).Y;
        }
        scene_->CommonTick();
        scene_->Draw();
    }
    void Backdrop() {
        TNimbraBoard& board = *draw_->Screen();
        board.DrawSheet(0, 0, scene_->BackdropSheet, scene_->BackdropSheet.GetBounds());
    }

private:
    // Eight enemies, four heroes with the sword, the third in an animated pose.
    static void Grow(TVyrDataBase& db) {
        TVyrMonGroupItem& troop = *db.MonGroup->ItemAt(kDemoTroop - 1);
        troop.Members.Clear();
        for (int32_t i = 0; i < 8; ++i) {
            TVyrMonGroupMonsterItem& m = *troop.Members.Add();
            m.Monster = 1 + i % 3;
            m.X = 30 + 20 * i;
            m.Y = 60 + 20 * (i % 4);
        }
        TVyrDataBase::ResetTable(*db.Animation2, 2);
        TVyrAnimation2Item& posed = *db.Animation2->ItemAt(1);
        const TVyrAnimation2Item& plain = *db.Animation2->ItemAt(0);
        for (int32_t p = 0; p < TVyrAnimation2Item::kPoses; ++p) {
            posed.Poses.GetItem(p).Sheet = plain.Poses.GetItem(p).Sheet;
            posed.Poses.GetItem(p).Row = p;
        }
        posed.Poses.GetItem(0).Animated = 1;
        posed.Poses.GetItem(0).Animation = kDemoBurst;
        TVyrDataBase::ResetTable(*db.Player, 4);
        for (int32_t i = 0; i < 4; ++i) {
            TVyrPlayerItem& hero = *db.Player->ItemAt(i);
            hero.BattlerSet = i == 2 ? 2 : 1;
            hero.SetInitialEquipment(0, kDemoSword);
            hero.BattleX = 220 + 16 * (i % 2);
            hero.BattleY = 80 + 40 * i;
        }
        TVyrItemItem& sword = *db.Item->ItemAt(kDemoSword - 1);
        TVyrItemItem::ResetBattlerAnimations(sword.BattlerAnimations, 4);
        for (int32_t i = 0; i < 4; ++i) {
            TVyrCBADataItem& look = *sword.BattlerAnimations.ItemAt(i);
            look.WeaponSprite = 0;
            look.MovementStyle = 2;
            look.MotionAnimation = 1;
        }
    }

    bool activeTime_ = false;
    std::filesystem::path folder_;
    std::unique_ptr<TNimbraDraw> draw_;
    std::unique_ptr<TVyrDataBase> db_;
    std::unique_ptr<TVyrgSaveData> save_;
    std::unique_ptr<TVyrBattleScene> scene_;
};

void BM_BattleFrame(benchmark::State& state) {
    TBattleWorld world;
    double frames = 0;
    for (auto _ : state) frames += Timed([&] { world.Frame(); });
    const auto n = static_cast<double>(state.iterations());
    double backdrop = 0;
    for (int64_t i = 0; i < state.iterations(); ++i) backdrop += Timed([&] { world.Backdrop(); });
    state.counters["x_frame"] = frames / n / kFrameSeconds;
    state.counters["x_backdrop"] = frames / backdrop;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

// Arg 0 a steady frame, 1 the 8th.
void BM_BattleActiveTime(benchmark::State& state) {
    TBattleWorld world(true);
    const bool eighth = state.range(0) != 0;
    double frames = 0;
    for (auto _ : state) frames += Timed([&] { world.ActiveFrame(eighth); });
    const auto n = static_cast<double>(state.iterations());
    world.HideWindows();
    double battlers = 0;
    for (int64_t i = 0; i < state.iterations(); ++i) battlers += Timed([&] { world.ActiveFrame(eighth); });
    state.counters["x_frame"] = frames / n / kFrameSeconds;
    state.counters["x_battlers"] = frames / battlers;
}
BENCHMARK(BM_BattleActiveTime)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
