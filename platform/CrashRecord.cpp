/*
 * Writes a text record when a fatal signal arrives, then lets the signal end the process.
 * installCrashRecordHandler() runs beforehand in normal context and fills the shared state: folder
 * path, clock offset and alternate stack. crashHandler() later reads that state through
 * writeRecord(), which builds the file name in a stack buffer and sends section after section to
 * the descriptor. It avoids the heap and stdio because the crash may have struck while either was
 * half updated or locked.
 */
#include "platform/CrashRecord.h"

#include "platform/Folders.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace zendrel::platform
{
namespace
{
    // Everything the handler touches is prepared at installation: no allocation, no locale, no
    // time-zone lookup once a signal arrives.
    char recordFolder[4096] {};
    // Seconds east of UTC; stays 0, giving UTC stamps, when localtime_r() fails.
    long utcOffset = 0;
    // After a stack overflow the thread's own stack has no room left for a handler, so this one is
    // set aside.
    alignas (16) char alternateStack[64 * 1024];

    constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP };

    const char* signalName (int sig)
    {
        switch (sig)
        {
            case SIGSEGV: return "SIGSEGV";
            case SIGBUS:  return "SIGBUS";
            case SIGFPE:  return "SIGFPE";
            case SIGILL:  return "SIGILL";
            case SIGABRT: return "SIGABRT";
            case SIGSYS:  return "SIGSYS";
            case SIGTRAP: return "SIGTRAP";
            default:      return "signal";
        }
    }

    // Writes straight to the file descriptor: write(2) is safe in a signal handler, stdio is not.
    struct RecordWriter
    {
        int fd;

        void text (const char* s) const
        {
            // A failed write loses this piece of text only; later calls still try.
            const auto length = std::strlen (s);
            if (length > 0 && ::write (fd, s, length) < 0)
                return;
        }

        void decimal (unsigned long long value) const
        {
            // Room for the 20 digits of the largest 64-bit value and the final zero.
            char digits[24];
            int n = 0;
            // Runs at least once so that 0 prints as a digit. Digits come out last first: 207
            // fills 7, 0, 2, and the second buffer turns them round.
            do
            {
                digits[n++] = (char) ('0' + value % 10);
                value /= 10;
            } while (value != 0);
            char out[24];
            for (int i = 0; i < n; ++i)
                out[i] = digits[n - 1 - i];
            out[n] = 0;
            text (out);
        }

        void hex (unsigned long long value) const
        {
            // Fixed width: the prefix, 16 digits from the highest four bits down and the final
            // zero make 19 characters. 255 prints as 0x00000000000000ff.
            char out[19] = "0x";
            for (int i = 0; i < 16; ++i)
                out[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xf];
            out[18] = 0;
            text (out);
        }
    };

    // Fills exactly width digits from the right, with leading zeros, and moves the caller's cursor
    // past them without writing a final zero. 7 in width 2 gives 07; digits beyond the width are
    // dropped.
    void appendNumber (char*& at, unsigned value, int width)
    {
        for (int i = width - 1; i >= 0; --i)
        {
            at[i] = (char) ('0' + value % 10);
            value /= 10;
        }
        at += width;
    }

    // Prints the registers as the kernel saved them when the signal struck, not those of the
    // running handler.
    void writeRegisters (const RecordWriter& out, void* context)
    {
#if defined(__x86_64__)
        const auto& registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
        const struct
        {
            const char* name;
            int index;
        } shown[] = { { "rip", REG_RIP }, { "rsp", REG_RSP }, { "rbp", REG_RBP }, { "rax", REG_RAX }, { "rbx", REG_RBX },
                      { "rcx", REG_RCX }, { "rdx", REG_RDX }, { "rsi", REG_RSI }, { "rdi", REG_RDI }, { "r8", REG_R8 },
                      { "r9", REG_R9 },   { "r10", REG_R10 }, { "r11", REG_R11 }, { "r12", REG_R12 }, { "r13", REG_R13 },
                      { "r14", REG_R14 }, { "r15", REG_R15 }, { "eflags", REG_EFL } };
        for (auto& r : shown)
        {
            out.text (r.name);
            out.text (" ");
            out.hex ((unsigned long long) registers[r.index]);
            out.text ("\n");
        }
#elif defined(__aarch64__)
        const auto& m = static_cast<ucontext_t*> (context)->uc_mcontext;
        out.text ("pc ");
        out.hex (m.pc);
        out.text ("\nsp ");
        out.hex (m.sp);
        out.text ("\n");
        // x0 to x30; the context holds sp and pc outside this array.
        for (int i = 0; i < 31; ++i)
        {
            out.text ("x");
            out.decimal ((unsigned) i);
            out.text (" ");
            out.hex (m.regs[i]);
            out.text ("\n");
        }
#else
        juce::ignoreUnused (out, context);
        out.text ("(not recorded on this processor)\n");
#endif
    }

    // The map tells where each module was loaded, so the raw addresses recorded above can be
    // turned into offsets within a binary even when load addresses are randomised.
    void copyMemoryMap (const RecordWriter& out)
    {
        const int maps = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps < 0)
            return;
        char buffer[4096];
        for (;;)
        {
            // The map arrives in pieces, so reading goes on until 0 at its end or a negative count
            // on error.
            const auto count = ::read (maps, buffer, sizeof (buffer));
            if (count <= 0 || ::write (out.fd, buffer, (size_t) count) < 0)
                break;
        }
        ::close (maps);
    }

    void writeRecord (int sig, siginfo_t* info, void* context)
    {
        ::mkdir (recordFolder, 0755);

        char stamp[16];
        formatCrashTime ((long long) ::time (nullptr), utcOffset, stamp);

        // The 64 extra bytes take "/Zendrel-" (9), the stamp (15), a dash and ".dmp" with its zero
        // (5), which leaves at least 34 for the process number.
        char path[sizeof (recordFolder) + 64];
        char* at = path;
        const auto folderLength = std::strlen (recordFolder);
        std::memcpy (at, recordFolder, folderLength);
        at += folderLength;
        std::memcpy (at, "/Zendrel-", 9);
        at += 9;
        std::memcpy (at, stamp, 15);
        at += 15;
        *at++ = '-';
        char pid[24];
        {
            unsigned long long value = (unsigned long long) ::getpid();
            int n = 0;
            do
            {
                pid[n++] = (char) ('0' + value % 10);
                value /= 10;
            } while (value != 0);
            for (int i = n - 1; i >= 0; --i)
                *at++ = pid[i];
        }
        // Five bytes for four characters: the literal's own zero comes along and ends the path.
        std::memcpy (at, ".dmp", 5);

        const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;

        // Nothing is buffered, so if unwinding a damaged stack faults further down, the sections
        // before it are already in the file.
        const RecordWriter out { fd };
        out.text ("Zendrel crash record\nsignal: ");
        out.decimal ((unsigned) sig);
        out.text (" ");
        out.text (signalName (sig));
        out.text ("\ncode: ");
        // A negative code, as for a signal the process sent itself, shows as a large number: -6
        // prints as 4294967290.
        out.decimal ((unsigned) (info != nullptr ? info->si_code : 0));
        out.text ("\naddress: ");
        out.hex ((unsigned long long) (info != nullptr ? info->si_addr : nullptr));
        out.text ("\nprocess: ");
        out.decimal ((unsigned long long) ::getpid());
        out.text ("\n\nregisters:\n");
        if (context != nullptr)
            writeRegisters (out, context);

        out.text ("\nbacktrace:\n");
        // Deeper stacks are cut after the 64 innermost frames. backtrace_symbols_fd() prints to
        // the descriptor, whereas backtrace_symbols() would allocate its result.
        void* frames[64];
        const int depth = ::backtrace (frames, 64);
        ::backtrace_symbols_fd (frames, depth, fd);

        out.text ("\nmemory map:\n");
        copyMemoryMap (out);
        ::close (fd);
    }

    void crashHandler (int sig, siginfo_t* info, void* context)
    {
        const int savedErrno = errno;
        writeRecord (sig, info, context);
        errno = savedErrno;

        // The disposition is back to the default (SA_RESETHAND): raising again ends the process
        // as it would have ended without the handler, core dump included.
        sigset_t unblock;
        // A signal is blocked while its own handler runs; without unblocking it, raise() would
        // leave it pending instead of ending the process here.
        sigemptyset (&unblock);
        sigaddset (&unblock, sig);
        ::sigprocmask (SIG_UNBLOCK, &unblock, nullptr);
        ::raise (sig);
    }
} // namespace

