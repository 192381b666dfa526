#pragma once

// "Elaborazione Affiancamento Query": appends to a locked local query a further segment, a
// copy of its first segment that may read other tables of the same layout, whose answer the
// engine combines with the first one: stitched on the common fields keeping every key ("Cuci
// con buchi"), keeping only the first segment's keys ("Cuci senza buchi"), or appended.

#include "query/finestre/dialoghi_campi.h"
#include "query/modello/definizione.h"

class QButtonGroup;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace query {

// A row of the tables list: the table the query reads (no letter), then one per linked table
// of the first segment.
struct TTabellaAffiancata
{
    QString NomeTabella;
    QString Lettera;
    QString PercorsoTabella; // a folder text: absolute, "##" below the temporary folder, or
                             // below the data folder
};

// The segment modes, in the order of the radio group, and the texts of their lock rows.
QStringList ModiAffiancamento();
QStringList TestiModiAffiancamento();

// The tables list of a definition whose starting table is `tabella` in the folder text
// `percorso`.
QVector<TTabellaAffiancata> TabelleDaAffiancare(const TDefinizione& d, const QString& tabella,
                                                const QString& percorso);
// The fields of the first segment that can be common (kinds 1, 5, 6), with their selection
// (kind 6 selected).
QVector<std::pair<QString, bool>> CampiDaAffiancare(const TDefinizione& d);
// The folder text of a table's folder: below the data folder relative to it, below the
// temporary folder "##" and the rest, otherwise as it is; with a final separator.
QString TestoCartella(const QString& cartella, const QString& dati, const QString& temporanea);

// Writes the new segment ("&Aggiorna e chiudi"): the first segment's rows of the selected
// fields become common (kind 6), then the head row naming the first table and a copy of the
// first segment, its linked tables taken from the list and its lock row carrying the mode.
// False, with the message, when no field is common.
bool AggiungiSegmentoAffiancato(TDefinizione& d, const QVector<TTabellaAffiancata>& tabelle,
                                const QStringList& comuni, const QString& modo, QString& errore);

// The mode text of the definition's last row ("" when it is none of the three).
QString ModoAffiancamento(const TDefinizione& d);

// Removes the last side-by-side segment: from the head row that follows the last lock row but
// one to the end.
void EliminaUltimoSegmento(TDefinizione& d);

class TAffiancQForm : public TDialogoQuery
{
    Q_OBJECT

public:
    // `affiancata` is the window's side-by-side state: read, and set when a segment is written.
    TAffiancQForm(TDefinizione& definizione, bool& affiancata, const QString& ditta,
                  const QString& cartellaTemporanea, const QString& cartellaDati,
                  const QString& cartellaTabella, const QString& tabella,
                  QWidget* parent = nullptr);

    QButtonGroup* RadioGroupModo;
    QTableWidget* DBGridTabelle;
    QTableWidget* DBGridCampi;
    QLabel* LabelF5;
    QPushButton* ButtonAggiorna;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonHelp;

    // The query's own key among the stored queries (its Codice2): with one, F5 can replace the
    // table the query reads by the answer of another stored query.
    void ImpostaCodiceQuery(int codice2);

    void ButtonAggiornaClick();
    // F4 / double click: a table of the same layout in place of the current row's.
    void ScegliTabellaSostituente();
    // F3 / double click: the current field in or out of the common ones.
    void CambiaSelezione();
    // F5 on the row without a letter: a stored query whose answer, of the same layout, is read
    // in place of the table.
    void ScegliQuerySostituente();
    void MostraHelp();

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    QString Cartella(const QString& testo) const;
    TDefinizione& def_;
    bool& affiancata_;
    QString temp_, dati_, ditta_;
    int codice2_ = 0;
    QVector<TTabellaAffiancata> tabelle_;
};

} // namespace query
