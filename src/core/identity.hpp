#pragma once
// Who the application is: the name it shows, its version and the identifier that names its
// per-user data folder. Every layer may read them; the shell's configuration repeats them.
namespace ostrivel {

inline constexpr const char* kProductName = "Ostrivel";
inline constexpr const char* kVersion = "1.2.0";
inline constexpr const char* kAppIdentifier = "com.zorvi.pos.windows";

}  // namespace ostrivel
