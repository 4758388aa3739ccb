/*
 * Tests the processor probe by handing ProbeCpu a scripted CPUID function that answers each leaf
 * from a table. This lets the feature word, vendor text and family/model/stepping decoding be
 * checked without the real chip. Probe points g_pCpu at the scripted processor before each call,
 * so FakeCpuId may only run inside Probe. Report text is gathered through Collect, with the line
 * vector passed as the callback context. The last test instead uses the real processor's cached
 * probe and checks that its query functions agree with its report.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "engine/base/CpuInfo.h"

namespace {

// A scripted processor: leaves answer from a table, every call is counted.
struct FakeCpu {
    // Registers per leaf in the order EAX, EBX, ECX, EDX; each vector needs at least four entries
    // because FakeCpuId reads indexes 0 to 3 unchecked.
    std::map<uint32_t, std::vector<uint32_t>> leaves;
    // False makes every call fail, as on a processor without the instruction.
    bool bHasCpuId = true;
    // Counts failed calls too; the no-CPUID test expects exactly one, so the probe stops after its
    // first failed call.
    int nCalls = 0;
};
// FakeCpuId takes no context argument, so it reaches the scripted processor through this pointer,
// which Probe sets.
FakeCpu* g_pCpu = nullptr;

bool FakeCpuId(uint32_t dwLeaf, uint32_t regs[4])
{
    g_pCpu->nCalls++;
    if (!g_pCpu->bHasCpuId) {
        return false;
    }
    // A leaf missing from the table answers all-zero registers.
    auto it = g_pCpu->leaves.find(dwLeaf);
    for (int i = 0; i < 4; i++) {
        regs[i] = it == g_pCpu->leaves.end() ? 0 : it->second[i];
    }
    return true;
}

// Leaf 0 for a vendor text: EAX max leaf, then EBX, EDX, ECX hold the 12 characters.
std::vector<uint32_t> VendorLeaf(uint32_t dwMax, const char* pszVendor)
{
    // The vector order is EAX, EBX, ECX, EDX while the text runs EBX, EDX, ECX, so c is placed
    // before d; pszVendor needs at least 12 bytes.
    uint32_t b, d, c;
    memcpy(&b, pszVendor, 4);
    memcpy(&d, pszVendor + 4, 4);
    memcpy(&c, pszVendor + 8, 4);
    return {dwMax, b, c, d};
}

// bSseRuns tells the probe whether executing an SSE instruction worked; false must drop only
// CPU_FEATURE_SSE_FPU.
CPUPROBE Probe(FakeCpu& cpu, bool bSseRuns = true)
{
    g_pCpu = &cpu;
    CPUPROBE probe;
    ProbeCpu(FakeCpuId, bSseRuns, &probe);
    return probe;
}

void Collect(const char* pszLine, void* pContext)
{
    static_cast<std::vector<std::string>*>(pContext)->push_back(pszLine);
}

}  // namespace

TEST(CpuInfoTest, NoCpuIdGivesZeroWordAndEmptyVendor)
{
    FakeCpu cpu;
    cpu.bHasCpuId = false;
    CPUPROBE probe = Probe(cpu);
    EXPECT_EQ(probe.dwFeatures, 0u);
    EXPECT_STREQ(probe.szVendor, "");
    EXPECT_EQ(probe.nFamily, 0u);
    // One call, which fails, and nothing else is asked.
    EXPECT_EQ(cpu.nCalls, 1);

    std::vector<std::string> lines;
    WriteCpuReport(probe, "Linux", "6.1.0", Collect, &lines);
    // With no feature bits the report has no "CPU supports" lines, only vendor, signature and
    // platform.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "CPU Vendor : \n");
    EXPECT_EQ(lines[1], "Family : 0  Model : 0  Stepping : 0\n");
    EXPECT_EQ(lines[2], "Platform : Linux 6.1.0\n");
}

TEST(CpuInfoTest, IntelStandardBitsAndSignature)
{
    FakeCpu cpu;
    cpu.leaves[0] = VendorLeaf(2, "GenuineIntel");
    // Family 6, model 8, stepping 3; FPU, TSC, MTRR, CMOV, MMX, SSE.
    cpu.leaves[1] = {0x683, 0, 0, (1u << 0) | (1u << 4) | (1u << 12) | (1u << 15) | (1u << 23) | (1u << 25)};
    // 3DNow bits on a non-AMD part: only the plain 3DNow bit counts.
    cpu.leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
    // In extended leaf 0x80000001 EDX, bit 31 is 3DNow, bit 30 its AMD extension and bit 22 AMD's
    // MMX extension; on this Intel part only bit 31 reaches dwFeatures.
    cpu.leaves[0x80000001u] = {0, 0, 0, (1u << 31) | (1u << 30) | (1u << 22)};
    CPUPROBE probe = Probe(cpu);
    EXPECT_STREQ(probe.szVendor, "GenuineIntel");
    // 0x683 decodes as stepping = low nibble 3, model = next nibble 8, family = next nibble 6.
    EXPECT_EQ(probe.nFamily, 6u);
    EXPECT_EQ(probe.nModel, 8u);
    EXPECT_EQ(probe.nStepping, 3u);
    EXPECT_EQ(probe.dwFeatures, (DWORD)(CPU_FEATURE_CPUID | CPU_FEATURE_CPUID_STD | CPU_FEATURE_CPUID_EXT |
                                        CPU_FEATURE_FPU | CPU_FEATURE_TSC | CPU_FEATURE_MTRR | CPU_FEATURE_CMOV |
                                        CPU_FEATURE_MMX | CPU_FEATURE_SSE_MMX | CPU_FEATURE_SSE_FPU |
                                        CPU_FEATURE_3DNOW));
}

TEST(CpuInfoTest, AmdOnlyBitsNeedTheExactVendor)
{
    FakeCpu amd;
    amd.leaves[0] = VendorLeaf(1, "AuthenticAMD");
    // 0x588 is family 5, model 8, stepping 8; no SSE bit in EDX, so CPU_FEATURE_SSE_MMX can only
    // come from the AMD extended bit 22.
    amd.leaves[1] = {0x588, 0, 0, 0};
    amd.leaves[0x80000000u] = {0x80000001u, 0, 0, 0};
    amd.leaves[0x80000001u] = {0, 0, 0, (1u << 31) | (1u << 30) | (1u << 22)};
    CPUPROBE probe = Probe(amd);
    EXPECT_TRUE(probe.dwFeatures & CPU_FEATURE_3DNOW_EXT);
    EXPECT_TRUE(probe.dwFeatures & CPU_FEATURE_SSE_MMX);
    EXPECT_TRUE(probe.dwFeatures & CPU_FEATURE_AMD_SIG_588);
    EXPECT_FALSE(probe.dwFeatures & CPU_FEATURE_SSE_FPU);

    // The signature window is [0x588, 0x600).
    amd.leaves[1] = {0x600, 0, 0, 0};
    // 0x600 is one past the top of the window, 0x5FF its last member and 0x587 just below it.
    EXPECT_FALSE(Probe(amd).dwFeatures & CPU_FEATURE_AMD_SIG_588);
    amd.leaves[1] = {0x5FF, 0, 0, 0};
    EXPECT_TRUE(Probe(amd).dwFeatures & CPU_FEATURE_AMD_SIG_588);
    amd.leaves[1] = {0x587, 0, 0, 0};
    EXPECT_FALSE(Probe(amd).dwFeatures & CPU_FEATURE_AMD_SIG_588);

    // The copy keeps all leaves; only the vendor case differs, so the vendor check is exact and
    // case-sensitive.
    FakeCpu lower = amd;
    lower.leaves[0] = VendorLeaf(1, "AuthenticAmd");
    lower.leaves[1] = {0x588, 0, 0, 0};
    probe = Probe(lower);
    EXPECT_FALSE(probe.dwFeatures & (CPU_FEATURE_3DNOW_EXT | CPU_FEATURE_SSE_MMX | CPU_FEATURE_AMD_SIG_588));
    EXPECT_TRUE(probe.dwFeatures & CPU_FEATURE_3DNOW);
}

TEST(CpuInfoTest, LeafLimitsGateTheLaterLeaves)
{
    FakeCpu cpu;
    // Max standard leaf 0, so leaf 1 is never read: no signature and no standard bits, despite its
    // all-ones EDX.
    cpu.leaves[0] = VendorLeaf(0, "GenuineIntel");
    cpu.leaves[1] = {0x683, 0, 0, 0xFFFFFFFFu};
    // The extended maximum stops short of 0x80000001, so CPU_FEATURE_CPUID_EXT and every extended
    // bit stay off.
    cpu.leaves[0x80000000u] = {0x80000000u, 0, 0, 0};
    cpu.leaves[0x80000001u] = {0, 0, 0, 0xFFFFFFFFu};
    CPUPROBE probe = Probe(cpu);
    EXPECT_EQ(probe.dwFeatures, (DWORD)CPU_FEATURE_CPUID);
    EXPECT_EQ(probe.nFamily, 0u);
}

TEST(CpuInfoTest, SseFpuDroppedWhenSseFaults)
{
    FakeCpu cpu;
    cpu.leaves[0] = VendorLeaf(1, "GenuineIntel");
    // Only the SSE bit; with bSseRuns false, CPU_FEATURE_SSE_MMX stays and CPU_FEATURE_SSE_FPU
    // goes.
    cpu.leaves[1] = {0, 0, 0, 1u << 25};
    CPUPROBE probe = Probe(cpu, false);
    EXPECT_TRUE(probe.dwFeatures & CPU_FEATURE_SSE_MMX);
    EXPECT_FALSE(probe.dwFeatures & CPU_FEATURE_SSE_FPU);
}

TEST(CpuInfoTest, ReportListsFeaturesInOrder)
{
    CPUPROBE probe = {};
    // Sets the low fourteen bits, enough to switch on every line the expected list holds; the list
    // then fixes the order the report writes them.
    probe.dwFeatures = 0x3FFF;
    strcpy(probe.szVendor, "AuthenticAMD");
    probe.nFamily = 5;
    probe.nModel = 8;
    probe.nStepping = 12;
    std::vector<std::string> lines;
    // The platform name and release are joined with a single space.
    WriteCpuReport(probe, "Linux", "6.1.0-18-amd64", Collect, &lines);
    const std::vector<std::string> expected = {
        "CPU Vendor : AuthenticAMD\n",
        "Family : 5  Model : 8  Stepping : 12\n",
        "CPU supports CPUID\n",
        "CPU supports CPUID STD\n",
        "CPU supports CPUID EXT\n",
        "CPU supports MMX\n",
        "CPU supports 3DNOW\n",
        "CPU supports 3DNOW_EXT\n",
        "CPU supports SSE MMX\n",
        "CPU supports SSE FPU\n",
        "CPU supports FPU\n",
        "Platform : Linux 6.1.0-18-amd64\n",
    };
    EXPECT_EQ(lines, expected);
}

TEST(CpuInfoTest, ThisMachineAnswersConsistently)
{
    // The cached probe of the real processor: stable answers, and the queries agree with the
    // report it writes.
    const DWORD dwMmx = HasMMX();
    // The probe is cached, so a repeat query gives the same word.
    EXPECT_EQ(HasMMX(), dwMmx);
    std::vector<std::string> lines;
    WriteCpuReport(Collect, &lines);
    ASSERT_GE(lines.size(), 3u);
    // The no-argument report uses the same cached vendor as GetVendor.
    EXPECT_EQ(lines[0], std::string("CPU Vendor : ") + GetVendor() + "\n");
    // rfind from position 0 returning 0 is a prefix test.
    EXPECT_EQ(lines.back().rfind("Platform : ", 0), 0u);
#if defined(__x86_64__)
    // CPUID, x87 FPU and SSE are part of every x86-64 processor, so these must be nonzero there.
    EXPECT_NE(HasCPUID(), 0u);
    EXPECT_NE(HasFPU(), 0u);
    EXPECT_NE(HasSSEFPU(), 0u);
#endif
}
