/*
 * Searches a grid's table record by record, and column by column within each, for a text the user
 * typed, ignoring case. The position lives in the view and in the caller's variables, so one call
 * can ask for the text and start at the top while a later one resumes just after the selected
 * column. A match ends the walk without moving the record pointer, which lets the next call go on
 * from there.
 */
#include "core/files/ricerca_dato_generico.h"

#include "platform/ui/prompts.h"

namespace core {

namespace {

// The field kinds whose shown text is searched.
bool TestoCercabile(localtables::FieldType Tipo)
{
    using localtables::FieldType;
    // Memo columns are handled apart by the search; kinds that fall to default, such as Logical,
    // are passed over.
    switch (Tipo) {
    case FieldType::Alpha:
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Number:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
        return true;
    default:
        return false;
    }
}

} // namespace

bool RicercaDatoGenerico(RicercaDatoGenericoVista& Vista, QString& Testo, const QString& Modo,
                         int& NumeroRecord, int& Colonna, bool CercaNeiMemo)
{
    const bool Iniziale = Modo == QLatin1String("INIZIALE");
    const bool Successiva = Modo == QLatin1String("SUCCESSIVA");
    if (Iniziale) {
        NumeroRecord = 0;
        Colonna = 0;
        // Emptied before the prompt: a cancelled prompt leaves no text, and the call then ends
        // with false and no message.
        Testo.clear();
        QString Valore;
        if (ui::prompts().input(QStringLiteral("RICERCA PER DATO GENERICO"),
                                QStringLiteral("Inserisci il dato generico:"), Valore)) {
            Testo = Valore;
        }
    }
    Vista.setTotalLabel(QString::number(Vista.recordCount()));
    Vista.setRecordLabel(QStringLiteral("    "));
    if (!Successiva && !(Iniziale && !Testo.isEmpty())) {
        return false;
    }

    Vista.focusGrid();
    // The memo search reads each memo through the data-aware memo control, which must
    // follow the table: the controls are left enabled for it.
    if (!CercaNeiMemo) {
        Vista.disableControls();
    }
    if (Iniziale) {
        Vista.first();
    }
    const QString Cercato = Testo.toUpper();
    bool Trovato = false;
    bool PrimoPasso = true;
    while (!Vista.eof() && !Trovato) {
        int Inizio = 0;
        if (PrimoPasso && Successiva) {
            // With column 2 selected the scan starts at 3. If that is past the last column, the
            // inner loop does nothing and the walk moves to the next record.
            Inizio = Vista.selectedColumn() + 1;
        } else {
            Colonna = 0;
            if (PrimoPasso && Iniziale) {
                NumeroRecord = 0;
                Vista.first();
            }
        }
        PrimoPasso = false;
        Vista.setRecordLabel(QString::number(NumeroRecord + 1));
        for (int c = Inizio; c < Vista.columnCount() && !Trovato; ++c) {
            if (!Vista.columnVisible(c)) {
                continue;
            }
            const localtables::FieldType Tipo = Vista.columnType(c);
            if (Tipo == localtables::FieldType::Memo) {
                if (CercaNeiMemo) {
                    // Lines are compared one at a time, so a text broken across two lines is not
                    // found.
                    for (const QString& Riga : Vista.memoLines(c)) {
                        if (Riga.toUpper().contains(Cercato)) {
                            Trovato = true;
                            break;
                        }
                    }
                }
            } else if (TestoCercabile(Tipo)) {
                Trovato = Vista.columnText(c).toUpper().contains(Cercato);
            }
            if (Trovato) {
                Vista.selectColumn(c);
            }
        }
        if (!Trovato) {
            // Counts from 0 in step with next(), hence the + 1 in the label.
            ++NumeroRecord;
            Vista.next();
        }
    }
    if (!CercaNeiMemo) {
        Vista.enableControls();
    }
    if (!Trovato) {
        ui::prompts().information(Testo + QStringLiteral(" non trovato"));
    }
    return Trovato;
}

} // namespace core
