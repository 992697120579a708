#pragma once
// Stand-in for the asset lookup until it lands on this branch: yields the bare
// name, which is what the lookup gives for a missing asset.
#include <string>
#include <vector>

inline const std::vector<std::string> ImageExtensions = {"bmp", "png", "xyz"};
inline const std::vector<std::string> SoundExtensions = {"wav"};
inline std::string FindAssetFile(const std::string& name, const std::string&, const std::vector<std::string>&)
{
    return name;
}
