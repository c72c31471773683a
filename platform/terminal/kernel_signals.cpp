/*
 * Reads and sets signal actions by direct system calls where KernelAction fits the kernel's
 * layout; elsewhere the two accessors return false and DefaultAndUnblockAtKernel uses the C
 * library's calls.
 */
#include "platform/terminal/kernel_signals.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__riscv))
#define DVCFG_KERNEL_SIGACTION 1
#endif

namespace {
// The kernel refuses a signal set size other than its own, here 64 bits or 8 bytes.
constexpr std::size_t kMaskBytes = sizeof(KernelAction::mask);
}  // namespace

int FirstReservedSignal() {
#ifdef __SIGRTMIN
  // Without this macro both ends are SIGRTMIN and the range is empty.
  return __SIGRTMIN;
#else
  return SIGRTMIN;
#endif
}

int EndOfReservedSignals() { return SIGRTMIN; }

bool KernelActionOf(int sig, KernelAction& action) {
#ifdef DVCFG_KERNEL_SIGACTION
  return syscall(SYS_rt_sigaction, sig, nullptr, &action, kMaskBytes) == 0;
#else
  (void)sig;
  (void)action;
  return false;
#endif
}

bool SetKernelAction(int sig, const KernelAction& action) {
#ifdef DVCFG_KERNEL_SIGACTION
  return syscall(SYS_rt_sigaction, sig, &action, nullptr, kMaskBytes) == 0;
#else
  (void)sig;
  (void)action;
  return false;
#endif
}

void DefaultAndUnblockAtKernel(int sig) {
#ifdef DVCFG_KERNEL_SIGACTION
  KernelAction dfl;
  dfl.handler = SIG_DFL;
  // The default action goes in before the unblocking, so that a pending signal does not reach the
  // old handler.
  SetKernelAction(sig, dfl);
  unsigned long only[sizeof(KernelAction::mask) / sizeof(unsigned long)] = {};
  // Signal 1 is bit 0. Signal 33 is bit 32: word 0 with 64-bit longs, bit 0 of word 1 with 32-bit
  // ones.
  const unsigned bit = static_cast<unsigned>(sig - 1);
  only[bit / (8 * sizeof(unsigned long))] = 1UL << (bit % (8 * sizeof(unsigned long)));
  syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, only, nullptr, kMaskBytes);
#else
  struct sigaction dflAction {};
  dflAction.sa_handler = SIG_DFL;
  sigemptyset(&dflAction.sa_mask);
  sigaction(sig, &dflAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
#endif
}

}  // namespace platform
