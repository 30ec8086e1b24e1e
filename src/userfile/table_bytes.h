// The user table against the file's bytes, the same on every system: the
// records a load hands the slots, and the bytes a write-back writes from the
// slots that are not marked deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "userfile/stop_control.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

// One more record than the table holds shows that a file is too long.
constexpr size_t LoadCapacity = (MaxUsers + 1) * RecordSize;

// Gives the table the whole records of the bytes read as slots 1 to
// RecordCount, each decoded when it is first reached; a file without a
// whole record fails, its sentence naming path (or, with a stop pending,
// counts as the stop).
LoadResult TakeRecords(const StopControl& stop, const std::string& path,
                       std::shared_ptr<const ByteBuffer> bytes, UserTable& table);

// The slots that the write-back keeps.
int CountUnmarked(const UserTable& table);

// The slot whose record is the index-th (from 0) that the write-back keeps.
int UnmarkedSlot(const UserTable& table, size_t index);

// Encodes the unmarked slots, in slot order, into into (room for MaxUsers
// records), each as its fields encode it, the cells behind its short texts
// included: the file's bytes as the write-back writes them. Their count.
size_t EncodeUnmarked(const UserTable& table, uint8_t* into);
