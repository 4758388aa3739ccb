/*
 * Holds the one game object and the one screen dialog the frame reaches through these getters;
 * both start null.
 */
#include "engine/frame/GameFrame.h"

namespace {
IGameFrame* s_pGame = nullptr;
IScreenDialog* s_pScreenDialog = nullptr;
}

void SetGameFrame(IGameFrame* pGame)
{
    s_pGame = pGame;
}

IGameFrame* GetGameFrame()
{
    return s_pGame;
}

void SetScreenDialog(IScreenDialog* pDialog)
{
    s_pScreenDialog = pDialog;
}

IScreenDialog* GetScreenDialog()
{
    return s_pScreenDialog;
}
