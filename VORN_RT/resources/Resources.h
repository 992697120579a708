#pragma once
// The runtime's built-in resources (glyph sheet, start-up logo, string
// tables), found by type and name as an executable's resources are. Names and
// types compare ignoring ASCII case.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Which module's resources to search; the runtime has one.
using TResourceInstance = uintptr_t;
inline constexpr TResourceInstance HInstance = 0;

inline constexpr const char* RT_BITMAP = "BITMAP";

// Makes the bytes of one resource on first use.
using TResourceMaker = std::function<std::vector<uint8_t>()>;

// A later registration of the same type and name replaces the earlier one.
void RegisterResource(const std::string& type, const std::string& name, TResourceMaker maker);
// The bytes, or nullptr when there is no such resource.
const std::vector<uint8_t>* FindResource(TResourceInstance instance, const std::string& name, const std::string& type);
