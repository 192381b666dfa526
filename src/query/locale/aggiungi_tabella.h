#pragma once

// "Aggiungi tabella" of the local window: the archive window's dialog, the table chosen as a
// Paradox file from disk; the table row keeps the file's folder (below the data folder
// relative to it, otherwise absolute) in its Condizione.

#include "query/finestre/dialoghi_tabelle.h"

namespace query {

class TAggiungiForm : public TIBAggForm
{
    Q_OBJECT

public:
    TAggiungiForm(const QString& ditta, const QString& cartellaDati,
                  const QString& cartellaTabella, const QString& tabella,
                  const TDefinizione& definizione, QWidget* parent = nullptr);

    QLineEdit* EditCartella;

    // "Tabella da aggiungere": the open-file dialog in the data folder.
    void ButtonTabellaClick() override;
    // The chosen file: refused when it is the starting table or a table already linked.
    void ScegliFile(const QString& percorso);

    void done(int esito) override;

private:
    QString CartellaAssoluta(const QString& testo) const;
    QString dati_, cartellaTabella_, tabella_, cartella_;
};

} // namespace query
