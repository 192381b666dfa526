#pragma once

// The print of a query answer: the options dialog (title, notes, report type and its options)
// and the three ways of printing the table the window shows, all through the print library's
// preview: the advanced list (a column per shown field, totals, title, notes, page number),
// and the text pages printed by the simple list project or by the built-in text-page project.

#include "core/errori/guardia.h"
#include "query/stampa/pagine_testo.h"
#include "query/stampa/progetto_lst.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QVariant>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace core {
class TDataSet;
class TStQorStampa;
} // namespace core

namespace query {

class TCodiciRaggruppa;

class TTitStForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // Reads the six settings of the section `Sezione` of `impostazioni`.
    TTitStForm(QWidget* owner, QString& Titolo, bool& NumeraPagine, const QString& Sezione,
               QString& Note, const QString& impostazioni, const QString& cartellaReport);

    int Esito = 2; // 1 OK, 2 Cancel
    QString MemoEstesi;
    QFont FontDialog1;
    QFont FontBase;
    // The colours of the two fonts (the toolkit's font holds none): window text at first.
    QColor ColoreFont1;
    QColor ColoreBase;

    QLineEdit* EditTitolo;
    QLineEdit* EditNote;
    QLineEdit* EditRighe;
    QLabel* LabelRighe;
    QLineEdit* EditNomeReport;
    QButtonGroup* RadioGroup1;
    QButtonGroup* RadioGroup2;
    QWidget* PannelloOrientamento;
    QCheckBox* CheckNumeraPagine;
    QCheckBox* CheckStampaMemoEstesi;
    QPushButton* ButtonSfoglia;
    QPushButton* ButtonFont;
    QPushButton* ButtonEditReport;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    int TipoReport() const;
    int Orientamento() const;
    // Shows and hides what the report type asks for.
    void ApplicaTipo();
    void ButtonSfogliaClick();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString& titolo_;
    bool& numera_;
    QString& note_;
    QString sezione_, impostazioni_, cartellaReport_;
};

// The table a print reads: the answer or the one-record view.
struct TabellaStampa
{
    QList<CampoStampa> campi;
    QList<int> colonneGriglia;
    int righe = 0;
    std::function<QVariant(int riga, int campo)> valore;
    std::function<QString(int riga, int campo)> testo;
    bool unRecord = false;
};

// The printed table as the answer grid shows it: its fields with their visibility and shown
// width, the grouping type and totals of the order/total codes (not in the one-record view),
// and every row of the answer, read whole first whatever the grid has read so far. Nothing
// when the user stopped the read: nothing is printed then.
std::optional<TabellaStampa> TabellaDaGriglia(const QTableView& griglia, core::TDataSet& ds,
                                              const TCodiciRaggruppa& codici, bool unRecord);

// The print state of a query window and its print button.
class TStampaQuery
{
public:
    TStampaQuery(QWidget* finestra, QString ditta, QString bin, QString lavoro);

    // The settings file of the dialog and of the text pages.
    QString FileImpostazioni;
    // The local-table window's print: its bin folder used as given, the dialog in its own
    // font, a rejected project told without the hint on the totals.
    bool FinestraLocale = false;

    // `fontRisposta`: the font the user chose for the answer, none when left as it was.
    void ButtonStampaClick(const TabellaStampa& tabella, const QString& nomeTabella,
                           const QFont* fontRisposta = nullptr);

    // The print options asked before each print; false when the user cancelled. Tests and the
    // road answer it through the dialog driver.
    bool Avanzamento = true;

    // The print state (kept between presses).
    bool Preparato = false;
    int TipoUltimaStampa = 0;
    bool NumeraPagine = true;
    bool StampaMemoEstesi = false;
    QFont FontStampa;
    QColor ColoreStampa = Qt::black;
    TotaliColonne Totali{};
    QString Titolo, Note;

    // The project's file for a report name (empty: the temporary project).
    QString FileReport(const QString& nome) const;

    // One row handed over of `totale`; false when the user stopped the print.
    using Passo = std::function<bool(int fatti, int totale)>;
    // The advanced list's variables and fields, with the table's rows, the totals line when
    // some shown field is totalled at the end. For the designer (`disegno`) one sample record
    // whose totals are the field's own text; after a text-page print the single line
    // "Riga di prova". False when the user stopped it.
    bool DefinisciReportAvanzato(const TabellaStampa& t, core::TStQorStampa& s, bool disegno,
                                 const Passo& passo = {});

private:
    using Riempi = std::function<bool(core::TStQorStampa&, const Passo&)>;
    void StampaAvanzata(const TabellaStampa& t, const QString& file);
    // `opzioni`: the print options are asked first (the list prints; not the fast text print).
    void StampaTesto(TGenTabStForm& pagine, const QString& file, const QString& titoloAnteprima,
                     bool opzioni);
    void ScriviAvanzato(const TabellaStampa& t, const QString& file, bool orizzontale);
    void EditaReport(const TabellaStampa& t, const QString& nome, bool orizzontale);
    // Hands the project and the data to the print library (azione 3 the preview, 4 the
    // project's editor), the preview after the print options when `opzioni`, the rows handed
    // over under a progress window saying `avanzamento` when the user asked for progress;
    // false, the user told, when it could not, or when the user cancelled the options or the
    // progress.
    bool Esegui(const QString& file, const QString& titolo, const Riempi& riempi, int azione,
                bool opzioni = true, const QString& avanzamento = {});

    QWidget* finestra_;
    QString ditta_, bin_, lavoro_;
};

} // namespace query
