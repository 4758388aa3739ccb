/*
 * Keeps one stage-wide copy of the hooks; each set overwrites every field together.
 */
#include "stage/StageHooks.h"

namespace {

STAGEHOOKS s_Hooks;

} // namespace

void SetStageHooks(const STAGEHOOKS& hooks)
{
    s_Hooks = hooks;
}

const STAGEHOOKS& GetStageHooks()
{
    return s_Hooks;
}
