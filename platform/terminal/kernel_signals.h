#pragma once
// Signal actions as the kernel keeps them, for the signals the C library
// reserves for itself (glibc: 32 for thread cancellation, 33 for set*id
// across threads) and refuses to hand to a program. A program of one thread
// never uses them, and without a handler they end it with the terminal raw,
// so the program takes them as it takes every other ending signal, through
// the system call itself. Where this build cannot (an architecture whose
// kernel layout is not the one below), the calls do nothing and fail.
#include <cstddef>

namespace platform {

// The kernel's struct sigaction for rt_sigaction on Linux (x86-64, AArch64,
// i386, RISC-V): the restorer returns from a handler through rt_sigreturn.
struct KernelAction {
  void (*handler)(int) = nullptr;
  unsigned long flags = 0;
  void (*restorer)() = nullptr;
  unsigned long mask[64 / (8 * sizeof(unsigned long))] = {};
};

// The signals the C library reserves: from the kernel's first real-time
// signal up to SIGRTMIN (empty when there are none).
int FirstReservedSignal();
int EndOfReservedSignals();  // one past the last

// Reads and sets a signal's action at the kernel: false when refused or
// unsupported. Both async-signal-safe (one system call).
bool KernelActionOf(int sig, KernelAction& action);
bool SetKernelAction(int sig, const KernelAction& action);

// Gives sig its default action and unblocks it, through the system calls
// themselves (glibc's own calls skip its reserved signals), so that a
// pending sig now ends the process by that action. Async-signal-safe.
void DefaultAndUnblockAtKernel(int sig);

}  // namespace platform
