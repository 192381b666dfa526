#pragma once

// The answer's commands, the same in the archive's query window and in the local one:
// "&Ord./Tot." (order and totals), "So&mma", the answer grid's keys (F3 hides the column, F4
// the base look, F5 the column's grouping of digits, F7 one record and back) and the columns
// the user hid, kept by name. They work on the answer's data set; what differs between the two
// windows (their engines, their one-record views) they ask through TFinestraRisposta.

#include "query/finestre/comandi_definizione.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QEvent;
class QObject;
class QTableView;
class QWidget;

namespace core {
class TDataSet;
}

namespace query {

class TCodiciRaggruppa;

class TFinestraRisposta
{
public:
    // The answer on screen, nullptr when there is none. It may be made anew at every call: no
    // command keeps it past a call of another of these.
    virtual core::TDataSet* DatiRisposta() = 0;
    // The order, totals and grouping codes of the answer's columns.
    virtual TCodiciRaggruppa& CodiciRisposta() = 0;
    // The answer shows; its one-record view shows.
    virtual bool VistaRisposta() const = 0;
    virtual bool UnRecordAttivo() const = 0;
    // "&Ord./Tot." confirmed: the answer read again in the order the codes now say.
    virtual void RiordinaRisposta() = 0;
    // F4: every column of the answer shown again, each at the width it first had.
    virtual void AspettoBaseRisposta() = 0;
    // F5: column `colonna` now groups its digits as `tipo` says (0 none, 1 with decimals, 2
    // whole).
    virtual void RaggruppamentoCambiato(int colonna, int tipo) = 0;
    // F7: the current record, one field a line; and from there back to the answer, where the
    // window lets the user go back.
    virtual void MostraUnRecord() = 0;
    virtual void TornaAllaRisposta() = 0;
    // The answer's look changed (order, columns, grouping): what was prepared from the old one
    // (a print's project) is made again at its next use.
    virtual void RispostaCambiata() = 0;

protected:
    ~TFinestraRisposta() = default;
};

class TComandiRisposta
{
public:
    // `finestra` is the window served, `widget` the same window as the dialogs' owner (they
    // take its font); `griglia` shows the answer; `griglie` are the grids whose keys are the
    // answer's (the answer's and the one-record view's); `ditta` names the company in the
    // dialogs' captions.
    TComandiRisposta(TFinestraRisposta& finestra, QWidget& widget, QTableView& griglia,
                     const QList<QObject*>& griglie, const QString& ditta);

    // The hints of the answer grid's keys, one beside the other in a panel of `finestra`
    // ("PanelBasso", hidden: it shows with the answer).
    static QWidget* CreaPromemoria(QWidget& finestra);

    // "&Ord./Tot.": the dialog, then, confirmed, the answer in its new order with the columns
    // the user sees kept, hidden and as wide as they were.
    void Ordina();
    // "So&mma": the total of a field of the answer.
    void Somma();
    // The keys F3, F4, F5 and F7 let go on the answer's grids.
    void Tasto(int tasto);
    // The grids' events as the window's filter hears them; true when handled.
    bool Filtro(QObject* o, QEvent* e);

    // The columns of the answer the user hid, by field name; hidden again by name.
    QStringList Nascoste() const;
    void Nascondi(const QStringList& nomi);

private:
    TFinestraRisposta& finestra_;
    QWidget& widget_;
    QTableView& griglia_;
    QList<QObject*> griglie_;
    QString ditta_;
    TTastiPremuti tasti_;
};

// The one-record view's rows of one answer record: for each of the `colonne` columns `griglia`
// shows, its name (`nome`) and its text (`testo`) on one line of at most `larghezza`
// characters, line ends turned to blanks; a column for which `aPezzi` holds (a memo shown
// whole) takes as many rows as its text needs, broken at blanks, and one empty row when it is
// empty.
QVector<QPair<QString, QString>> RigheUnRecord(const QTableView& griglia, int colonne,
                                               int larghezza,
                                               const std::function<QString(int)>& nome,
                                               const std::function<QString(int)>& testo,
                                               const std::function<bool(int)>& aPezzi);

} // namespace query
