#pragma once

// The list projects the query print writes for the print library: the advanced one, one
// column per shown field of the answer with a totals line, the title, the notes and the page
// number; and the simple one, one text column that prints the lines of the text pages. The
// files are in the Windows code page, lines ended by CR LF, their text expressions quoted by
// the character 168 ("¨").

#include <QList>
#include <QString>
#include <QStringList>

namespace query {

// One field of the printed table as the print sees it.
struct CampoStampa
{
    QString nome;       // as the answer names it
    QString nomeReport; // as the project and the print's data name it (see NomeReportCampo)
    int tipo = 0;       // CodiceTipoCampo
    bool visibile = true;
    int larghezza = 10; // display width, characters
    int decimali = 0;   // of a scaled number
    int tipoRaggruppamento = 0;
    bool totaleAllaFine = false;
};

struct CarattereStampa
{
    QString nome = QStringLiteral("Arial");
    int punti = 10;
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false;
    quint32 colore = 0; // Windows colour: red + 256 green + 65536 blue
};

struct OpzioniProgetto
{
    QList<CampoStampa> campi;  // the printed table, in field order
    QList<int> colonneGriglia; // indexes into campi, in the answer grid's column order
    CarattereStampa carattere;
    bool orizzontale = false;
    bool numeraPagine = true;
    bool memoEstesi = false;
    bool unRecord = false; // the one-record view is printed: no totals line
};

// The name a field takes in the project and in the print's data: the field's own name when it
// is an identifier the expressions read (letters, digits, "_", not starting with a digit),
// else "Campo" + its position from 1.
QString NomeReportCampo(const QString& nome, int posizione);

// Column width W of a field in thousandths of a millimetre.
int LarghezzaColonna(const CampoStampa& c);
// The width field `indice` takes in the list: W, except the value column of the one-record
// view, which gets at most what the list has left beside the name column, so that it is always
// printed (its long values are then cut at the column's edge).
int LarghezzaInElenco(const OpzioniProgetto& o, int indice);
// The width the list may fill: 182000 in portrait, 257800 in landscape.
int LimiteLarghezza(bool orizzontale);
// The shown fields that do not fit the page's width, in field order: the project leaves them
// out and the print says so.
QStringList CampiFuoriPagina(const OpzioniProgetto& o);
// What the user is told of them: the columns left out and, among them, those whose total was
// asked (its total is not printed either). Empty when every column fits.
QString AvvisoCampiFuoriPagina(const OpzioniProgetto& o);
// Whether a field takes part in the totals line (totalled at the end and numeric).
bool CampoTotalizzabile(const CampoStampa& c);

// The expression that prints a field: kind "DETTAGLI" its value, "TOTALI" its column total.
QString FormattazioneCampoReportLSTAvanzato(const CampoStampa& c, const QString& tipo);

// The lines of the two projects (without line ends).
QStringList RigheLstAvanzato(const OpzioniProgetto& o);
QStringList RigheLstStandard(const CarattereStampa& carattere);

// The simple project's list is narrower than the 136 characters a text line holds in most
// fonts: the largest whole point size, not above the chosen one, at which every line of
// `righe` fits the list's width (1 at the least).
int PuntiNellaRiga(const CarattereStampa& carattere, const QStringList& righe);

// Writes a project: its folder made first (one level), the file replaced. core::ErroreUtente
// when the folder or the file cannot be written.
void ScriviProgettoLst(const QString& file, const QStringList& righe);

} // namespace query
