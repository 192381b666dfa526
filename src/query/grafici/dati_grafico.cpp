/*
 * Turns a query answer into chart data and names the template and texts a chart is drawn with.
 * RigheGrafico flattens the answer into label, series and value rows, and Serie later folds such
 * rows into one grid of sums. The lists of kinds and the tables in ModelloGrafico share their
 * order, so a position in a list is the index of its template. FormuleGrafico quotes the texts and
 * TestoFormula takes the quotes off again.
 */
#include "query/grafici/dati_grafico.h"

#include "core/text/testo_valore.h"

#include <QMap>

#include <algorithm>

namespace query {

QVector<TRigaGrafico> RigheGrafico(core::TDataSet& ds, const QString& campoDescrizione,
                                   const QStringList& campiValori, TOrdineGrafico ordine)
{
    QVector<TRigaGrafico> righe;
    const int descrizione = ds.IndiceCampo(campoDescrizione);
    // Without a label field there are no rows at all, while an unknown value field further down
    // just drops its own series.
    if (descrizione < 0)
        return righe;
    const int n = ds.NumeroRigheTutte();
    // Zero padding makes text order equal record order: with 250 records the seventh label starts
    // "007." and sorts before "010.".
    const int cifre = n <= 99 ? 2 : (n <= 999 ? 3 : 4);
    for (const QString& campo : campiValori) {
        const int valore = ds.IndiceCampo(campo);
        if (valore < 0)
            continue;
        for (int r = 0; r < n; ++r) {
            TRigaGrafico g;
            const core::TCampo& f = ds.Campo(descrizione);
            QString testo = core::TestoValore(ds.ValoreIn(r, descrizione), f.Tipo, f.Decimali);
            if (ordine == TOrdineGrafico::Originale)
                testo = QStringLiteral("%1.").arg(r + 1, cifre, 10, QLatin1Char('0')) + testo;
            // The cut comes after the prefix, so "007." leaves 16 characters of the label. Without
            // a prefix, labels alike in their first 20 characters become one in Serie.
            g.Descrizione1 = testo.left(20);
            g.Descrizione2 = ds.Campo(valore).Nome.left(20);
            g.Valore = ds.ValoreIn(r, valore).toDouble();
            righe << g;
        }
    }
    return righe;
}

const QStringList& TipiUnaSerie()
{
    static const QStringList t{QStringLiteral("Normale"), QStringLiteral("Normale 3D"),
                               QStringLiteral("A linee"), QStringLiteral("A barre"),
                               QStringLiteral("A torta")};
    return t;
}

const QStringList& TipiPiuSerie()
{
    static const QStringList t{QStringLiteral("Normale"),
                               QStringLiteral("Normale 3D"),
                               QStringLiteral("In pila"),
                               QStringLiteral("In pila 3D"),
                               QStringLiteral("Percentuali"),
                               QStringLiteral("Percentuali 3D"),
                               QStringLiteral("A linee"),
                               QStringLiteral("Area"),
                               QStringLiteral("A barre 3D"),
                               QStringLiteral("A torta con torte a dim. fissa"),
                               QStringLiteral("A torta con torte a dim. proporz.")};
    return t;
}

// Vertical picks the second column: several series, kind 2, vertical gives "QGr13VP.RPT". Kinds
// with the same name twice have one layout for both orientations.
QString ModelloGrafico(bool piuSerie, int tipo, bool verticale)
{
    static const char* const una[][2] = {{"QGr01N.RPT", "QGr01VN.RPT"},
                                         {"QGr02N3.RPT", "QGr02VN3.RPT"},
                                         {"QGr03L.RPT", "QGr03VL.RPT"},
                                         {"QGr04B3.RPT", "QGr04B3.RPT"},
                                         {"QGr05T.RPT", "QGr05T.RPT"}};
    static const char* const piu[][2] = {
        {"QGr11N.RPT", "QGr11VN.RPT"}, {"QGr12N3.RPT", "QGr12VN3.RPT"},
        {"QGr13P.RPT", "QGr13VP.RPT"}, {"QGr14P3.RPT", "QGr14VP3.RPT"},
        {"QGr15P.RPT", "QGr15VP.RPT"}, {"QGr16P3.RPT", "QGr16VP3.RPT"},
        {"QGr17L.RPT", "QGr17VL.RPT"}, {"QGr18A.RPT", "QGr18VA.RPT"},
        {"QGr19B.RPT", "QGr19B.RPT"},  {"QGr20TF.RPT", "QGr20TF.RPT"},
        {"QGr21TP.RPT", "QGr21TP.RPT"}};
    const int v = verticale ? 1 : 0;
    if (!piuSerie && tipo >= 0 && tipo < 5)
        return QString::fromLatin1(una[tipo][v]);
    if (piuSerie && tipo >= 0 && tipo < 11)
        return QString::fromLatin1(piu[tipo][v]);
    return {};
}

// An empty axis text becomes a quoted blank, which TestoFormula trims to nothing, so the chart
// shows no title for that axis.
QStringList FormuleGrafico(const QString& titolo, const QString& asseX, const QString& asseY,
                           const QString& asseZ)
{
    const auto asse = [](const char* nome, const QString& testo) {
        return testo.isEmpty() ? QStringLiteral("' '")
                               : QStringLiteral("'Asse %1: %2'").arg(QLatin1String(nome), testo);
    };
    return {titolo.isEmpty() ? QStringLiteral("'Senza titolo '")
                             : QLatin1Char('\'') + titolo + QLatin1Char('\''),
            asse("X", asseX), asse("Y", asseY), asse("Z", asseZ)};
}

QString TestoFormula(const QString& formula)
{
    QString t = formula;
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        t = t.mid(1, t.size() - 2);
    return t.trimmed();
}

// Rows (B, S, 2), (A, S, 1), (B, S, 3) give the labels A, B and for S the values 1, 5.
TSerieGrafico Serie(const QVector<TRigaGrafico>& righe)
{
    TSerieGrafico s;
    QMap<QString, int> etichette;
    for (const TRigaGrafico& r : righe) {
        etichette.insert(r.Descrizione1, 0);
        if (!s.Nomi.contains(r.Descrizione2))
            s.Nomi << r.Descrizione2;
    }
    // The map returns its keys sorted; its values are then reused to hold each label's position.
    s.Etichette = etichette.keys();
    for (int i = 0; i < s.Etichette.size(); ++i)
        etichette[s.Etichette[i]] = i;
    // The grid starts at zero, so a label missing from a series still has a value and all series
    // have equal length.
    s.Valori.fill(QVector<double>(s.Etichette.size(), 0.0), s.Nomi.size());
    for (const TRigaGrafico& r : righe)
        s.Valori[s.Nomi.indexOf(r.Descrizione2)][etichette.value(r.Descrizione1)] += r.Valore;
    return s;
}

} // namespace query
