/*
 * Times named sections in real milliseconds with timeGetTime, keeping one record per name in a map
 * that a single mutex guards. Begin opens a record's interval, End closes it, adds the elapsed
 * time and counts one run, and FormatReport turns every record into a table; Report writes that
 * table out and then empties the map.
 */
#include "engine/base/ProfileTime.h"

#include <cstdio>
#include <mutex>

#include "engine/base/DebugOut.h"
#include "engine/base/Log.h"
#include "platform/win/Win.h"
#include "rvm/rvm_stl.h"

namespace {

std::mutex g_Lock;
rvm::map<rvm::string, PROFILERECORD> g_Records;

const char* const kRule = "--------------------------------------------\n";

} // namespace

void CProfileTime::Begin(const char* pszName)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // Creates the record on first use. A second Begin before End restarts the clock and drops the
    // open interval.
    PROFILERECORD& rec = g_Records[pszName];
    rec.bRunning = 1;
    rec.dwStart = timeGetTime();
}

void CProfileTime::End(const char* pszName)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    auto it = g_Records.find(pszName);
    if (it == g_Records.end()) {
        RaiseRuntimeAssert("Find(name)", __FILE__, __LINE__);
        return;
    }
    PROFILERECORD& rec = it->second;
    // An End without a running Begin, or a second End, changes nothing.
    if (!rec.bRunning)
        return;
    rec.bRunning = 0;
    rec.nCount++;
    // Unsigned subtraction stays right across a wrap of the millisecond clock: a start of
    // 0xFFFFFFF0 and a now of 0x10 give 32.
    rec.dwTotal += timeGetTime() - rec.dwStart;
}

bool CProfileTime::Find(const char* pszName, PROFILERECORD* pRecord)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    auto it = g_Records.find(pszName);
    if (it == g_Records.end())
        return false;
    *pRecord = it->second;
    return true;
}

rvm::string CProfileTime::FormatReport()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    rvm::string text = kRule;
    text += "    time :    count :      avg : name       \n";
    text += kRule;
    for (const auto& [name, rec] : g_Records) {
        char szRow[512];
        // A record that began but never ended has a count of 0 and averages 0. Otherwise, for
        // example, a total of 50 ms over 4 runs gives 12.5.
        double dAvg = rec.nCount < 1 ? 0.0 : (double)rec.dwTotal / rec.nCount;
        snprintf(szRow, sizeof(szRow), "%8d : %8d : %8.6f : %s\n", (int)rec.dwTotal, rec.nCount, dAvg, name.c_str());
        text += szRow;
    }
    text += kRule;
    return text;
}

void CProfileTime::Report()
{
    rvm::string text = FormatReport();
    DebugOut(text.c_str());
    // FormatReport took and released the lock itself, so taking it here does not deadlock. A
    // record begun between the two locks is cleared unreported.
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Records.clear();
}
