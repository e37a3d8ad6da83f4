// tirn-video as users run it: a launcher that blocks the stop signals at its first
// instruction and starts the program proper, found beside it, with the same arguments and
// environment. The blocked mask survives execve, so a Ctrl-C, SIGTERM or SIGHUP that comes
// while the program's 260-odd shared libraries load and start waits until main has set its
// handlers, instead of killing the process.
//
// Linked static with no C library or C++ runtime: nothing runs before _start, so every
// step is a raw system call.

#ifndef TIRN_PROGRAM_FROM_LAUNCHER
#error "TIRN_PROGRAM_FROM_LAUNCHER must give the program's path from the launcher's folder"
#endif

#if !defined(__x86_64__)
#error "the launcher's entry is written for x86-64 only"
#endif

namespace {

// x86-64 Linux system call numbers and constants.
const long SYS_WRITE = 1;
const long SYS_EXECVE = 59;
const long SYS_EXIT_GROUP = 231;
const long SYS_READLINK = 89;
const long ERR_NO_ENTRY = 2;  // ENOENT
const long ERR_ACCESS = 13;   // EACCES

long call3(long number, long a, long b, long c) {
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c)
                 : "rcx", "r11", "memory");
    return result;
}

long length(const char* text) {
    long n = 0;
    while (text[n] != '\0') n++;
    return n;
}

void say(const char* text) {
    call3(SYS_WRITE, 2, reinterpret_cast<long>(text), length(text));
}

// Appends `text` at `end` without passing `limit`; where the copy ended.
char* append(char* end, const char* limit, const char* text) {
    while (*text != '\0' && end < limit) *end++ = *text++;
    return end;
}

[[noreturn]] void leave(long status) {
    for (;;) call3(SYS_EXIT_GROUP, status, 0, 0);
}

}  // namespace

// Called by _start with the stack as the kernel left it: argc, the arguments, a null, the
// environment, a null.
extern "C" [[noreturn]] __attribute__((used)) void tirnLaunch(long* stack) {
    char** argv = reinterpret_cast<char**>(stack + 1);
    char** environment = argv + stack[0] + 1;

    const long SIZE = 4096;
    char path[SIZE];
    const long self = call3(SYS_READLINK, reinterpret_cast<long>("/proc/self/exe"),
                            reinterpret_cast<long>(path), SIZE);
    if (self <= 0 || self >= SIZE) {
        say("tirn-video: cannot find its own path in /proc/self/exe\n");
        leave(127);
    }
    long folder = self;
    while (folder > 0 && path[folder - 1] != '/') folder--;
    const char* limit = path + SIZE - 1;
    char* end = append(path + folder, limit, TIRN_PROGRAM_FROM_LAUNCHER);
    if (end == limit) {
        say("tirn-video: the program's path is too long\n");
        leave(127);
    }
    *end = '\0';

    const long error = -call3(SYS_EXECVE, reinterpret_cast<long>(path),
                              reinterpret_cast<long>(argv), reinterpret_cast<long>(environment));
    say("tirn-video: cannot start ");
    say(path);
    say(error == ERR_NO_ENTRY ? ": No such file or directory\n"
        : error == ERR_ACCESS ? ": Permission denied\n"
                              : ": it cannot be run\n");
    // As a shell says of a command: 127 not found, 126 found but not runnable.
    leave(error == ERR_NO_ENTRY ? 127 : 126);
}

// The entry: blocks SIGHUP, SIGINT and SIGTERM (bits 0, 1 and 14 of the mask) with
// rt_sigprocmask(SIG_BLOCK, &mask, NULL, 8) before anything else, then hands the stack to
// tirnLaunch on a 16-byte boundary, as the ABI wants at a call.
asm(R"(
    .text
    .globl _start
    .type _start, @function
_start:
    xor %ebp, %ebp
    push $0x4003
    mov $14, %eax
    xor %edi, %edi
    mov %rsp, %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    pop %rax
    mov %rsp, %rdi
    and $-16, %rsp
    call tirnLaunch
    hlt
    .size _start, . - _start
)");
