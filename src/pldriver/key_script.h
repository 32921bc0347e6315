// The --keys script: characters stand for themselves, {Enter} {Esc} {Space} {Bksp} {Tab} {F1}..{F12} {Up} {Down}
// {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} for the other keys, {{ for a literal "{".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

// The keys as pollKey strings; nullopt (with the reason in error) for an unknown token.
std::optional<std::vector<std::string>> parseKeyScript(std::string_view script, std::string& error);

}  // namespace lobeview
