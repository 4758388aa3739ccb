#include "engine/base/Param.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Util.h"
#include "pack/teskFile.h"
#include "platform/win/File.h"
#include "rvm/rvm_stl.h"

namespace {

#define PARAM_LINE_MAX 1024
#define PARAM_PATH_MAX 260

typedef rvm::map<rvm::string, rvm::vector<rvm::string>> PARAMMAP;

// The map is loaded on the main thread at start-up and only read afterwards; the lock keeps a
// lazy load and the reads of the loading thread apart all the same.
std::recursive_mutex g_Lock;
PARAMMAP g_Params;
// Every key a lookup asked for since ClearParams, there or not.
rvm::set<rvm::string, std::less<>> g_Asked;
// The values ("KEY/index") found to hold no number since ClearParams: each is said once.
rvm::set<rvm::string, std::less<>> g_Told;
int g_bLoaded = 0;
// The file is read once a run, there or not: a missing file is not looked for at every lookup.
int g_bTried = 0;
char g_szPath[PARAM_PATH_MAX] = "";

void ClearLocked()
{
    if (!g_Params.empty())
        g_Params.clear();
    g_bLoaded = 0;
}

rvm::string Truncated(const char* p, size_t n)
{
    return rvm::string(p, n > SCAN_FIELD_MAX ? SCAN_FIELD_MAX : n);
}

// One line of the file: "#KEY v0, v1, ..." (comments already cut).
void ParseLine(char* pszLine)
{
    if (IsBlankLine(pszLine))
        return;
    CutComment(pszLine);
    const char* p = pszLine;
    while (*p && IsWhiteByte((unsigned char)*p))
        p++;
    if (*p != '#')
        return;
    p++;
    const char* pKey = p;
    while (*p && !IsWhiteByte((unsigned char)*p))
        p++;
    rvm::string key = Truncated(pKey, (size_t)(p - pKey));
    rvm::vector<rvm::string> values;
    const char* pEnd = p + strlen(p);
    while (p < pEnd) {
        while (p < pEnd && IsWhiteByte((unsigned char)*p))
            p++;
        const char* pValue = p;
        while (p < pEnd && *p != ',' && *p != '\n')
            p++;
        const char* pValueEnd = p;
        while (pValueEnd > pValue && IsWhiteByte((unsigned char)pValueEnd[-1]))
            pValueEnd--;
        values.push_back(Truncated(pValue, (size_t)(pValueEnd - pValue)));
        p++;
    }
    g_Params[key] = std::move(values);
}

int LoadLocked(const char* pszPath)
{
    ClearLocked();
    g_bTried = 1;
    CFile* pFile = nullptr;
    if (!pszPath || FileOpen(&pFile, pszPath) != FILE_OK) {
        // Without it every tuning value and switch is the game's own, and a title flow the file
        // switched off plays: the user must know why.
        ReportDataError(pszPath, "missing, or not a file that can be read: every key takes the game's default");
        return 0;
    }
    char szLine[PARAM_LINE_MAX];
    while (FileGets(szLine, sizeof(szLine), pFile))
        ParseLine(szLine);
    FileClose(pFile);
    if (g_Params.empty())
        ReportDataError(pszPath, "holds no key: every key takes the game's default");
    if (pszPath != g_szPath) {
        strncpy(g_szPath, pszPath, PARAM_PATH_MAX);
        g_szPath[PARAM_PATH_MAX - 1] = 0;
    }
    g_bLoaded = 1;
    return 1;
}

void NoteAsked(const char* pszKey)
{
    if (pszKey && g_Asked.find(std::string_view(pszKey)) == g_Asked.end())
        g_Asked.emplace(pszKey);
}

// 1 when the map holds the file; the first lookup of a run reads it.
int EnsureLoaded()
{
    if (!g_bTried)
        LoadLocked(PARAM_FILE_PATH);
    return g_bLoaded;
}

// True the first time a run asks whether "KEY/index" was told.
bool FirstTold(const char* pszKey, unsigned int nIndex)
{
    char szId[SCAN_FIELD_MAX + 16];
    snprintf(szId, sizeof(szId), "%s/%u", pszKey, nIndex);
    if (g_Told.find(std::string_view(szId)) != g_Told.end())
        return false;
    g_Told.emplace(szId);
    return true;
}

// The value's number into *pValue, which holds the default on entry and keeps it when the text
// holds none. Either that or a number held within the limit is said once a run: the key then
// does something else than its text asks for.
template <class T>
void ReadTold(const char* pszKey, unsigned int nIndex, const rvm::string& text, T* pValue)
{
    const T def = *pValue;
    bool bHeld = false;
    if (!ReadParamNumber(text, pValue, &bHeld)) {
        if (FirstTold(pszKey, nIndex))
            ReportDataError(g_szPath, "#%s, value %u: \"%s\" is not a number: the default %.9g is taken", pszKey,
                            nIndex + 1, text.c_str(), (double)def);
    } else if (bHeld && FirstTold(pszKey, nIndex)) {
        ReportDataError(g_szPath, "#%s, value %u: \"%s\" is beyond the limit of %d either way: %.9g is taken",
                        pszKey, nIndex + 1, text.c_str(), PARAM_VALUE_LIMIT, (double)*pValue);
    }
}

// The value at the index, or null when the file, the key or the index is missing.
const rvm::string* FindValue(const char* pszKey, unsigned int nIndex)
{
    NoteAsked(pszKey);
    if (!EnsureLoaded())
        return nullptr;
    if (!pszKey)
        return nullptr;
    auto it = g_Params.find(pszKey);
    if (it == g_Params.end() || nIndex >= it->second.size())
        return nullptr;
    return &it->second[nIndex];
}

} // namespace

