#pragma once

// TFinestraRecordFrame: the record window whose frames carry their own part of the record
// window's steps, so that the window need not pass each step on to them. MontaFrame() takes
// the view, edit and search frames in place of Monta() and hands on to them what they have:
//   - the view, edit and search frames' AbilitaControlli(bool): AbilitaVista, AbilitaEdit,
//     AbilitaRicerche;
//   - the edit frame's SettaPerInserimento(key);
//   - the search frame's AggiungiSQLCriteriDiRicerca(lines, values, summary) and
//     AnnullaCriteriDiRicerca().
// A step whose frame has no such member stays the window's own to override, as does any step
// the window does more in.

#include "core/windows/finestra_record.h"

#include <functional>

namespace core {

class TFinestraRecordFrame : public TFinestraRecord
{
    Q_OBJECT

public:
    using TFinestraRecord::TFinestraRecord;
    ~TFinestraRecordFrame() override;

protected:
    template <class Vista, class Edit, class Ricerche>
    void MontaFrame(Vista* vista, Edit* edit, Ricerche* ricerche)
    {
        if constexpr (requires { vista->AbilitaControlli(true); })
            abilitaVista_ = [vista](bool abilita) { vista->AbilitaControlli(abilita); };
        if constexpr (requires { edit->AbilitaControlli(true); })
            abilitaEdit_ = [edit](bool abilita) { edit->AbilitaControlli(abilita); };
        if constexpr (requires { ricerche->AbilitaControlli(true); })
            abilitaRicerche_ = [ricerche](bool abilita) { ricerche->AbilitaControlli(abilita); };
        if constexpr (requires(const QString& chiave) { edit->SettaPerInserimento(chiave); })
            inserimento_ = [edit](const QString& chiave) { edit->SettaPerInserimento(chiave); };
        if constexpr (requires(QStringList & s, QHash<QString, QVariant> & v, QString & m) {
                          ricerche->AggiungiSQLCriteriDiRicerca(s, v, m);
                      })
            criteri_ = [ricerche](QStringList& s, QHash<QString, QVariant>& v, QString& m) {
                ricerche->AggiungiSQLCriteriDiRicerca(s, v, m);
            };
        if constexpr (requires { ricerche->AnnullaCriteriDiRicerca(); })
            annullaCriteri_ = [ricerche] { ricerche->AnnullaCriteriDiRicerca(); };
        Monta(vista, edit, ricerche);
    }
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) override;
    void AnnullaCriteriDiRicerca() override;
    void SettaPerInserimento(const QString& chiave) override;
    // The base calls these from the first page change on, before the frames are there.
    void AbilitaVista(bool abilita) override;
    void AbilitaEdit(bool abilita) override;
    void AbilitaRicerche(bool abilita) override;

private:
    std::function<void(bool)> abilitaVista_, abilitaEdit_, abilitaRicerche_;
    std::function<void(const QString&)> inserimento_;
    std::function<void(QStringList&, QHash<QString, QVariant>&, QString&)> criteri_;
    std::function<void()> annullaCriteri_;
};

} // namespace core
