/*
 * Builds a list of event script lines through chained calls and tracks the indent for the caller.
 * Block calls shift the indent around their opening and closing lines. Choices and outcomes also
 * keep one bit per nesting level in openCases_, so that the next case or the end can close the
 * body before it. Each opening call needs its closing call, or the lines after it keep the wrong
 * indent.
 */
#include "tools/lib/ScriptWriter.h"

#include <memory>

TScriptWriter& TScriptWriter::Line(int32_t code, std::initializer_list<int32_t> params, const std::string& text) {
    auto line = std::make_unique<TVyrEventScriptLine>();
    line->Code = code;
    line->Indent = indent_;
    line->Text = text;
    line->SetParamCount(static_cast<int32_t>(params.size()));
    int32_t i = 0;
    for (int32_t p : params) line->SetParam(i++, p);
    lines_.Add(std::move(line));
    return *this;
}

TScriptWriter& TScriptWriter::If(std::initializer_list<int32_t> condition, const std::string& text) {
    Line(kBranch, condition, text);
    ++indent_;
    return *this;
}

TScriptWriter& TScriptWriter::Else() {
    // The else line stands at the branch's own indent, so the body's level is dropped before it
    // and raised again after it.
    --indent_;
    Line(kElse);
    ++indent_;
    return *this;
}

TScriptWriter& TScriptWriter::EndIf() {
    --indent_;
    return Line(kBranchEnd);
}

TScriptWriter& TScriptWriter::Loop() {
    Line(kLoop);
    ++indent_;
    return *this;
}

TScriptWriter& TScriptWriter::EndLoop() {
    --indent_;
    return Line(kLoopEnd);
}

TScriptWriter& TScriptWriter::TextLines(int32_t code, int32_t moreCode, std::initializer_list<std::string> texts) {
    bool first = true;
    for (const std::string& text : texts) {
        Line(first ? code : moreCode, {}, text);
        first = false;
    }
    return *this;
}

TScriptWriter& TScriptWriter::Comment(std::initializer_list<std::string> texts) {
    return TextLines(kComment, kCommentMore, texts);
}

TScriptWriter& TScriptWriter::Message(std::initializer_list<std::string> texts) {
    return TextLines(kMessage, kMessageMore, texts);
}

TScriptWriter& TScriptWriter::Choices(int32_t cancel) {
    Line(kChoices, {cancel});
    // Shifts in a clear bit for the new level and keeps the outer ones: inside an open case 1
    // becomes 2, the first inner case makes it 3, and CloseCases brings it back to 1.
    openCases_ <<= 1;
    return *this;
}

void TScriptWriter::CloseCase() {
    // A clear bit means no case has been opened at this level yet, so the first case writes no
    // block end.
    if (!(openCases_ & 1)) return;
    // The block end counts as part of the body, so it is written before the indent drops.
    Line(kBlockEnd);
    --indent_;
    openCases_ &= ~1;
}

TScriptWriter& TScriptWriter::OpenCase(int32_t code, std::initializer_list<int32_t> params, const std::string& text) {
    CloseCase();
    Line(code, params, text);
    ++indent_;
    openCases_ |= 1;
    return *this;
}

TScriptWriter& TScriptWriter::CloseCases(int32_t endCode) {
    CloseCase();
    openCases_ >>= 1;
    return Line(endCode);
}

TScriptWriter& TScriptWriter::Case(int32_t index, const std::string& text) { return OpenCase(kCase, {index}, text); }

TScriptWriter& TScriptWriter::EndChoices() { return CloseCases(kChoicesEnd); }

TScriptWriter& TScriptWriter::Outcomes(int32_t code, std::initializer_list<int32_t> params, const std::string& text) {
    Line(code, params, text);
    openCases_ <<= 1;
    return *this;
}

TScriptWriter& TScriptWriter::Outcome(int32_t code) { return OpenCase(code, {}, ""); }

TScriptWriter& TScriptWriter::EndOutcomes(int32_t endCode) { return CloseCases(endCode); }

void TScriptWriter::WriteTo(TVyrEventScriptList& list) const {
    list.Assign(lines_);
    // A default line serves as the end line; it goes only into the target, so the writer can be
    // extended and written again.
    list.Add(std::make_unique<TVyrEventScriptLine>());
}

void TScriptWriter::WriteTo(TVyrBaseEventPageItem& page) const {
    WriteTo(page.Commands);
    page.EncodeScript();
}
