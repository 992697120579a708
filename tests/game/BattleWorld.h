#pragma once
// A battle to test the troop, the actors' motion and the battler drawing in:
// the battler fixture with a battler animation set whose 32 poses are rows of
// one traced sheet, a weapon sprite sheet, monster pictures, a sword, a
// shield, a bow, two battle animations, a troop, and a battle context that
// records every call back with the frame it came in.
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/data/VD_Monster.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "game/BattlerWorld.h"

// Index of pose P's cell C in the traced pose sheet; column 0 of every cell
// holds kPoseEdge, so that a mirrored cell shows it at its right.
inline int32_t PoseIndex(int32_t pose, int32_t cell) { return 1 + 3 * pose + cell; }
inline constexpr int32_t kPoseEdge = 200;
inline int32_t WeaponIndex(int32_t cell) { return 150 + cell; }
inline constexpr int32_t kWeaponEdge = 210;
inline constexpr int32_t kBlobIndex = 120;

class TRecordingBattle : public TVyrgNoBattle {
public:
    std::vector<std::string> Log;
    int32_t Frame = 0;
    int32_t Strikes = 0;
    std::vector<int32_t> StrikeTimers;  // the attacker's pose timer at each strike
    bool Reflect = false;

    void Note(const std::string& what) { Log.push_back(std::to_string(Frame) + " " + what); }
    static std::string Who(const TVyrgUnitItem& b) {
        return (b.IsEnemy() ? "enemy " : "actor ") + std::to_string(b.Id);
    }
    void PlaySkillAnimation(TVyrgUnitItem&) override { Note("skill animation"); }
    bool PlayReflectAnimation(TVyrgUnitItem&) override { return Reflect; }
    void ApplySkillEffects(TVyrgUnitItem&) override { Note("skill effects"); }
    void WeaponAttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target) override {
        ++Strikes;
        StrikeTimers.push_back(attacker.PoseTimer);
        Note("strike " + Who(target));
    }
    bool RetargetIfDead(TVyrgUnitItem&) override { return true; }
    void RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) override {
        Note("events " + (battler ? Who(*battler) : std::string("none")) + " " + std::to_string(trigger));
    }
};

class BattleWorld : public BattlerTest {
protected:
    static constexpr int32_t kSword = 1, kShield = 2, kBow = 3, kHeroAnimation = 1, kSpark = 2;

    void SetUp() override {
        BattlerTest::SetUp();
        TVyrDataBase::ResetTable(*db->Animation2, 1);
        TVyrAnimation2Item& set = *db->Animation2->ItemAt(0);
        for (int32_t pose = 0; pose < TVyrAnimation2Item::kPoses; ++pose) {
            set.Poses.GetItem(pose).Sheet = "Hero";
            set.Poses.GetItem(pose).Row = pose;
        }
        set.Weapons.GetItem(0).Sheet = "Blade";
        TNimbraSheet poses;
        Paint(poses, 144, 48 * 32, [](int32_t x, int32_t y) {
            return x % 48 == 0 ? kPoseEdge : PoseIndex(y / 48, x / 48);
        });
        WriteSheet("BattleCharSet", "Hero", poses);
        TNimbraSheet blade;
        Paint(blade, 192, 64, [](int32_t x, int32_t) { return x % 64 == 0 ? kWeaponEdge : WeaponIndex(x / 64); });
        WriteSheet("BattleWeapon", "Blade", blade);
        TNimbraSheet blob;
        Paint(blob, 40, 100, [](int32_t, int32_t) { return kBlobIndex; });
        WriteSheet("Monster", "Blob", blob);
        TNimbraSheet spark;
        Paint(spark, 480, 96, [](int32_t, int32_t) { return 90; });
        WriteSheet("Battle", "Spark", spark);

        TVyrDataBase::ResetTable(*db->Animation, 2);
        for (int32_t id : {kHeroAnimation, kSpark}) {
            TVyrAnimationItem& a = *db->Animation->ItemAt(id - 1);
            a.Frames.SetCount(4);
            if (id == kSpark) {
                a.SheetName = "Spark";
                for (int32_t f = 0; f < 4; ++f) a.Frames.ItemAt(f)->Cells.Add()->Zoom = 10;  // a 9 x 9 dot
            }
        }
        Item(kSword, 1).WeaponAnimation = kSpark;
        Item(kShield, 2);
        Item(kBow, 1).WeaponAnimation = kSpark;
        for (int32_t id : {kSword, kShield, kBow})
            TVyrItemItem::ResetBattlerAnimations(db->Item->ItemAt(id - 1)->BattlerAnimations, 4);
        for (int32_t h = 0; h < 4; ++h) {
            TVyrCBADataItem& bow = *db->Item->ItemAt(kBow - 1)->BattlerAnimations.ItemAt(h);
            bow.Ranged = 1;
            bow.WeaponSprite = -1;
        }
        db->Battle->ResetCommands(2);
        db->Battle->Commands.ItemAt(1)->Kind = 1;
        TVyrMonsterItem& monster = *db->Monster->ItemAt(0);
        monster.Picture = "Blob";
        monster.MaxHp = 50;
    }

    // Heroes 1..N in the party, every one of the battler set.
    void Party(int32_t n) {
        std::initializer_list<uint16_t> ids[] = {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}};
        for (int32_t id = 1; id <= n; ++id) Fighter(id, {200, 50, 20, 10, 10, 10}).BattlerSet = 1;
        StartingParty(ids[n - 1]);
    }
    // A group of the monster at these places.
    TVyrMonGroupItem& Group(std::initializer_list<std::pair<int32_t, int32_t>> places) {
        TVyrMonGroupItem& group = *db->MonGroup->ItemAt(0);
        group.Members.Clear();
        for (const auto& [x, y] : places) {
            TVyrMonGroupMonsterItem& m = *group.Members.Add();
            m.X = x;
            m.Y = y;
        }
        return group;
    }
    // The save state, the battle registered, troop and party set up.
    void Start() {
        MakeSave();
        save->ResetAll();
        VyrgBattleContext = &record;
        VyrgTroopView = VyrgMonster;
        VyrgMonster->SetupTroop(1);
        VyrgPlayer->BattleSetup();
    }
    // One battle frame of both sides.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            ++record.Frame;
            VyrgPlayer->UpdateBattle();
            VyrgMonster->UpdateBattle();
        }
    }
    // An attack or skill as the battle actions begin one: pose 12 towards enemy 0.
    void BeginMotion(TVyrgPlayerItem& actor, int32_t style, uint8_t performing = 0) {
        actor.Action.Kind = performing == 1 ? TVyrgUnitActItem::akSkill : TVyrgUnitActItem::akBasic;
        actor.Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
        actor.Action.TargetIndex = 0;
        actor.PerformingKind = performing;
        actor.MovementStyle = style;
        actor.Pose = TVyrgPlayerItem::poWalkUp;
        actor.PoseTimer = 0;
        actor.ActionState = 2;
        const TVyrgMonsterItem& enemy = VyrgMonster->ItemByIndex(0);
        actor.TargetX = enemy.X + 40;
        actor.TargetY = enemy.Y;
        for (auto& w : actor.Waypoints) w = {actor.X, actor.Y};
    }
    // Frames until the actor is back at rest (at most Limit); the frames run.
    int32_t RunMotion(TVyrgPlayerItem& actor, int32_t limit = 2000) {
        for (int32_t i = 0; i < limit; ++i) {
            Frames(1);
            if (actor.ActionState == 0) return i + 1;
        }
        return -1;
    }

    TRecordingBattle record;
};
