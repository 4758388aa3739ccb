/*
 * Gives each test a software device on a headless host inside a fresh temporary folder, and
 * helpers to read or fill the 16-bit back buffer and read a file. SetUp saves the working folder,
 * moves into the new one, then builds the window, DirectDraw and Direct3D in that order; TearDown
 * undoes this in reverse and deletes the folder.
 */
#include "support/DeviceFixture.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/picture/RenderState.h"
#include "support/TempFolder.h"

namespace {

LRESULT FixtureWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

void CDeviceFixture::SetUp()
{
    // The old folder is kept so TearDown can move back before the temporary one is removed.
    char szOld[4096];
    ASSERT_NE(getcwd(szOld, sizeof(szOld)), nullptr);
    m_strOldDir = szOld;
    std::string strTemplate = TempTemplate("zorva-device");
    ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
    m_strTempDir = strTemplate;
    ASSERT_EQ(chdir(m_strTempDir.c_str()), 0);

    m_Host.SetQuiet(true);
    SetHost(&m_Host);
    ResetWindowSystem();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FixtureWndProc;
    wc.lpszClassName = "ZorvaTest";
    RegisterClassA(&wc);
    m_hWnd = CreateWindowExA(0, "ZorvaTest", "test", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hWnd, nullptr);
    // m_bFullScreen is read here, so a derived fixture must set it before SetUp runs.
    ASSERT_EQ(InitDirectDraw(nullptr, m_hWnd, m_bFullScreen ? 1 : 0), 1);
    ASSERT_EQ(InitDirect3D(m_hWnd), 1);
}

void CDeviceFixture::TearDown()
{
    // Presets are deleted while g_lpD3DDevice still exists, before ReleaseDeviceObjects.
    CRenderState::DeletePresets(g_lpD3DDevice);
    ReleaseDeviceObjects();
    CEnumDriver::DeleteInstance();
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    ResetWindowSystem();
    SetHost(nullptr);
    // A failed ASSERT ends SetUp early but TearDown still runs, so empty paths mean nothing to
    // undo.
    if (!m_strOldDir.empty()) {
        chdir(m_strOldDir.c_str());
    }
    if (!m_strTempDir.empty()) {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_strTempDir, ec);
    }
}

WORD CDeviceFixture::BackPixel(int x, int y)
{
    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    if (FAILED(g_lpDDSBack->Lock(nullptr, &ddsd, DDLOCK_WAIT, nullptr))) {
        ADD_FAILURE() << "back buffer does not lock";
        return 0;
    }
    // lPitch is in bytes: for y = 2, pitch 1280, x = 3 the word read starts at byte 2566.
    const auto* pRow = static_cast<const BYTE*>(ddsd.lpSurface) + y * ddsd.lPitch;
    const WORD w = reinterpret_cast<const WORD*>(pRow)[x];
    g_lpDDSBack->Unlock(nullptr);
    return w;
}

void CDeviceFixture::FillBack(WORD wColor)
{
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = wColor;
    ASSERT_TRUE(SUCCEEDED(g_lpDDSBack->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx)));
}

// A file that cannot be opened gives an empty string.
std::string CDeviceFixture::ReadFile(const char* pszName)
{
    std::ifstream in(pszName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
