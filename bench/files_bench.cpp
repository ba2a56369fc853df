// Whole-file write then read of a 200 MB handle through the engine (temporary file, fsync,
// rename), against a plain write and read of the same bytes; and a scan of 1000 files,
// against a bare readdir of the same folder. Figures are ratios to the baseline of this run.
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "platform/host/HostText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t kBytes = 200u << 20;
constexpr int kFiles = 1000;

const std::string& Folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivfilesbench.XXXXXX";
        return std::string(mkdtemp(tmpl.data()));
    }();
    return folder;
}

double gPlainSeconds = 0, gPlainScanSeconds = 0;

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PlainWriteRead(const std::string& path, const char* bytes, char* back) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (uint64_t off = 0; off < kBytes;) off += uint64_t(::write(fd, bytes + off, kBytes - off));
    ::close(fd);
    fd = ::open(path.c_str(), O_RDONLY);
    for (uint64_t off = 0; off < kBytes;) off += uint64_t(::read(fd, back + off, kBytes - off));
    ::close(fd);
}

void BM_PlainWriteRead200MB(benchmark::State& state) {
    std::string bytes(kBytes, 'p'), back(kBytes, 0);
    const std::string path = Folder() + "/plain.bin";
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PlainWriteRead(path, bytes.data(), back.data());
        total += Seconds(t0);
        benchmark::DoNotOptimize(back.data());
    }
    gPlainSeconds = total / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kBytes);
    std::remove(path.c_str());
}

void BM_KivFilWriteRead200MB(benchmark::State& state) {
    KivHost_SetCurrentFolder(Folder());
    KivHandle h = KivHandle_Alloc(kBytes);
    std::memset(h->data, 'k', kBytes);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = KivFil_WriteFile(h, "engine.bin");
        KivHandle back = KivFil_ReadFile("engine.bin");
        total += Seconds(t0);
        if (!ok || KivHandle_GetSize(back) != kBytes) state.SkipWithError("write or read failed");
        KivHandle_Free(&back);
    }
    KivHandle_Free(&h);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kBytes);
    state.counters["vs_plain"] =
        gPlainSeconds > 0 ? total / double(state.iterations()) / gPlainSeconds : 0;
    KivFil_DeleteFile("engine.bin");
}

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

void BM_PlainReaddir1000(benchmark::State& state) {
    const std::string& f = ScanFolder();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DIR* d = ::opendir(f.c_str());
        int n = 0;
        while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
        total += Seconds(t0);
        benchmark::DoNotOptimize(n);
    }
    gPlainScanSeconds = total / double(state.iterations());
}

void BM_FolderScan1000(benchmark::State& state) {
    KivHost_SetCurrentFolder(ScanFolder());
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        c_KivFil_FolderScan scan;
        int n = 0;
        while (scan.NextFile()) n += scan.GetName()[0] != 0;
        total += Seconds(t0);
        if (n != kFiles) state.SkipWithError("wrong count");
    }
    state.counters["vs_readdir"] =
        gPlainScanSeconds > 0 ? total / double(state.iterations()) / gPlainScanSeconds : 0;
}

} // namespace

BENCHMARK(BM_PlainWriteRead200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivFilWriteRead200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReaddir1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderScan1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