void formatCrashTime (long long utcSeconds, long utcOffsetSeconds, char out[16])
{
    const long long local = utcSeconds + utcOffsetSeconds;
    long long days = local / 86400;
    long long secondsOfDay = local % 86400;
    // Division rounds toward zero, so a time before 1970 borrows a day: -3600 gives day 0 and
    // second -3600, corrected to day -1 and second 82800, which is 23:00 on 31 December 1969.
    if (secondsOfDay < 0)
    {
        secondsOfDay += 86400;
        --days;
    }

    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    // Days now count from 1 March of year 0, which puts the leap day at the end of each year. An
    // era is 400 years, or 146097 days; the other branch makes the division round down for
    // negative days.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = (unsigned) (days - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on span 153 days. Index 0 is March, while 10 and 11 are January and
    // February, which belong to the next calendar year. For 1 January 1970, day 306 gives index
    // 10, hence day 1, month 1 and year 1969 + 1.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = (long long) yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    char* at = out;
    appendNumber (at, (unsigned) year, 4);
    appendNumber (at, month, 2);
    appendNumber (at, day, 2);
    *at++ = '-';
    appendNumber (at, (unsigned) (secondsOfDay / 3600), 2);
    appendNumber (at, (unsigned) (secondsOfDay / 60 % 60), 2);
    appendNumber (at, (unsigned) (secondsOfDay % 60), 2);
    *at = 0;
}

void installCrashRecordHandler (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    // Without room for the path and its final zero, no handler is installed and the signals keep
    // their present action.
    if (path.size() >= sizeof (recordFolder))
        return;
    std::memcpy (recordFolder, path.c_str(), path.size() + 1);

    const auto now = ::time (nullptr);
    struct tm localTime;
    if (::localtime_r (&now, &localTime) != nullptr)
        utcOffset = localTime.tm_gmtoff;

    // The first backtrace loads the unwinder; done now, the handler's own call allocates nothing.
    void* frames[4];
    ::backtrace (frames, 4);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    ::sigaltstack (&stack, nullptr);

    // Installed last: a signal may arrive at once, and the handler needs the path, offset and
    // stack prepared above.
    struct sigaction action {};
    action.sa_sigaction = crashHandler;
    // SA_SIGINFO passes the fault details and registers, and SA_ONSTACK selects the alternate
    // stack. SA_RESETHAND restores the default action on entry, so the same fault inside the
    // handler ends the process instead of recursing.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset (&action.sa_mask);
    for (int sig : handledSignals)
        ::sigaction (sig, &action, nullptr);
}

void installCrashRecordHandler()
{
    installCrashRecordHandler (crashRecordFolder());
}
} // namespace zendrel::platform
