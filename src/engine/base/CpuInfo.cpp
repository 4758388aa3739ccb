/*
 * Reads the processor's identity and features through CPUID into a CPUPROBE, then answers queries
 * and writes a text report from it. ProbeCpu takes the leaf reader as a parameter: ThisCpu feeds
 * it the real CpuId, while another reader can stand behind it. ThisCpu builds its probe once, on
 * the first query, and every Has/Get function reads that cached copy. WriteCpuReport sends its
 * lines one by one through the caller's callback with its context pointer.
 */
#include "engine/base/CpuInfo.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "platform/win/Win.h"

namespace {

const char AMD_VENDOR[] = "AuthenticAMD";

bool Bit(uint32_t dwValue, int nBit)
{
    // Returns bit nBit of dwValue as a bool.
    return (dwValue >> nBit) & 1u;
}

void ReadStandardLeaf(PFNCPUIDLEAF pfnCpuId, bool bAmd, CPUPROBE* pProbe)
{
    uint32_t r[4] = {};
    if (!pfnCpuId(1, r)) {
        return;
    }
    const uint32_t eax = r[0];
    const uint32_t edx = r[3];
    // Only the base 4-bit fields of leaf 1's eax are read: stepping in bits 0–3, model in 4–7 and
    // family in 8–11.
    pProbe->nFamily = (eax >> 8) & 0xF;
    pProbe->nModel = (eax >> 4) & 0xF;
    pProbe->nStepping = eax & 0xF;
    DWORD f = 0;
    if (Bit(edx, 4)) f |= CPU_FEATURE_TSC;
    if (Bit(edx, 23)) f |= CPU_FEATURE_MMX;
    if (Bit(edx, 15)) f |= CPU_FEATURE_CMOV;
    // Leaf 1's SSE bit sets both SSE flags; ProbeCpu may clear the FPU one afterwards.
    if (Bit(edx, 25)) f |= CPU_FEATURE_SSE_MMX | CPU_FEATURE_SSE_FPU;
    if (Bit(edx, 12)) f |= CPU_FEATURE_MTRR;
    if (Bit(edx, 0)) f |= CPU_FEATURE_FPU;
    // The low 12 bits hold family, model and stepping, so family 5, model 8, stepping 8 gives
    // 0x588 and the range test covers all three at once.
    const uint32_t dwSignature = eax & 0xFFF;
    if (bAmd && dwSignature >= 0x588 && dwSignature < 0x600) f |= CPU_FEATURE_AMD_SIG_588;
    pProbe->dwFeatures |= f;
}

void ReadExtendedLeaves(PFNCPUIDLEAF pfnCpuId, bool bAmd, CPUPROBE* pProbe)
{
    uint32_t r[4] = {};
    // Leaf 0x80000000 returns the highest extended leaf in eax, which must exceed 0x80000000
    // before leaf 0x80000001 may be read.
    if (!pfnCpuId(0x80000000u, r) || r[0] <= 0x80000000u) {
        return;
    }
    pProbe->dwFeatures |= CPU_FEATURE_CPUID_EXT;
    if (!pfnCpuId(0x80000001u, r)) {
        return;
    }
    const uint32_t edx = r[3];
    if (Bit(edx, 31)) pProbe->dwFeatures |= CPU_FEATURE_3DNOW;
    // Bits 30 and 22 of this leaf count only on AMD.
    if (bAmd && Bit(edx, 30)) pProbe->dwFeatures |= CPU_FEATURE_3DNOW_EXT;
    if (bAmd && Bit(edx, 22)) pProbe->dwFeatures |= CPU_FEATURE_SSE_MMX;
}

const CPUPROBE& ThisCpu()
{
    // SSE is part of the x86-64 base, and the system saves its state: an SSE instruction
    // always executes here.
    static const CPUPROBE s_probe = [] {
        CPUPROBE probe;
        ProbeCpu(CpuId, true, &probe);
        return probe;
    }();
    return s_probe;
}

// The format attribute lets the compiler check the arguments against pszFormat.
void WriteLine(PFNREPORTLINE pfnWrite, void* pContext, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));

void WriteLine(PFNREPORTLINE pfnWrite, void* pContext, const char* pszFormat, ...)
{
    char szLine[256];
    va_list args;
    va_start(args, pszFormat);
    // Longer output is cut to 255 characters plus the terminator.
    vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    pfnWrite(szLine, pContext);
}

}  // namespace

