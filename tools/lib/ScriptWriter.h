#pragma once
// Event command lists from code, for the demo game, the tests and the
// benchmarks. Lines are written in order; a block (branch, else, loop) opens
// with its command at the current indent and indents its body one deeper
// until its closing line. The list ends with the end line (code 0, indent 0).
#include <cstdint>
#include <initializer_list>
#include <string>

#include "VORN_RT/data/VD_Event.h"

class TScriptWriter {
public:
    // Command codes of the lines the writer knows by name.
    enum : int32_t {
        kCallCommonEvent = 1005,
        kSwitches = 10210,
        kVariables = 10220,
        kTimer = 10230,
        kBranch = 12010,
        kElse = 22010,
        kBranchEnd = 22011,
        kLabel = 12110,
        kJump = 12120,
        kLoop = 12210,
        kBreak = 12220,
        kLoopEnd = 22210,
        kEndEvent = 12310,
        kErase = 12320,
        kCallEvent = 12330,
        kComment = 12410,
        kCommentMore = 22410,
        kMessage = 10110,
        kMessageMore = 20110,
        kMessageOptions = 10120,
        kFace = 10130,
        kChoices = 10140,
        kCase = 20140,
        kChoicesEnd = 20141,
        kNumberInput = 10150,
        kGold = 10310,
        kItems = 10320,
        kParty = 10330,
        kLevel = 10420,
        kFullHeal = 10490,
        kBlockEnd = 10,
    };
    // Variable operations and operand kinds.
    enum : int32_t { opSet = 0, opAdd, opSub, opMul, opDiv, opMod };
    enum : int32_t { vkConstant = 0, vkVariable, vkIndirect, vkRandom, vkItem, vkActor, vkWalker, vkOther, vkEnemy };

    TScriptWriter() = default;
    TScriptWriter(const TScriptWriter& other) : indent_(other.indent_), openCases_(other.openCases_) {
        lines_.Assign(other.lines_);
    }
    TScriptWriter& operator=(const TScriptWriter& other) {
        lines_.Assign(other.lines_);
        indent_ = other.indent_;
        openCases_ = other.openCases_;
        return *this;
    }

    // One line at the current indent.
    TScriptWriter& Line(int32_t code, std::initializer_list<int32_t> params = {}, const std::string& text = "");

    // ---- blocks
    // A branch on the condition kind and parameters after it.
    TScriptWriter& If(std::initializer_list<int32_t> condition, const std::string& text = "");
    TScriptWriter& Else();
    TScriptWriter& EndIf();
    TScriptWriter& Loop();
    TScriptWriter& EndLoop();

    // ---- commands
    TScriptWriter& Break() { return Line(kBreak); }
    TScriptWriter& Label(int32_t n) { return Line(kLabel, {n}); }
    TScriptWriter& Jump(int32_t n) { return Line(kJump, {n}); }
    TScriptWriter& Switch(int32_t id, int32_t op) { return Line(kSwitches, {0, id, 0, op}); }
    // Variable Id := Id Op Value (a constant).
    TScriptWriter& Var(int32_t id, int32_t op, int32_t value) { return Line(kVariables, {0, id, 0, op, vkConstant, value}); }
    // Variable Id := Id Op variable Other.
    TScriptWriter& VarByVar(int32_t id, int32_t op, int32_t other) {
        return Line(kVariables, {0, id, 0, op, vkVariable, other});
    }
    TScriptWriter& CallCommon(int32_t id) { return Line(kCallCommonEvent, {id}); }
    TScriptWriter& TimerFromVariable(int32_t timer, int32_t variable) { return Line(kTimer, {0, 1, variable, 0, 0, timer}); }
    TScriptWriter& StartTimer(int32_t timer, bool visible, bool inBattle) {
        return Line(kTimer, {1, 0, 0, visible ? 1 : 0, inBattle ? 1 : 0, timer});
    }
    TScriptWriter& Erase() { return Line(kErase); }
    TScriptWriter& EndEvent() { return Line(kEndEvent); }
    // A message of one line per text.
    TScriptWriter& Message(std::initializer_list<std::string> texts);
    TScriptWriter& MessageOptions(int32_t transparent, int32_t position, bool avoidParty, bool eventsMove) {
        return Line(kMessageOptions, {transparent, position, avoidParty ? 1 : 0, eventsMove ? 1 : 0});
    }
    TScriptWriter& Face(const std::string& name, int32_t index, bool right, bool mirrored) {
        return Line(kFace, {index, right ? 1 : 0, mirrored ? 1 : 0}, name);
    }
    // Choices with their cancel setting; each Case (0..3 a choice, 4 the
    // cancel case) opens its block, EndChoices closes the last one.
    TScriptWriter& Choices(int32_t cancel);
    TScriptWriter& Case(int32_t index, const std::string& text);
    TScriptWriter& EndChoices();
    // A battle, shop or inn command followed by its case blocks: each
    // Outcome (Code its case line) opens its block, EndOutcomes (the closing
    // line's code) closes the last one.
    TScriptWriter& Outcomes(int32_t code, std::initializer_list<int32_t> params, const std::string& text = "");
    TScriptWriter& Outcome(int32_t code);
    TScriptWriter& EndOutcomes(int32_t endCode);
    TScriptWriter& NumberInput(int32_t digits, int32_t variable) { return Line(kNumberInput, {digits, variable}); }
    // Party and actors, with constant amounts; Scope 0 is the whole party.
    TScriptWriter& Gold(int32_t op, int32_t amount) { return Line(kGold, {op, 0, amount}); }
    TScriptWriter& Items(int32_t op, int32_t item, int32_t count) { return Line(kItems, {op, 0, item, 0, count}); }
    TScriptWriter& Party(int32_t op, int32_t actor) { return Line(kParty, {op, 0, actor}); }
    TScriptWriter& Levels(int32_t scope, int32_t actor, int32_t op, int32_t n, bool show) {
        return Line(kLevel, {scope, actor, op, 0, n, show ? 1 : 0});
    }
    TScriptWriter& FullHeal(int32_t scope, int32_t actor) { return Line(kFullHeal, {scope, actor}); }
    // A comment of one line per text.
    TScriptWriter& Comment(std::initializer_list<std::string> texts);

    // The lines with the end line, as a list of their own.
    void WriteTo(TVyrEventScriptList& list) const;
    // Into a page or common event, encoded for the file.
    void WriteTo(TVyrBaseEventPageItem& page) const;
    int32_t Indent() const { return indent_; }

private:
    // A command whose further lines continue it: Code, then MoreCode lines.
    TScriptWriter& TextLines(int32_t code, int32_t moreCode, std::initializer_list<std::string> texts);
    // A case block is open: the next case or the end closes it.
    void CloseCase();
    TScriptWriter& OpenCase(int32_t code, std::initializer_list<int32_t> params, const std::string& text);
    TScriptWriter& CloseCases(int32_t endCode);

    TVyrEventScriptList lines_;
    int32_t indent_ = 0;
    int32_t openCases_ = 0;  // bit per nesting level of choices: a case body is open
};
