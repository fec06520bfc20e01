#pragma once

namespace LumoraBench
{

/** The argument that turns the benchmark program into a fresh process that opens the editor
    once, prints how long that took and exits: the cold-open case runs itself with it. */
inline constexpr const char* openEditorOnceArgument = "--open-editor-once";

/** Opens the editor once, as the first editor of this process, and prints the seconds spent
    building it and painting it ("build paint"). Returns the process's exit code. */
int openEditorOnce();

} // namespace LumoraBench
