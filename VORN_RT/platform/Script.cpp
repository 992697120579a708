/*
 * Reads a driving script into a list of commands and plays it back against a platform. Parse
 * checks the whole text before any command runs, so a mistake in the last line already shows at
 * loading. RunDue then works through the sorted list with the cursor Next, which only moves
 * forward, so no command is repeated.
 */
#include "VORN_RT/platform/Script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "VORN_RT/platform/Platform.h"

namespace {

[[noreturn]] void Fail(const std::string& source, int line, const std::string& what, const std::string& text) {
    throw EScriptError(source + " line " + std::to_string(line) + ": " + what + " in \"" + text + "\"");
}

// Splits at white space with no quoting, so a file name in a script cannot contain a space.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ParseFrame(const std::string& word, int64_t& frame) {
    // At most twelve digits: the largest value, 999999999999, is far inside int64_t, so the sum
    // below cannot overflow. A sign is refused as a non-digit.
    if (word.empty() || word.size() > 12) return false;
    frame = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        frame = frame * 10 + (c - '0');
    }
    return true;
}

}  // namespace

TPlatformScript TPlatformScript::Parse(const std::string& text, const std::string& sourceName) {
    TPlatformScript script;
    std::istringstream in(text);
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::vector<std::string> w = Words(raw);
        // Leading blanks are gone by now, so an indented '#' starts a comment too; one after a
        // command counts as an extra word.
        if (w.empty() || w[0][0] == '#') continue;
        TCommand c;
        c.Line = lineNo;
        if (w[0] != "at") Fail(sourceName, lineNo, "expected \"at FRAME\"", raw);
        if (w.size() < 3) Fail(sourceName, lineNo, "expected \"at FRAME command\"", raw);
        if (!ParseFrame(w[1], c.Frame)) Fail(sourceName, lineNo, "bad frame number \"" + w[1] + "\"", raw);
        const std::string& verb = w[2];
        if (verb == "press" || verb == "release") {
            if (w.size() != 4) Fail(sourceName, lineNo, "expected one key name after " + verb, raw);
            c.Action = verb == "press" ? TAction::Press : TAction::Release;
            c.Key = VirtualKeyByName(w[3]);
            if (c.Key == 0) Fail(sourceName, lineNo, "unknown key \"" + w[3] + "\"", raw);
        } else if (verb == "shot") {
            if (w.size() != 4) Fail(sourceName, lineNo, "expected one file name after shot", raw);
            c.Action = TAction::Shot;
            c.File = w[3];
        } else if (verb == "quit") {
            if (w.size() != 3) Fail(sourceName, lineNo, "nothing may follow quit", raw);
            c.Action = TAction::Quit;
        } else {
            Fail(sourceName, lineNo, "unknown command \"" + verb + "\" (press, release, shot or quit)", raw);
        }
        script.List.push_back(c);
    }
    // The sort must be stable: lines for frames 20, 10, 10 run as second, third, first, which
    // keeps a press ahead of its release within one frame.
    std::stable_sort(script.List.begin(), script.List.end(),
                     [](const TCommand& a, const TCommand& b) { return a.Frame < b.Frame; });
    return script;
}

TPlatformScript TPlatformScript::LoadFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    if (!f) throw EFOpenError(fileName);
    std::ostringstream text;
    // An empty file inserts nothing and sets text's fail bit, but str() still gives "", which
    // parses to a script without commands.
    text << f.rdbuf();
    return Parse(text.str(), fileName);
}

void TPlatformScript::RunDue(int64_t frame, TPlatform& platform) {
    // Comparing with <= catches up after a jump: going from frame 9 to 12 still runs the commands
    // of 10 and 11.
    while (Next < List.size() && List[Next].Frame <= frame) {
        const TCommand& c = List[Next++];
        switch (c.Action) {
            case TAction::Press: platform.InjectKey(c.Key, true); break;
            case TAction::Release: platform.InjectKey(c.Key, false); break;
            case TAction::Shot: platform.WriteLastPresentedPpm(c.File); break;
            case TAction::Quit: platform.InjectClose(); break;
        }
    }
}
