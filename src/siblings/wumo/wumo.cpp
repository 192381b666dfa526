// libwumo.so: the print library. Loaded by name for one call and unloaded afterwards, so
// everything a call makes is gone before the call returns. No exception leaves an entry:
// a failure answers non-zero and leaves its reason for WumoUltimoErrore.

#include "api/wumo_api.h"
#include "siblings/wumo/azioni.h"
#include "siblings/wumo/lavoro.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/lookup/richiesta_qor.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/applicazione.h"
#include "platform/db/db.h"
#include "platform/db/mem_table.h"
#include "platform/os/paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace wumo {

namespace {

QString& UltimoErrore()
{
    static QString testo;
    return testo;
}

// The project a job names could not be read: the caller tells its user so in its own words.
class ProgettoRifiutato : public core::ErroreUtente
{
public:
    using core::ErroreUtente::ErroreUtente;
};

bool Vero(const QString& s)
{
    const QString v = s.trimmed().toUpper();
    return v == u"1" || v == u"S" || v == u"SI" || v == u"TRUE" || v == u"-1";
}

// Runs one call: an application object for a host that is not a Qt program, every failure
// turned into the answer and its reason.
int32_t Chiamata(const std::function<void()>& lavoro)
{
    UltimoErrore().clear();
    try {
        const std::unique_ptr<QApplication> app = core::ApplicazionePerLaChiamata("wumo");
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            throw core::ErroreUtente(
                QStringLiteral("La stampa richiede un programma con finestre."));
        }
        lavoro();
        return 0;
    } catch (const ProgettoRifiutato& e) {
        UltimoErrore() = e.messaggio();
        return kWumoProgettoRifiutato;
    } catch (const core::ErroreUtente& e) {
        UltimoErrore() = e.messaggio();
    } catch (const db::Error& e) {
        UltimoErrore() = core::TestoErroreArchivio(e);
    } catch (const std::exception& e) {
        UltimoErrore() = QStringLiteral("Errore interno della libreria di stampa: ") +
                         QString::fromLocal8Bit(e.what());
    } catch (...) {
        UltimoErrore() = QStringLiteral("Errore interno della libreria di stampa.");
    }
    return 1;
}

QString Percorso(const QString& memorizzato)
{
    return os::nativePath(memorizzato.trimmed());
}

// The archive PDF of a preview or print, written before the window opens. False when the user
// stopped it: the print stops there, as a stopped print shows and sends nothing.
bool PdfStorico(const Stampa& s, const core::TRichiestaStampa& r)
{
    if (r.GeneraPDFStorico && r.FilePDFStorico && !r.FilePDFStorico->isEmpty())
        return ScriviPdf(s, Percorso(*r.FilePDFStorico)) > 0;
    return true;
}

void EseguiRichiesta(int32_t utente, const char* testo)
{
    core::TRichiestaStampa r;
    QString motivo;
    if (!core::LeggiRichiestaStampa(core::TestoRichiesta(testo), r, motivo))
        throw core::ErroreUtente(QStringLiteral("La richiesta di stampa non è leggibile: ") +
                                 motivo);
    const QString report = Percorso(r.NomeReport);
    if (r.Azione == core::AzioneStampa::EditaReport) {
        ApriProgetto(report);
        return;
    }
    // A print never writes: anything but one SELECT that only reads is refused before an
    // archive is opened.
    if (r.SQLStampa)
        ControllaSQLStampa(*r.SQLStampa);

    Stampa s;
    s.progetto = LeggiProgetto(report);
    s.dati.titolo = r.TitoloStampa;
    const bool tabelle = (r.TabellaTestate && !r.TabellaTestate->isEmpty()) ||
                         (r.TabellaRighe && !r.TabellaRighe->isEmpty());
    if (r.SQLStampa || tabelle) {
        core::TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(utente);
        const QString archivio = r.ParametroArchivio && !r.ParametroArchivio->isEmpty()
                                     ? *r.ParametroArchivio
                                     : QStringLiteral("Archivio Kestrum");
        ctx.ConnettiDatabase0(ctx.CaricaParametro(archivio));
        if (!ctx.IBDatabase1.connected())
            throw core::ErroreUtente(
                QStringLiteral("Impossibile collegarsi all'archivio dei dati da "
                               "stampare."));
        if (r.SQLStampa)
            s.dati.documenti << Documento{
                {}, TabellaDaSQL(ctx.IBDatabase1, *r.SQLStampa, r.ParametriSQL)};
        else
            s.dati.documenti = DocumentiDaTabelle(ctx.IBDatabase1, r.TabellaTestate.value_or(""),
                                                  r.TabellaRighe.value_or(""));
    } else {
        s.dati.documenti << Documento{};
    }

    switch (r.Azione) {
    case core::AzioneStampa::Stampa:
        if (PdfStorico(s, r))
            StampaSuStampante(s, false);
        break;
    case core::AzioneStampa::StampaMultiOpz:
        if (PdfStorico(s, r))
            StampaSuStampante(s, true);
        break;
    case core::AzioneStampa::MailConPDF: {
        // The addresses are checked before anything is written.
        const Mail mail{Indirizzi(r.IndirizzoMail.value_or(QString())),
                        r.OggettoMail.value_or(QString()),
                        r.CorpoMail.value_or(QString()),
                        {}};
        QString pdf = Percorso(r.FileExport.value_or(QString()));
        if (pdf.isEmpty())
            pdf = QDir(Percorso(r.PercorsoTemporaneo.value_or(QDir::tempPath())))
                      .filePath(QStringLiteral("Stampa.pdf"));
        // Stopped, the PDF is not written and nothing is sent.
        if (ScriviPdf(s, pdf) > 0)
            InviaMail(mail, pdf, Vero(r.UsaApplicativoMailDiDefault.value_or(QString())));
        break;
    }
    default: // the preview, also when no action is named: it prints from its window
        if (PdfStorico(s, r))
            MostraAnteprima(s);
        break;
    }
}

