/*
 * Passes each step the base class asks for to the callable that MontaFrame() bound to a frame. A
 * callable stays empty when the frame lacks that member or MontaFrame() has not run yet; the test
 * before each call turns the step into nothing, where calling would throw std::bad_function_call.
 */
#include "core/windows/finestra_record_frame.h"

namespace core {

TFinestraRecordFrame::~TFinestraRecordFrame() = default;

void TFinestraRecordFrame::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                       QHash<QString, QVariant>& valori,
                                                       QString& sommario)
{
    if (criteri_)
        criteri_(sql, valori, sommario);
}

void TFinestraRecordFrame::AnnullaCriteriDiRicerca()
{
    if (annullaCriteri_)
        annullaCriteri_();
}

void TFinestraRecordFrame::SettaPerInserimento(const QString& chiave)
{
    if (inserimento_)
        inserimento_(chiave);
}

void TFinestraRecordFrame::AbilitaVista(bool abilita)
{
    if (abilitaVista_)
        abilitaVista_(abilita);
}

void TFinestraRecordFrame::AbilitaEdit(bool abilita)
{
    if (abilitaEdit_)
        abilitaEdit_(abilita);
}

void TFinestraRecordFrame::AbilitaRicerche(bool abilita)
{
    if (abilitaRicerche_)
        abilitaRicerche_(abilita);
}

} // namespace core
