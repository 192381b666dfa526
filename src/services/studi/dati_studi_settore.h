#pragma once

// The sector-study statistics: every fee note of one accounting line and period spread over the
// sector groups of the services of the treatment cycle it paid (G_STUDIT, G_STUDIR), with the
// group totals of each cycle as they were at its first fee note (G_STUDIGR); the list of the
// result per fee note and group, and the reset of the three tables.
//
// A fee note is found in the services through its identifier, which its instalment keeps in
// CODICEINTERNOPARCELLA: fee-note numbers restart every year and in every line, so a number
// alone may name several fee notes. Money is handled in cents and bound as NUMERIC.

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace core {
class TTabXForm;
} // namespace core

namespace services {

// What the computation and the list work on.
struct TPeriodoStudi
{
    QDate Inizio;
    QDate Fine;
    QString Linea;
    qint64 Tolleranza = 0; // cents
};

// A fee note of the accounting archive, as the computation reads it.
struct TFatturaStudi
{
    int Id = 0;
    QString Linea;
    QDate Data;
    QString Numero;
    qint64 Totale = 0;     // cents
    qint64 Articolo15 = 0; // cents: the part that is not spread
    QString Cliente;
};

// One fee note comes before another of the same cycle: an earlier year first; within a year
// and a line by number (the numbers' digits compared as numbers); across lines of one year by
// date, then by identifier.
bool FatturaPrecedente(const TFatturaStudi& a, const TFatturaStudi& b);

// A sector group's value in a cycle: its order number and code (0 for services without a
// group) and the value in cents.
struct TGruppoCiclo
{
    int Sequenza = 0;
    int Gruppo = 0;
    qint64 Valore = 0;
};

// A share of a fee note given to one group.
struct TQuotaGruppo
{
    int Sequenza = 0;
    int Gruppo = 0;
    qint64 Valore = 0;
};

// The spreading of one fee note over the stored groups of its cycle (in their order): the
// groups the earlier fee notes (`precedenti`, cents) already cover are passed over, the open
// part of the group where they end comes first, then each further group in turn, until what is
// left of `importo` is 10,00 or less. A group the earlier fee notes cover exactly is passed
// over too. When the earlier fee notes cover every group, the whole amount goes to the last
// one; without groups nothing is spread.
QVector<TQuotaGruppo> RipartisciFattura(const QVector<TGruppoCiclo>& gruppi, qint64 precedenti,
                                        qint64 importo);

// A row of the list: one fee note and sector group with the group's share.
struct TRigaDettaglioSettore
{
    QDate Data;
    QString Numero;
    int Gruppo = 0;
    QString Descrizione;
    qint64 Valore = 0; // cents
};

class TDatiStudiSettore
{
public:
    explicit TDatiStudiSettore(core::TTabXForm& contesto) : ctx_(contesto) {}

    // Shows where the run stands: fee note `k` of `n`, with its number and date.
    std::function<void(int k, int n, const TFatturaStudi& fattura)> Avanzamento;

    // The computation over the fee notes of the period and line (the accounting archive is
    // the context's IBDatabase5, connected). The run is one transaction of its own on the
    // main archive, begun when it starts: committed after the last fee note, or taken back
    // whole at any stop. The messages go to the user as they arise. True when the run went to
    // its end.
    bool Elabora(const TPeriodoStudi& periodo);
    // Fee notes the last run left out because the user kept the stored groups of their
    // patient ("No" to the discrepancy question), and those patients.
    int FattureSaltate = 0;
    QSet<QString> PazientiSaltati;

    // The group check of one cycle: writes the cycle's groups when none are stored, otherwise
    // compares the stored ones with the services as they are now. False with the message when
    // they differ (or could not be written).
    bool ConfrontaGruppiSettoreCiclo(const QString& paziente, int ciclo,
                                     const TFatturaStudi& fattura, QString& messaggio);

    // The list: every processed fee note of the period and line with the share of each group,
    // by date, number and group.
    QVector<TRigaDettaglioSettore> DettagliSettore(const QDate& inizio, const QDate& fine,
                                                   const QString& linea);

    // Empties the three tables in one transaction; false with the database's message when it
    // failed (nothing is emptied then).
    bool Azzera(QString& errore);

private:
    struct Istruzioni;
    bool ElaboraFattura(Istruzioni& s, const TFatturaStudi& f, bool& ripeti);

    core::TTabXForm& ctx_;
    Istruzioni* istruzioni_ = nullptr;
};

} // namespace services
