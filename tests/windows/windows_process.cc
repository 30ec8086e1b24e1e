// The runner over CreateProcessW, anonymous pipes and one thread per pipe,
// so that neither pipe fills while the other is read.
#include "windows_process.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

namespace {

std::wstring Wide(const std::string& utf8) {
  // Going through u8string makes path decode the bytes as UTF-8; a plain std::string would be read
  // in the process's ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument as CommandLineToArgvW reads it back: backslashes are
// literal except before a quote, where each stands doubled.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument still needs quotes, or it would vanish from the line. Without blanks or
  // quotes, backslashes are literal and the text passes unchanged.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two that read back as the backslash, one that
    // escapes the quote. Before other characters the count is unchanged.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose write end the child inherits.
Pipe InheritedPipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("CreatePipe");
  // If the child inherited the read end, closing it here would not leave the pipe without a
  // reader.
  SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Ends when ReadFile fails, as it does once the last write handle is closed and the pipe is
// drained, or when it yields no bytes.
void ReadToEnd(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += Quoted(argument);
  }
  return line;
}

std::filesystem::path BuildPath(const char* path) {
  if (path[0] != '/') return std::filesystem::path(path);
  using ToDos = wchar_t*(CDECL*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
  // Only Wine's kernel32 exports this function; on Windows itself the path stays as it is.
  if (toDos == nullptr) return std::filesystem::path(path);
  wchar_t* dos = toDos(path);
  std::filesystem::path converted(dos);
  // Wine allocates the result on the process heap, and converted already has its own copy.
  HeapFree(GetProcessHeap(), 0, dos);
  return converted;
}

WindowsRun RunWindowsProgram(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, WindowsOutput output) {
  std::vector<std::wstring> words{program.wstring()};
  for (const std::string& argument : arguments) words.push_back(Wide(argument));
  std::wstring commandLine = QuotedCommandLine(words);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  Pipe out = InheritedPipe();
  Pipe err = InheritedPipe();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input;
  start.hStdOutput = out.write;
  start.hStdError = err.write;
  if (output == WindowsOutput::Closed) start.hStdOutput = INVALID_HANDLE_VALUE;
  // Closed before the start, so even the child's first write finds no reader.
  if (output == WindowsOutput::ReaderGone) CloseHandle(out.read);

  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                CREATE_NO_WINDOW, nullptr, folder.c_str(), &start, &process);
  CloseHandle(input);
  // The parent's write ends must go before reading starts, or ReadToEnd would wait forever after
  // the child exits.
  CloseHandle(out.write);
  CloseHandle(err.write);
  if (!started) throw std::runtime_error("CreateProcessW: " + std::to_string(GetLastError()));
  CloseHandle(process.hThread);

  WindowsRun run;
  std::thread outReader;
  if (output == WindowsOutput::Captured)
    outReader = std::thread(ReadToEnd, out.read, std::ref(run.out));
  ReadToEnd(err.read, run.err);
  // The thread appends to run.out, so it must finish before run is returned.
  if (outReader.joinable()) outReader.join();
  // Waiting comes after the reads, since a child blocked on a full pipe would never exit.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  run.status = status;
  CloseHandle(process.hProcess);
  if (output != WindowsOutput::ReaderGone) CloseHandle(out.read);
  CloseHandle(err.read);
  return run;
}
