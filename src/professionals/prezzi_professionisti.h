#pragma once

// The price rules of a professional's price list, without widgets: the row proposed from a
// standard service, the fixed net amount of the standard services that fix it, the net cost
// and the price calculator. Every amount and percentage goes through the one rounding
// (ArrotondaValore, two decimals) and is compared in cents, so "12,5" and "12,50" are one
// value; a value counts as given from one cent up.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace professionals {

// A row of PRESTSTD as the price list reads it (null where the archive has no value).
struct TPrestazioneStd
{
    QString Codice;
    QString Descrizione;
    QVariant PrezzoBase, Prezzo1, Prezzo2, Prezzo3, PercentualeStandard, Punteggio;
    QVariant Gruppo, Ord, Esclusione;
};

// Rounded to the cent through the one rounding.
double Arrotonda2(double valore);
// One cent or more.
bool Dato(double valore);
// A standard service whose professional's net amount is fixed (PREZZO2 of one cent or more).
bool PrezzoFisso(const TPrestazioneStd& std);
// The percentage that leaves the professional `netto` out of `prezzo`: 0 when either is
// below one cent.
double PercentualeDaNetto(double prezzo, double netto);
// The professional's net amount: 0 when the percentage is 0.
double Netto(double prezzo, double percentuale);
// The new price list row for a standard service (column -> value, the price list's columns).
QVariantMap RigaProposta(const TPrestazioneStd& std, bool prezziFissi);

// The price calculator: unit price P, the practice's percentage S, the professional's net
// cost N. What is given derives what is missing; with all three the percentage follows price
// and net cost. A percentage of 100 or more leaves nothing to the professional: no price is
// derived from it (Valido false, with the message).
struct TCalcoloPrezzi
{
    double P = 0, S = 0, N = 0;
    bool Valido = true;
    QString Errore;
};
TCalcoloPrezzi CalcolaPrezzi(double p, double s, double n);
extern const QString kPercentualeTroppoAlta;

// A number as the price list's fields show it: the shortest form, decimal comma ("12,5").
QString TestoNumero(double valore);
// A number typed in a price list field: "." taken as the decimal comma; empty or unreadable
// gives nothing.
bool LeggiNumero(const QString& testo, double& valore);

} // namespace professionals
