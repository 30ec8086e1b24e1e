// The console's terminal on a POSIX system: standard input and output driven
// through terminfo and termios. All of its state is this one object, which
// every step takes as its own (as a tty struct would be passed); what the
// signal handlers reach of it is said in terminal_signals_posix.cc. Its
// members are defined by job: the seam, waiting, writing out and keys in
// terminal_posix.cc; terminfo and taking over and giving back in
// terminal_setup_posix.cc; the signal side in terminal_signals_posix.cc.
#pragma once

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_decoder.h"
#include "console/key_queue.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_output.h"
#include "signals/stop_flag.h"

namespace console {

class PosixTerminal final : public Terminal, private OutputSink {
 public:
  // A constructor of its own, so that making one does not value-initialise
  // (zero) its buffers first: only what an update writes into them is ever
  // touched.
  explicit PosixTerminal(const StopFlag& stop);
  // Gives the terminal back if it is still taken, and the signals their
  // previous handlers.
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  const char* Open() override;
  void Close() override;
  void Present(const Screen& screen) override;
  InputEvent ReadInput(KeyQueue& keys, bool wait) override;

 private:
  // Keys: room for the bytes read and not yet decoded, more than the
  // longest key sequence a terminal sends, and for the entry's key strings
  // the decoder asks for (EntryCapabilities). Both are kept small: they
  // lie among the state every run touches.
  static constexpr size_t PendingRoom = 64;
  static constexpr size_t MaxEntryKeys = 32;
  // The signals this terminal handles itself (HandledSignals in
  // terminal_signals_posix.cc): resize, stop and continue.
  static constexpr size_t HandledSignalCount = 3;

  // Waiting and writing out.
  short Wait(int fd, short events, int timeoutMs, bool evenIfFlagged = false);
  bool SignalsPending() const;
  bool BreakSeen() const;
  void WriteAll(const char* bytes, size_t length);
  // The update writer's sink: what it has built goes to the terminal.
  void Send(std::string_view bytes) override;

  // Taking over and giving back.
  void PrepareLeaveSequence();
  void PrepareEnterSequence();
  void SetEditorModes();
  void TakeTerminal();
  void RestoreShellSettings();
  void GiveBackTerminal();
  void LeaveStalledTerminal();
  void RestoreAfterCrash();
  void InstallHandlers();
  void RestoreHandlers();
  void Suspend();
  void ServiceSignals();

  // Size.
  void ReadSize();
  bool TooSmall() const;
  void ShowSizeNotice();

  // Keys.
  void LoadEntryKeys(bool utf8);
  void ReadAvailable();
  InputEvent DecodePending(KeyQueue& keys);
  InputEvent TakeInput(KeyQueue& keys);

  // Signal handlers: they only set flags. OnCrash is the crash path's
  // give-back of the terminal (signals/crash_cleanup.h).
  static void OnCrash();
  static void OnResize(int);
  static void OnStop(int);
  static void OnContinue(int);

  const StopFlag& stop_;  // the program's, set by its signal handlers
  bool open_ = false;
  char problem_[128] = {};  // the sentence Open returned

  // The descriptors' flags as the shell had them; the editor adds O_NONBLOCK.
  int shellInputFlags_ = -1;
  int shellOutputFlags_ = -1;
  // The terminal's own name, to open it anew on the way out of a stall.
  char ownOutputPath_[256] = "";

  // The terminal's modes as the shell had them, and as the editor wants them.
  struct termios shellModes_ {};
  struct termios editorModes_ {};
  bool haveShellModes_ = false;

  // The update writer. Its buffer is the last member (below).
  TerminalOutput writer_;
  OutputBuffer buffer_;

  // Taking over and giving back, prepared at start so that the crash path
  // only has to write them.
  char enterSequence_[256];
  size_t enterLength_ = 0;
  bool taken_ = false;                      // the editor's modes and flags are set
  volatile std::sig_atomic_t entered_ = 0;  // the enter sequence has gone out
  char leaveSequence_[256];
  volatile std::sig_atomic_t leaveLength_ = 0;

  bool noticeShown_ = false;

  // Set by signal handlers.
  volatile std::sig_atomic_t resizePending_ = 0;
  volatile std::sig_atomic_t stopPending_ = 0;
  volatile std::sig_atomic_t continuePending_ = 0;

  bool handlersInstalled_ = false;
  struct sigaction previousActions_[HandledSignalCount] = {};

  // Output stops for good once the terminal has taken nothing for the
  // stalled-output limit while a break was pending.
  bool outputDropped_ = false;
  KeyTime stalledSince_{-1};

  // The terminal went away (a hang-up): reported as a break.
  bool gone_ = false;

  // Keys: the bytes read and not yet decoded, with the times they came.
  uint8_t pendingBytes_[PendingRoom];
  KeyTime pendingTimes_[PendingRoom];
  size_t pendingCount_ = 0;
  KeyTime decodeAgainAt_{-1};  // the decoder waits for more bytes or this time
  KeyTime inputEmptyAt_{};     // see ReadAvailable
  DecoderState keyState_;
  EntryKey entryKeys_[MaxEntryKeys];
  DecoderSettings keySettings_;

  // The one buffer every update is built in: one write() sends an update,
  // or each part of one larger than the buffer. Last, so that the state
  // above lies in as few pages as it can and the buffer's untouched end
  // splits none of it: an update touches only the pages it writes.
  char bufferBytes_[UpdateRoom];
};

}  // namespace console
