#pragma once

// The table of the municipalities' cadastral codes (CFCODICICATASTALI) that the fiscal-code
// proposal looks the birthplace up in, and its load from the municipality file. Messages for
// the user are thrown as core::ErroreUtente.

#include "core/context/tabx_form.h"
#include "core/lookup/richiesta_qor.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace clients {

struct TRigaComune
{
    QString CodiceCatastale;
    QString Provincia;
    QString Comune;
};

// The lines of a municipality file: the first line is a header; every further line holds
// "code;province;municipality", fields taken as they stand (a missing one empty, a blank line
// one row of empty fields). Lines may end with CR LF, LF or CR; the text is UTF-8 or the
// Windows code page.
QVector<TRigaComune> LeggiFileComuni(const QByteArray& contenuto);

// The birthplace lookup of the fiscal-code dialog: municipality and province, positioned on
// whichever is given (the apostrophe as the acute accent the table stores).
core::TRichiestaQor RichiestaLuogoNascita(int progetto, const QString& luogo,
                                          const QString& provincia);

class TCodiciCatastali
{
public:
    explicit TCodiciCatastali(core::TTabXForm& contesto) : ctx_(contesto) {}

    // Throws when the table is missing or empty (the user must load the file).
    void VerificaCodiciCatastali();
    // The code of the birthplace in the province (compared in capitals); throws unless
    // exactly one row answers.
    QString CodiceCatastale(const QString& luogo, const QString& provincia);
    // Replaces the table's rows with the file's in one transaction: a load that fails keeps
    // the table as it was. The table is made first when missing. Progress goes to the
    // installed progress window. Answers the rows the table holds afterwards.
    int AggiornaCodiciCatastali(const QVector<TRigaComune>& righe);
    // The same from a file: the reading errors are thrown with their own text.
    int AggiornaCodiciCatastaliDaFile(const QString& percorso);

private:
    core::TTabXForm& ctx_;
};

} // namespace clients
