/* flock as a file system without locks answers it (an NFSv3 mount with no
   lock manager): every call fails with ENOLCK. Preloaded into the real
   programs, it puts them on such a file system on a local disk. */
#include <errno.h>
#include <sys/file.h>

int flock(int fd, int operation) {
  (void)fd;
  (void)operation;
  errno = ENOLCK;
  return -1;
}