void ProbeCpu(PFNCPUIDLEAF pfnCpuId, bool bSseRuns, CPUPROBE* pProbe)
{
    // Zeroed first, so a failing leaf 0 leaves an empty vendor and no flags.
    memset(pProbe, 0, sizeof(*pProbe));
    uint32_t r[4] = {};
    if (!pfnCpuId(0, r)) {
        return;
    }
    pProbe->dwFeatures = CPU_FEATURE_CPUID;
    // CPUID leaf 0 gives the vendor string in the order ebx, edx, ecx.
    memcpy(pProbe->szVendor + 0, &r[1], 4);
    memcpy(pProbe->szVendor + 4, &r[3], 4);
    memcpy(pProbe->szVendor + 8, &r[2], 4);
    pProbe->szVendor[12] = '\0';
    // sizeof includes the terminator, so a vendor that only begins with the AMD string does not
    // match.
    const bool bAmd = memcmp(pProbe->szVendor, AMD_VENDOR, sizeof(AMD_VENDOR)) == 0;
    // Leaf 0's eax is the highest standard leaf; leaf 1 is read only when it is at least 1.
    if (r[0] > 0) {
        pProbe->dwFeatures |= CPU_FEATURE_CPUID_STD;
        ReadStandardLeaf(pfnCpuId, bAmd, pProbe);
    }
    ReadExtendedLeaves(pfnCpuId, bAmd, pProbe);
    // With bSseRuns false, SSE FPU is dropped even when leaf 1 reports it.
    if (!bSseRuns) {
        pProbe->dwFeatures &= ~(DWORD)CPU_FEATURE_SSE_FPU;
    }
}

// Each query returns the masked bit, so "present" means nonzero rather than 1.
DWORD HasCPUID() { return ThisCpu().dwFeatures & CPU_FEATURE_CPUID; }
DWORD HasCPUIDStd() { return ThisCpu().dwFeatures & CPU_FEATURE_CPUID_STD; }
DWORD HasCPUIDExt() { return ThisCpu().dwFeatures & CPU_FEATURE_CPUID_EXT; }
DWORD HasTSC() { return ThisCpu().dwFeatures & CPU_FEATURE_TSC; }
DWORD HasMMX() { return ThisCpu().dwFeatures & CPU_FEATURE_MMX; }
DWORD Has3DNow() { return ThisCpu().dwFeatures & CPU_FEATURE_3DNOW; }
DWORD Has3DNowExt() { return ThisCpu().dwFeatures & CPU_FEATURE_3DNOW_EXT; }
DWORD HasSSEMMX() { return ThisCpu().dwFeatures & CPU_FEATURE_SSE_MMX; }
DWORD HasSSEFPU() { return ThisCpu().dwFeatures & CPU_FEATURE_SSE_FPU; }
DWORD HasFPU() { return ThisCpu().dwFeatures & CPU_FEATURE_FPU; }
const char* GetVendor() { return ThisCpu().szVendor; }
unsigned GetFamily() { return ThisCpu().nFamily; }
unsigned GetModel() { return ThisCpu().nModel; }
unsigned GetStepping() { return ThisCpu().nStepping; }

void WriteCpuReport(const CPUPROBE& probe, const char* pszSystem, const char* pszVersion, PFNREPORTLINE pfnWrite,
                    void* pContext)
{
    // Only flags listed here are printed, in this order.
    static const struct {
        DWORD dwBit;
        const char* pszLine;
    } s_lines[] = {
        {CPU_FEATURE_CPUID, "CPU supports CPUID\n"},     {CPU_FEATURE_CPUID_STD, "CPU supports CPUID STD\n"},
        {CPU_FEATURE_CPUID_EXT, "CPU supports CPUID EXT\n"}, {CPU_FEATURE_MMX, "CPU supports MMX\n"},
        {CPU_FEATURE_3DNOW, "CPU supports 3DNOW\n"},     {CPU_FEATURE_3DNOW_EXT, "CPU supports 3DNOW_EXT\n"},
        {CPU_FEATURE_SSE_MMX, "CPU supports SSE MMX\n"}, {CPU_FEATURE_SSE_FPU, "CPU supports SSE FPU\n"},
        {CPU_FEATURE_FPU, "CPU supports FPU\n"},
    };
    WriteLine(pfnWrite, pContext, "CPU Vendor : %s\n", probe.szVendor);
    WriteLine(pfnWrite, pContext, "Family : %u  Model : %u  Stepping : %u\n", probe.nFamily, probe.nModel,
              probe.nStepping);
    for (const auto& line : s_lines) {
        if (probe.dwFeatures & line.dwBit) {
            pfnWrite(line.pszLine, pContext);
        }
    }
    WriteLine(pfnWrite, pContext, "Platform : %s %s\n", pszSystem, pszVersion);
}

void WriteCpuReport(PFNREPORTLINE pfnWrite, void* pContext)
{
    // The system in place of the Windows version: its name and release as the host reports them.
    char szSystem[128];
    char szVersion[128];
    // When the host gives no name, the report falls back to a placeholder and an empty version.
    if (!GetHostSystemName(szSystem, sizeof(szSystem), szVersion, sizeof(szVersion))) {
        snprintf(szSystem, sizeof(szSystem), "%s", "(Unknown System)");
        szVersion[0] = '\0';
    }
    WriteCpuReport(ThisCpu(), szSystem, szVersion, pfnWrite, pContext);
}