void EseguiLavoro(const char* percorso)
{
    Lavoro l = LeggiLavoro(QFile::decodeName(percorso));
    const QString report = Percorso(l.report);
    if (l.azione == u"EditaReport") {
        ApriProgetto(report);
        return;
    }
    Stampa s;
    try {
        s.progetto = LeggiProgetto(report);
    } catch (const core::ErroreUtente& e) {
        throw ProgettoRifiutato(e.messaggio());
    }
    s.dati = std::move(l.dati);
    s.progresso = l.mostraProgressBar;
    if (l.azione == u"Stampa") {
        StampaSuStampante(s, l.mostraPrintDialog);
    } else if (l.azione == u"StampaMultiOpz") {
        StampaSuStampante(s, true);
    } else if (l.azione == u"InvioMail") {
        // The addresses are checked before anything is written.
        const Mail mail{Indirizzi(l.indirizzo), l.oggetto, l.corpo, l.allegati};
        QString pdf = Percorso(l.nomeFile);
        if (pdf.isEmpty()) {
            const QString cartella =
                l.directoryTemp.isEmpty() ? QDir::tempPath() : Percorso(l.directoryTemp);
            pdf = QDir(cartella).filePath(QStringLiteral("Stampa.pdf"));
        }
        if (ScriviPdf(s, pdf) > 0)
            InviaMail(mail, pdf, l.usaApplicativoMail);
    } else if (l.azione == u"Export") {
        if (l.nomeFile.isEmpty())
            throw core::ErroreUtente(
                QStringLiteral("Il lavoro di stampa non indica il file da esportare."));
        Esporta(s, l.tipoFile, Percorso(l.nomeFile), !l.generaImplicitamente, l.mostraSubito);
    } else {
        // "Anteprima" and the library's own window: the preview, which also prints.
        MostraAnteprima(s);
    }
}

void EseguiDati(void* dati, void* cella, bool query)
{
    auto* c = static_cast<core::TCellaContesto*>(cella);
    if (!dati || !c || !c->Contesto)
        throw core::ErroreUtente(QStringLiteral("Dati da stampare non indicati."));
    core::TTabXForm& ctx = *c->Contesto;
    Stampa s;
    s.progetto = LeggiProgetto(Percorso(ctx.GetV(QStringLiteral("NomeReport"))));
    s.dati.titolo = ctx.GetV(QStringLiteral("TitoloStampa"));
    s.dati.documenti << Documento{{},
                                  query ? TabellaDaQuery(*static_cast<db::Query*>(dati))
                                        : TabellaDaMemTable(*static_cast<db::MemTable*>(dati))};
    MostraAnteprima(s);
}

} // namespace

} // namespace wumo

VELMO_EXPORT int32_t VELMO_CALL ShowWumo11UniFormD(int32_t utente, int32_t, const char* richiesta)
{
    return wumo::Chiamata([&] {
        if (!richiesta)
            throw core::ErroreUtente(QStringLiteral("Richiesta di stampa non indicata."));
        wumo::EseguiRichiesta(utente, richiesta);
    });
}

VELMO_EXPORT int32_t VELMO_CALL ShowWumo11XMLFormD(const char* percorso)
{
    return wumo::Chiamata([&] {
        if (!percorso)
            throw core::ErroreUtente(QStringLiteral("File di stampa non indicato."));
        wumo::EseguiLavoro(percorso);
    });
}

VELMO_EXPORT int32_t VELMO_CALL ShowWumo11FormD(void* dati, void* cella)
{
    return wumo::Chiamata([&] { wumo::EseguiDati(dati, cella, true); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowWumo11MemFormD(void* dati, void* cella)
{
    return wumo::Chiamata([&] { wumo::EseguiDati(dati, cella, false); });
}

VELMO_EXPORT void VELMO_CALL WumoUltimoErrore(char16_t* testo, int32_t capacita)
{
    if (!testo || capacita <= 0)
        return;
    const QString& e = wumo::UltimoErrore();
    qsizetype n = std::min<qsizetype>(e.size(), capacita - 1);
    if (n > 0 && n < e.size() && e.at(n - 1).isHighSurrogate())
        --n;
    std::memcpy(testo, e.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    testo[n] = u'\0';
}

static_assert(std::is_same_v<decltype(&ShowWumo11UniFormD), ShowWumo11UniFormDFn>);
static_assert(std::is_same_v<decltype(&ShowWumo11XMLFormD), ShowWumo11XMLFormDFn>);
static_assert(std::is_same_v<decltype(&ShowWumo11FormD), ShowWumo11DatiFn>);
static_assert(std::is_same_v<decltype(&ShowWumo11MemFormD), ShowWumo11DatiFn>);
static_assert(std::is_same_v<decltype(&WumoUltimoErrore), WumoUltimoErroreFn>);
