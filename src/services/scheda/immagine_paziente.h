#pragma once

// Where the services card finds a patient's pictures: the folder named after the patient under
// the practice's picture folder, and its master picture.

#include <QString>

namespace services {

// The patient's picture folder under `base` (with its separator at the end), or empty when
// `base` or the name is empty or the name could lead out of `base`: a name holding "..", "/",
// "\" or ":" names no folder.
QString CartellaImmaginiPaziente(const QString& base, const QString& ragioneSociale);

// The master picture of the patient: the first file of his folder, in name order without case,
// whose name holds "MASTER" in any case; empty when the folder or such a file is missing.
QString FileMasterPaziente(const QString& base, const QString& ragioneSociale);

} // namespace services