bool ReadParamNumber(const rvm::string& text, int* pnValue, bool* pbHeld)
{
    char* pEnd = nullptr;
    const long v = strtol(text.c_str(), &pEnd, 10);
    if (pEnd == text.c_str())
        return false;
    if (pbHeld)
        *pbHeld = v > PARAM_VALUE_LIMIT || v < -PARAM_VALUE_LIMIT;
    *pnValue = v > PARAM_VALUE_LIMIT ? PARAM_VALUE_LIMIT : (v < -PARAM_VALUE_LIMIT ? -PARAM_VALUE_LIMIT : (int)v);
    return true;
}

bool ReadParamNumber(const rvm::string& text, float* pfValue, bool* pbHeld)
{
    char* pEnd = nullptr;
    const double v = strtod(text.c_str(), &pEnd);
    if (pEnd == text.c_str() || std::isnan(v))
        return false;
    if (pbHeld)
        *pbHeld = v > PARAM_VALUE_LIMIT || v < -PARAM_VALUE_LIMIT;
    *pfValue = v > PARAM_VALUE_LIMIT ? (float)PARAM_VALUE_LIMIT
                                      : (v < -PARAM_VALUE_LIMIT ? (float)-PARAM_VALUE_LIMIT : (float)v);
    return true;
}

float ParamTextToFloat(const rvm::string& text)
{
    float f = 0.0f;
    ReadParamNumber(text, &f);
    return f;
}

CParam::CParam()
{
    ClearParams();
}

CParam::~CParam()
{
    ClearParams();
}

int LoadParamFile(const char* pszPath)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    return LoadLocked(pszPath);
}

void ClearParams()
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    ClearLocked();
    g_bTried = 0;
    g_Asked.clear();
    g_Told.clear();
}

int ReloadParamFile()
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_bLoaded)
        return 0;
    return LoadLocked(g_szPath);
}

int ParamExists(const char* pszKey)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    NoteAsked(pszKey);
    if (!EnsureLoaded())
        return 0;
    return (pszKey && g_Params.count(pszKey)) ? 1 : 0;
}

int ParamHasIndex(const char* pszKey, unsigned int nIndex)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    return FindValue(pszKey, nIndex) ? 1 : 0;
}

int GetParamInt(const char* pszKey, unsigned int nIndex, int nDefault)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    const rvm::string* pValue = FindValue(pszKey, nIndex);
    int nValue = nDefault;
    if (pValue)
        ReadTold(pszKey, nIndex, *pValue, &nValue);
    return nValue;
}

float GetParamFloat(const char* pszKey, unsigned int nIndex, float fDefault)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    const rvm::string* pValue = FindValue(pszKey, nIndex);
    float fValue = fDefault;
    if (pValue)
        ReadTold(pszKey, nIndex, *pValue, &fValue);
    return fValue;
}

