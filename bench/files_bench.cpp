// Whole-file write then read of a 200 MB handle through the engine (temporary file, fsync,
// rename), against a plain write and read of the same bytes; and a scan of 1000 files,
// against a bare readdir of the same folder. Figures are ratios to the baseline of this run.
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "host/HostText.h"

#include "bench/KivBenchRatio.h"
#include "host/testing/HostBenchBaselines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t kBytes = 200u << 20;
constexpr int kFiles = 1000;

// The folder is made on the first call and shared by both benchmarks. mkdtemp writes the unique
// name over the X's in tmpl itself, and an empty TMPDIR counts as unset.
const std::string& Folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivfilesbench.XXXXXX";
        return std::string(mkdtemp(tmpl.data()));
    }();
    return folder;
}

void BM_WriteRead200MB(benchmark::State& state) {
    // The engine calls below use bare file names, so the current folder decides where engine.bin
    // lands; the baseline takes a full path.
    KivHost_SetCurrentFolder(Folder());
    KivHandle h = KivHandle_Alloc(kBytes);
    // Filling the buffers here touches their pages before the clock starts, so first-write page
    // faults don't count against either side.
    std::memset(h->data, 'k', kBytes);
    std::string plain(kBytes, 'p'), back(kBytes, 0);
    const std::string plainPath = Folder() + "/plain.bin";
    auto engine = [&] {
        return KivBench_Seconds([&] {
            const bool ok = KivFil_WriteFile(h, "engine.bin");
            KivHandle got = KivFil_ReadFile("engine.bin");
            // This checks success and length only; the bytes read back are not compared.
            if (!ok || KivHandle_GetSize(got) != kBytes)
                state.SkipWithError("write or read failed");
            // Each pass gets its own handle from the read, and its release is timed too; the
            // baseline reuses back.
            KivHandle_Free(&got);
        });
    };
    auto baseline = [&] {
        return KivBench_Seconds([&] {
            KivBaseline_WriteRead(plainPath, plain.data(), back.data(), kBytes);
            benchmark::DoNotOptimize(back.data());
        });
    };
    KivBench_RunRatio(state, engine, baseline, 1, "kivfil", "plain_write_read");
    KivHandle_Free(&h);
    KivFil_DeleteFile("engine.bin");
    std::remove(plainPath.c_str());
}

// A subfolder of its own keeps files of the other benchmark out of the count. The files are empty,
// as only their names matter here.
const std::string& ScanFolder() {
    static const std::string folder = [] {
        const std::string f = Folder() + "/scan";
        std::filesystem::create_directory(f);
        for (int i = 0; i < kFiles; ++i) {
            if (FILE* fp = std::fopen((f + "/Picture " + std::to_string(i) + ".png").c_str(), "wb"))
                std::fclose(fp);
        }
        return f;
    }();
    return folder;
}

void BM_FolderScan1000(benchmark::State& state) {
    const std::string& f = ScanFolder();
    // The scan object is given no path, so the current folder must be set first.
    KivHost_SetCurrentFolder(f);
    auto scan = [&] {
        return KivBench_Seconds([&] {
            c_KivFil_FolderScan s;
            int n = 0;
            while (s.NextFile()) n += s.GetName()[0] != 0;
            // n counts non-empty names, so a file that could not be created above also shows up
            // here as an error.
            if (n != kFiles) state.SkipWithError("wrong count");
        });
    };
    auto baseline = [&] {
        return KivBench_Seconds([&] {
            const int n = KivBaseline_CountEntries(f);
            benchmark::DoNotOptimize(n);
        });
    };
    // Passing kFiles as the operation count gives figures per file, not per scan.
    KivBench_RunRatio(state, scan, baseline, kFiles, "scan", "readdir");
}

} // namespace

BENCHMARK(BM_WriteRead200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FolderScan1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A hand-written main replaces BENCHMARK_MAIN so that the temporary folder, scan files included,
// is removed once all runs are over.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
