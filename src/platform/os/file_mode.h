#pragma once

#include <QString>

class QFileDevice;

namespace os {

// Gives the open file `target` the permissions of the file at `source` (owner, group,
// others), through its descriptor: a file written aside takes them before anyone can read it
// under its final name. False when either cannot be reached.
bool copyPermissions(const QString& source, QFileDevice& target);

} // namespace os