const char* GetParamString(const char* pszKey, unsigned int nIndex, const char* pszDefault)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    const rvm::string* pValue = FindValue(pszKey, nIndex);
    return pValue ? pValue->c_str() : pszDefault;
}

int GetParamIntOrMax(const char* pszKey, unsigned int nIndex)
{
    return GetParamInt(pszKey, nIndex, PARAM_INT_MAX);
}

float GetParamFloatOrMax(const char* pszKey, unsigned int nIndex)
{
    return GetParamFloat(pszKey, nIndex, PARAM_FLOAT_MAX);
}

const char* GetParamStringOrNotFound(const char* pszKey, unsigned int nIndex)
{
    return GetParamString(pszKey, nIndex, PARAM_KEY_NOT_FOUND);
}

int GetParamStrings(FILE*, const char* pszKey, rvm::vector<rvm::string>& values)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    NoteAsked(pszKey);
    values.clear();
    if (!EnsureLoaded())
        return 0;
    auto it = pszKey ? g_Params.find(pszKey) : g_Params.end();
    if (it == g_Params.end())
        return 0;
    values = it->second;
    return 1;
}

int WasParamAsked(const char* pszKey)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    return pszKey && g_Asked.count(std::string_view(pszKey)) ? 1 : 0;
}

int IsDebugKey()
{
    return GetParamInt("DEBUG_KEY", 0, 0) == 1 ? 1 : 0;
}

int IsDemoPlayAvailable(int n)
{
    char szKey[32];
    snprintf(szKey, sizeof(szKey), "DEMOPLAY%02d", n);
    if (!ParamExists(szKey))
        return 0;
    char szName[32];
    char szPath[64];
    snprintf(szName, sizeof(szName), "ReplayDemo%02d.dat", n);
    snprintf(szPath, sizeof(szPath), ".\\GameData\\Title\\%s", szName);
    if (IsPackFileExist(szPath))
        return 1;
    // The key asks for the demo: the attract loop passing it over is no choice of the user's.
    ReportDataError(szPath, "#%s asks for this demo, which is missing or cannot be read: it is passed over", szKey);
    return 0;
}

// A value of the key that holds a number, read into *pValue; else *pValue keeps its default.
template <class T>
void ReadStartupValue(const rvm::vector<rvm::string>& values, const char* pszKey, size_t nIndex, T* pValue)
{
    if (nIndex >= values.size())
        return;
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    ReadTold(pszKey, (unsigned int)nIndex, values[nIndex], pValue);
}

void ReadStartupParams(int* pnScreenSetting, int* pnObjFlashTime, float* pfEnemyBulletSpeed, float* pfMMCanonSpeed)
{
    // The stream is handed over as the original did; the values come from the map.
    FILE* fp = HostFOpen(PARAM_FILE_PATH, "r");
    rvm::vector<rvm::string> values;
    *pnScreenSetting = 0;
    // A key with fewer values than read leaves the missing positions at their defaults.
    if (GetParamStrings(fp, "SCREEN_SETTING", values))
        ReadStartupValue(values, "SCREEN_SETTING", 0, pnScreenSetting);
    if (GetParamStrings(fp, "OBJ_FLASH_TIME", values))
        ReadStartupValue(values, "OBJ_FLASH_TIME", 0, pnObjFlashTime);
    if (GetParamStrings(fp, "ENEMY_BULLET_SPEED", values))
        for (size_t i = 0; i < 3; i++)
            ReadStartupValue(values, "ENEMY_BULLET_SPEED", i, &pfEnemyBulletSpeed[i]);
    if (GetParamStrings(fp, "M_M_CANON_SPEED", values))
        for (size_t i = 0; i < 2; i++)
            ReadStartupValue(values, "M_M_CANON_SPEED", i, &pfMMCanonSpeed[i]);
    if (fp)
        fclose(fp);
}

// The logging flag's own reading: the log sits below the parameters, so its switch is read here.
int ReadLoggingFlag()
{
    int bOn = GetParamInt("DEBUG_PRIM", 0, 0) == 1 ? 1 : 0;
    SetLoggingFlag(bOn);
    return bOn;
}
