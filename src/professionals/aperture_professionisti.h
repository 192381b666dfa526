#pragma once

// How other windows open the professionals' register on one professional, and wait until it
// closes:
//  - to change him (the documents' and medical reports' "&4. Edita pr."): a business data
//    module of the register's own on the caller's context, the refresh button hidden; an empty
//    code opens the register browsing; a code not in the register is said
//    ("Attenzione: codice professionista inesistente") and the register opens all the same;
//  - to consult him ("&4. Consulta pr."): the caller's business data module, nothing that
//    changes data enabled; a code not in the register is said and the register does not open.
// Both answer the professional the user picked with "&Ritorna" (empty when none was picked:
// a row merely left current is not a choice), which the caller takes back into its
// professional field when it wants to.

#include <QString>

class QWidget;

namespace core {
struct TCellaContesto;
class TUsoDataModuleKestrumF;
} // namespace core

namespace professionals {

QString ApriProfessionistaInModifica(QWidget* owner, core::TCellaContesto* cellaContesto,
                                     const QString& codice);
QString ApriProfessionistaInConsultazione(QWidget* owner,
                                          const core::TUsoDataModuleKestrumF* prestatore,
                                          const QString& codice);

} // namespace professionals
