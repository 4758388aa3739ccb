#include "PerfControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace {

const char kCallgrind[] = "callgrind";

// A relative fifo is taken from the folder the process started in: the benchmarks change the
// current folder into their data folders before they time anything.
std::string Absolute(const std::string& strPath)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(strPath, ec);
    return ec ? strPath : path.string();
}

struct PERFFIFOS {
    std::string strControl;  // empty when no profiler is named
    std::string strAck;      // empty without an acknowledgement fifo
};

PERFFIFOS ReadFifos()
{
    PERFFIFOS fifos;
    const char* pszEnv = std::getenv("ZORVA_PERF_CONTROL");
    if (!pszEnv || !*pszEnv)
        return fifos;
    const std::string strEnv = pszEnv;
    if (strEnv == kCallgrind) {
        fifos.strControl = strEnv;
        return fifos;
    }
    const size_t nComma = strEnv.find(',');
    fifos.strControl = Absolute(strEnv.substr(0, nComma));
    if (nComma != std::string::npos)
        fifos.strAck = Absolute(strEnv.substr(nComma + 1));
    return fifos;
}

// Read when the process starts, before any benchmark changes the folder.
const PERFFIFOS g_Fifos = ReadFifos();
int g_nControl = -1;
int g_nAck = -1;
bool g_bOn = false;

bool IsCallgrind()
{
    return g_Fifos.strControl == kCallgrind;
}

void TellCallgrind(bool bOn)
{
#ifdef CALLGRIND_START_INSTRUMENTATION
    if (bOn)
        CALLGRIND_START_INSTRUMENTATION;
    else
        CALLGRIND_STOP_INSTRUMENTATION;
#else
    (void)bOn;
#endif
}

// perf reads its fifo a byte at a time up to the newline, so one open fifo carries every command.
void TellPerf(bool bOn)
{
    if (g_nControl < 0)
        g_nControl = open(g_Fifos.strControl.c_str(), O_WRONLY | O_CLOEXEC);
    if (g_nControl < 0)
        return;
    const char* pszCommand = bOn ? "enable\n" : "disable\n";
    if (write(g_nControl, pszCommand, std::strlen(pszCommand)) < 0 || g_Fifos.strAck.empty())
        return;
    if (g_nAck < 0)
        g_nAck = open(g_Fifos.strAck.c_str(), O_RDONLY | O_CLOEXEC);
    // perf answers "ack\n".
    char szAck[5] = {};
    for (size_t nRead = 0; g_nAck >= 0 && nRead < sizeof szAck - 1;) {
        const ssize_t n = read(g_nAck, szAck + nRead, sizeof szAck - 1 - nRead);
        if (n <= 0)
            break;
        nRead += static_cast<size_t>(n);
    }
}

} // namespace

bool CPerfControl::IsNamed()
{
    return !g_Fifos.strControl.empty();
}

void CPerfControl::Enable(bool bOn)
{
    if (!IsNamed() || bOn == g_bOn)
        return;
    g_bOn = bOn;
    if (IsCallgrind())
        TellCallgrind(bOn);
    else
        TellPerf(bOn);
}
