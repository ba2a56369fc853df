/* Preloaded into the program by window tests: a file system whose flock fails with ENOLCK, as
   some network homes do. */
#include <errno.h>
#include <sys/file.h>

int flock(int fd, int operation) {
    (void)fd;
    (void)operation;
    errno = ENOLCK;
    return -1;
}
