/*
 * Searches a result table linearly in either direction; the first match wins, and entries coded -1
 * are skipped both ways because their code is unknown.
 */
#include "VORN_RT/media/MediaResult.h"

const char* const UnspecifiedErrorText = "Unspecified error";

std::string TResultTable::NameOf(int64_t code) const {
    for (int i = 0; i < Count; ++i)
        if (Names[i].Code == code && code != -1) return Names[i].Name;
    return UnspecifiedErrorText;
}

std::optional<int64_t> TResultTable::CodeOf(const std::string& name) const {
    for (int i = 0; i < Count; ++i)
        if (name == Names[i].Name && Names[i].Code != -1) return Names[i].Code;
    return std::nullopt;
}
