#pragma once

namespace documents {

// Puts the documents' dialogs behind the seams the document engine reaches them through (the
// choice of an existing document and the date of a new one when invoicing an appointment).
// Each library's entries call it; installs once, later calls change nothing.
void InstallaDialoghiDocumenti();

} // namespace documents
