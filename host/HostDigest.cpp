/*
 * Memory blocks and files alike go through one SHA-256 context in the order start, add, finish,
 * and a failure at any step returns a default mark, whose known is false.
 */
#include "host/HostDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
    // A failed allocation shows up here as false, so Add and Finish may run only after this
    // succeeds.
    bool Start() { return ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1; }
    bool Add(const void* bytes, size_t n) { return EVP_DigestUpdate(ctx, bytes, n) == 1; }
    bool Finish(KivHostFileMark* mark) {
        unsigned int n = 0;
        return EVP_DigestFinal_ex(ctx, mark->digest.data(), &n) == 1 && n == mark->digest.size();
    }
};

} // namespace

KivHostFileMark KivHost_MarkOfBytes(const void* bytes, uint64_t length) {
    KivHostFileMark mark;
    DigestContext d;
    // Zero length skips Add, so bytes may then be null; the mark is still known.
    if (!d.Start() || (length && !d.Add(bytes, size_t(length))) || !d.Finish(&mark)) return {};
    mark.size = length;
    mark.known = true;
    return mark;
}

KivHostFileMark KivHost_MarkOfFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before fstat could turn it
    // away.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    KivHostFileMark mark;
    struct stat st {};
    DigestContext d;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && d.Start();
    std::vector<uint8_t> buffer(ok ? 1u << 20 : 0);
    uint64_t total = 0;
    while (ok) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // Counting the bytes digested, not st_size, keeps size and digest in step if the file
        // grows meanwhile.
        total += uint64_t(n);
        ok = d.Add(buffer.data(), size_t(n));
    }
    close(fd);
    if (!ok || !d.Finish(&mark)) return {};
    mark.size = total;
    mark.known = true;
    return mark;
}
