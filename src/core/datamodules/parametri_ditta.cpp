/*
 * Copies the current user's company parameters into MemTabX, driven by one table that pairs the
 * caption a parameter is read by with the name it is stored under. CopiaParametriDitta walks that
 * table once, in its order, which is also the order of the stored rows. The warning about the
 * archive is only a text here; showing it is up to the caller.
 */
#include "core/datamodules/parametri_ditta.h"

#include "core/context/tabx_form.h"

namespace core {

namespace {

struct ParametroDitta
{
    const char* didascalia;
    const char* nome;
    bool modulo; // the module data module copies it too
};

constexpr ParametroDitta kParametri[] = {
    {"Archivio Kestrum", "Archivio", true},
    {"Directory bin", "BinDir", true},
    {"Attiva contabilità", "AttivaContabilita", true},
    {"Attiva gestione radiografie", "AttivaRadiografie", false},
    {"Directory contabilità", "ContabDir", true},
    {"Directory tabelle temporanee", "TabTempDir", true},
    {"Directory archivi vecchio anno", "ArchiviVecchioAnno", false},
    {"Directory di lavoro Kestrum", "LavoroDir", false},
    {"Archivio Pendrel Old", "ArchivioPendrelOld", false},
    {"Archivio Brelona FB", "ContabArchivioFB", true},
    {"Standard Contabilità", "StandardContabilita", true},
    {"PercorsoImmagini", "PercorsoImm", true},
};

} // namespace

void CopiaParametriDitta(TTabXForm& ctx, TParametriDitta quali)
{
    const QString utente = QString::number(ctx.GetNumUser());
    for (const ParametroDitta& p : kParametri) {
        // The module copy takes 8 of the 12 rows, the other copy all of them.
        if (quali == TParametriDitta::Modulo && !p.modulo)
            continue;
        // Declared anew for each row: when the read throws, the text is empty and the row is still
        // inserted.
        QString valore;
        try {
            valore = ctx.CaricaParametro(QString::fromUtf8(p.didascalia));
        } catch (const db::Error&) {
        }
        ctx.Inserisci(QStringLiteral("MRV"), QString::fromUtf8(p.nome), {}, valore, {}, {}, {}, {},
                      utente);
    }
}

QString AvvisoArchivioMancante()
{
    return QStringLiteral("Attenzione: l'archivio Kestrum non è stato trovato.\n"
                          "Impossibile procedere");
}

} // namespace core
