/*
 * Measures peak memory by running this same program again as a child, twice for each kind of
 * mapping file: once for a bare parse and once for a load through the plug-in. The parent side
 * starts the children one after another, finds the peak_kib= figure in their output and divides
 * the load's peak by the parse's. The child side does its one job and then prints its high-water
 * mark. Separate processes are needed because that mark does not fall when memory is freed.
 */
#include "MemoryBench.h"

#include "BareParse.h"
#include "BenchFiles.h"
#include "HostCalls.h"
#include "RunProgram.h"
#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/host/XercesSession.h"
#include "norvik/plugin/HostParameters.h"
#include "support/PluginLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// The peak resident set of this process so far, from the kernel's high-water mark.
long peakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The 6 skips the label; strtol then passes over the blanks and stops at the unit after
        // the number.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Runs this program with `arguments` and answers the peak it reports.
long childPeakKib(const std::vector<std::string>& arguments) {
    // The link is resolved in the forked child, which is still this executable, so neither argv[0]
    // nor the working directory matters.
    const ProgramRun run = runProgram("/proc/self/exe", arguments);
    if (run.exitStatus != 0)
        throw std::runtime_error("child " + arguments[0] + " " + arguments[1] +
                                 " failed: " + run.output);
    // The output mixes standard output with standard error, so the marker is searched for anywhere
    // in it; the 9 below is its length.
    const std::size_t at = run.output.find("peak_kib=");
    if (at == std::string::npos)
        throw std::runtime_error("no peak from the child: " + run.output);
    return std::strtol(run.output.c_str() + at + 9, nullptr, 10);
}

} // namespace

std::vector<Ratio> reportPeaks(const DataSet& data) {
    std::vector<Ratio> ratios;
    std::printf("\npeak resident memory, N = %zu, one load per child process\n", data.size);
    for (MappingKind kind : kKinds) {
        const std::size_t k = leafIndex(kind);
        const long bare = childPeakKib({"--peak", "baseline", data.files[k]});
        // The index travels as text and picks the child collector in the new process, so leafIndex
        // must number the kinds as the composite orders its children.
        const long load = childPeakKib({"--peak", "plugin", data.modelNetFile, std::to_string(k)});
        const double ratio = static_cast<double>(load) / static_cast<double>(bare);
        std::printf("  %-7s bare parse %8.1f MiB  plug-in load %8.1f MiB  ratio %6.3f\n",
                    mappingName(kind), static_cast<double>(bare) / 1024.0,
                    static_cast<double>(load) / 1024.0, ratio);
        ratios.push_back({Figure::PeakMemory, formatText("%-7s", mappingName(kind)), ratio});
    }
    return ratios;
}

int runPeakChild(int argc, char** argv) {
    // Opened in both modes, so that its memory counts in both peaks and does not tilt the ratio.
    Norvik::Host::XercesSession xerces;
    const std::string mode = argv[2];
    if (mode == "baseline" && argc == 4) {
        // The bytes held as the plug-in holds them: one buffer of the file and a zero byte.
        const int fd = ::open(argv[3], O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0)
            throw std::runtime_error(std::string("cannot open ") + argv[3]);
        const auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<char[]> buffer(new char[size + 1]);
        std::size_t done = 0;
        // A read may return fewer bytes than asked for, so it is repeated until `size` is reached
        // or a read brings nothing.
        for (ssize_t got; done < size && (got = ::read(fd, buffer.get() + done, size - done)) > 0;)
            done += static_cast<std::size_t>(got);
        ::close(fd);
        buffer[done] = '\0';
        bareDomParse(buffer.get(), done + 1);
    } else if (mode == "plugin" && argc == 5) {
        const Tshost::Support::PluginLibrary plugin(pluginPath());
        const Tshost::Support::Collector composite = plugin.create();
        setParameter(*composite, Norvik::Parameters::kModelNetFile.utf16(),
                     Norvik::Text::toUtf16(argv[3]));
        composite->getChild(std::atoi(argv[4]))->providesEvidence();
    } else {
        std::fprintf(stderr, "usage: peec_bench --peak baseline FILE | plugin MODEL LEAF\n");
        return 2;
    }
    // The buffer or the plug-in is already released here, but the high-water mark still includes
    // it.
    std::printf("peak_kib=%ld\n", peakResidentKib());
    return 0;
}

} // namespace Bench
