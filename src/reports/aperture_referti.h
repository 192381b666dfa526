#pragma once

// How the documents window reaches the medical-report register: the seam its "&Genera
// referto" calls, filled here when the library starts (the documents room cannot include the
// reports' room, which opens documents itself).

namespace reports {

// Fills the documents window's seam, unless something is already there.
void InstallaReferti();

} // namespace reports
