// The program's entry: the real window host, its message boxes drawn by the program, the one game
// object, then the process frame.
#include <cstdio>
#include <string>

#include "engine/frame/GameFrame.h"
#include "engine/frame/WinMain.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/HostSdl.h"
#include "scene/Game.h"
#include "scene/ScrDialog.h"

namespace {
CGame g_Game;  // lives from before the frame starts until after it returns
CScrDialog g_ScrDialog;
}

int main()
{
    CHostSdl host;
    std::string strError;
    if (!host.Init(&strError)) {
        fprintf(stderr, "zorva: no display to open the window on (%s)\n", strError.c_str());
        return 1;
    }
    SetHost(&host);
    SetMessageBoxPainter(GdiMessageBox);
    SetGameFrame(&g_Game);
    SetScreenDialog(&g_ScrDialog);
    char szCmdLine[] = "";
    const int nResult = WinMain(nullptr, nullptr, szCmdLine, SW_SHOWNORMAL);
    SetScreenDialog(nullptr);
    SetGameFrame(nullptr);
    SetMessageBoxPainter(nullptr);
    SetHost(nullptr);
    return nResult;
}
