// The file holder (file_holder.cc) run as a second process for a test: it
// holds the file from the constructor until the destructor.
#pragma once

#include <string>

class FileHolderProcess {
 public:
  // sharing and lock as file_holder takes them. Started() says whether it
  // holds the file.
  FileHolderProcess(const std::wstring& path, const wchar_t* sharing, const wchar_t* lock);
  ~FileHolderProcess();
  FileHolderProcess(const FileHolderProcess&) = delete;
  FileHolderProcess& operator=(const FileHolderProcess&) = delete;

  bool Started() const { return started_; }
  // Lets the file go and waits for the holder to end: its exit status.
  unsigned long Release();

 private:
  void* process_ = nullptr;
  void* ready_ = nullptr;
  void* quit_ = nullptr;
  bool started_ = false;
};
