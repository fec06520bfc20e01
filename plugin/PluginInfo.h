#pragma once

// Product identity shown to the user and to hosts. The build configuration in the root
// CMakeLists.txt carries the same values for the format wrappers.

namespace QMA::PluginInfo
{

inline constexpr const char* productName = "Lumora-20C";
inline constexpr const char* manufacturerName = "Quillmere Audio";
inline constexpr const char* versionString = "3.0.0";
inline constexpr int versionCode = 0x30000; // major << 16 | minor << 8 | release
inline constexpr const char* buildNumber = "332";

} // namespace QMA::PluginInfo
