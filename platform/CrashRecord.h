#pragma once

// A text crash record for fatal signals, in place of the Windows minidump: signal, code, address,
// registers, backtrace and memory map, written to
// <folder>/Zendrel-YYYYMMDD-HHMMSS-<pid>.dmp (local time). The signal then takes its default
// course (core dump), as without the handler. Failures are silent.

#include <juce_core/juce_core.h>

namespace zendrel::platform
{
// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS and SIGTRAP on an
// alternate stack. The folder is created at crash time, not its parents: without a Desktop
// folder no record is written. Everything the handler needs is prepared here.
void installCrashRecordHandler (const juce::File& folder);
void installCrashRecordHandler();

// Local date and time of a UTC time with a fixed offset, as the record's name shows it:
// "YYYYMMDD-HHMMSS". Pure arithmetic, safe in a signal handler.
void formatCrashTime (long long utcSeconds, long utcOffsetSeconds, char out[16]);
} // namespace zendrel::platform
