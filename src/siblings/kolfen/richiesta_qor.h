#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The description shown beside a code column, looked up in another table.
struct TDecodificaQor
{
    QString TabellaCol;
    QString ParametroArchivio;
    QString CampoCol;
    QString CampoDec;
    QString Etichetta;
};

struct TCampoRicQor
{
    QString Nome;
    QString Etichetta; // "&" marks the keyboard shortcut
    bool HaDecodifica = false;
    TDecodificaQor Decodifica;
};

struct TPosizioneQor
{
    QString NomeCampo;
    QString ValoreCampo;
};

// A lookup request (the QorForm XML) as the search window uses it.
struct TRichiestaQor
{
    QString NomeTabella;
    QString ParametroArchivio;
    int CodiceProgettoForm = 0;
    int SituazioneForm = 0;
    int CodiceProgetto = 0;
    int SituazioneQorGrid = 0;
    QVector<TCampoRicQor> CampiRic;
    QString FocusIniziale;
    QStringList CampiRitorno;

    bool HaFiltro = false;
    bool HaQuery = false;
    QString Query; // values between acute accents, separated by commas
    bool HaValoreContenuto = false;
    QString ValoreContenuto;
    QString CampoFiltro;

    QVector<TPosizioneQor> PosizionaCampo;

    // The values of the filter's list: the texts between pairs of acute accents. A list
    // written without accents is one value.
    QStringList ValoriQuery() const;
};

// Reads a request. Elements it does not know are skipped; the order of the root's children
// carries no meaning. Answers false, with the reason in `errore`, when the text is not a
// readable request (not XML, no QorForm, no table, no search or return column, a filter
// without its column).
bool LeggiRichiestaQor(const QString& testo, TRichiestaQor& richiesta, QString& errore);

// The request bytes as text: UTF-8, or the Windows code page when they are not valid UTF-8.
QString TestoRichiesta(const char* byte);
