/* Loaded into the compilers and linkers of a build (LD_PRELOAD, through the
 * build's compiler and linker launchers) when ORVALINDE_COMPILER_HUGE_PAGES
 * is on, for fewer page faults, which a virtual machine makes dear:
 * - every large anonymous private mapping they make is offered to the
 *   kernel for transparent huge pages. GCC takes most of its memory this
 *   way, in 2 MiB mappings of its own: with the kernel's default of huge
 *   pages only where asked for, GCC spent a tenth of its time faulting its
 *   memory in, 4 KiB at a time. glibc's malloc is asked the same through
 *   GLIBC_TUNABLES, set beside;
 * - a large file mapped private and writable (GCC's precompiled header,
 *   over 100 MiB, read into its memory as it was written) is mapped in
 *   whole at once rather than a page per fault.
 * The output of the programs does not change. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void *(*mmap_function)(void *, size_t, int, int, int, off_t);

void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset)
{
    /* (The linkers map from several threads.) */
    static mmap_function found;
    mmap_function next = __atomic_load_n(&found, __ATOMIC_RELAXED);
    if (!next) {
        next = (mmap_function)dlsym(RTLD_NEXT, "mmap");
        __atomic_store_n(&found, next, __ATOMIC_RELAXED);
    }
    const size_t large = (size_t)2 << 20;
    if ((flags & (MAP_ANONYMOUS | MAP_SHARED)) == 0 && (flags & MAP_PRIVATE) && (protection & PROT_WRITE) && length >= large)
        flags |= MAP_POPULATE;
    void *mapped = next(address, length, protection, flags, fd, offset);
    /* Thread stacks and reservations stay as they are: huge pages there
     * would only cost memory. */
    const int wanted = MAP_PRIVATE | MAP_ANONYMOUS;
    const int unwanted = MAP_STACK | MAP_NORESERVE | MAP_SHARED;
    if (mapped != MAP_FAILED && (flags & wanted) == wanted && !(flags & unwanted) && length >= large)
        madvise(mapped, length, MADV_HUGEPAGE);
    return mapped;
}

void *mmap64(void *address, size_t length, int protection, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
