/*
 * Defines the table, record count, change flag and record buffer at namespace scope.
 */
#include "userfile/user_table.h"

UserTableType UserTable;
int16_t RecordCount = 0;
bool Modified = false;
UserRecord RecordBuffer;
