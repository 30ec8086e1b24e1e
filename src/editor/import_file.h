// The import file opened the way each system needs: a FIFO or a pipe is
// read to its end, and nothing is translated on the way.
#pragma once

// Opens the file at path (UTF-8 on Windows) for reading, with reads that
// wait for data; returns the descriptor, or -1 with errno set.
int OpenImportFile(const char* path);
