/*
 * Loads pictures from a generated data set as RGB565 SDL surfaces, optionally cut down to one
 * cell, and copies such a picture into a new DirectDraw surface. The data set is generated into a
 * temporary folder on the first load and removed when the process exits. If generating it fails,
 * every load returns null.
 */
#include "BenchPictures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "support/TempFolder.h"

namespace {

// The generated data set, written on first use and removed when the run ends.
class CDataFolder {
public:
    CDataFolder()
    {
        std::string strTemplate = TempTemplate("zorva-bench-pictures");
        // mkdtemp fills in the template in place. On failure m_strDir stays empty, so PathOf
        // returns empty and the destructor removes nothing.
        if (!mkdtemp(strTemplate.data())) {
            return;
        }
        m_strDir = strTemplate;
        const std::string strCommand = std::string(ZORVA_MAKEDATA) + " " + m_strDir + " > /dev/null";
        // The folder is usable only when the generator command exits with 0.
        m_bOk = std::system(strCommand.c_str()) == 0;
    }
    ~CDataFolder()
    {
        if (!m_strDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_strDir, ec);
        }
    }
    CDataFolder(const CDataFolder&) = delete;
    CDataFolder& operator=(const CDataFolder&) = delete;

    std::string PathOf(const char* pszPath) const { return m_bOk ? m_strDir + "/GameData/" + pszPath : std::string(); }

private:
    std::string m_strDir;
    bool m_bOk = false;
};

} // namespace

SDL_Surface* LoadDataPicture565(const char* pszPath, const SDL_Rect& rcCell)
{
    // A function-local static, so the data is generated on the first call and reused by every
    // later one.
    static CDataFolder s_data;
    const std::string strPath = s_data.PathOf(pszPath);
    SDL_Surface* pFile = strPath.empty() ? nullptr : SDL_LoadBMP(strPath.c_str());
    if (!pFile) {
        return nullptr;
    }
    SDL_Surface* pAll = SDL_ConvertSurfaceFormat(pFile, SDL_PIXELFORMAT_RGB565, 0);
    SDL_FreeSurface(pFile);
    // A cell with zero or negative width or height means the whole picture is returned.
    if (!pAll || rcCell.w <= 0 || rcCell.h <= 0) {
        return pAll;
    }
    SDL_Surface* pCell = SDL_CreateRGBSurfaceWithFormat(0, rcCell.w, rcCell.h, 16, SDL_PIXELFORMAT_RGB565);
    if (pCell) {
        for (int y = 0; y < rcCell.h; y++) {
            // Each row copies w * 2 bytes from byte x * 2 of source row y + row. For a cell {384,
            // 0, 96, 72}, that is 192 bytes from byte 768.
            std::memcpy(static_cast<uint8_t*>(pCell->pixels) + y * pCell->pitch,
                        static_cast<const uint8_t*>(pAll->pixels) + (rcCell.y + y) * pAll->pitch + rcCell.x * 2,
                        (size_t)rcCell.w * 2);
        }
    }
    SDL_FreeSurface(pAll);
    return pCell;
}

IDirectDraw7* NewDirectDraw()
{
    void* pv = nullptr;
    DirectDrawCreateEx(nullptr, &pv, IID_IDirectDraw7, nullptr);
    return static_cast<IDirectDraw7*>(pv);
}

IDirectDrawSurface7* NewSurfaceFrom(IDirectDraw7* pDD, const SDL_Surface* pPicture, DWORD dwCaps)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = dwCaps ? dwCaps : DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = (DWORD)pPicture->w;
    desc.dwHeight = (DWORD)pPicture->h;
    IDirectDrawSurface7* p = nullptr;
    // On a failed create or lock, the surface is returned without the picture copied in.
    if (FAILED(pDD->CreateSurface(&desc, &p, nullptr)) || FAILED(p->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        return p;
    }
    for (int y = 0; y < pPicture->h; y++) {
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch,
                    static_cast<const uint8_t*>(pPicture->pixels) + y * pPicture->pitch, (size_t)pPicture->w * 2);
    }
    p->Unlock(nullptr);
    return p;
}
