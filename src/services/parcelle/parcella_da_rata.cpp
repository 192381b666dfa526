#include "services/parcelle/parcella_da_rata.h"

#include "api/tesk_api.h"
#include "clients/clienti/clienti_form.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/text/importi.h"
#include "platform/db/db.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"
#include "services/parcelle/scrittura_parcelle.h"

#include <QDate>

#include <memory>
#include <optional>

namespace services {

namespace {

const QString kLibera = QStringLiteral("FT LIBERA");
const QString kSaldo = QStringLiteral("SALDO");
const QString kDaDecidere = QStringLiteral("DaDecidere");
const QString kAltraParcella = QStringLiteral("\rCreare una nuova parcella e sovrascrivere i "
                                              "riferimenti?");
const QString kErroreRiferimenti =
    QStringLiteral("Errore interno durante il salvataggio dei riferimenti parcella:\r");
// How long a write of the instalment waits for a transaction that still holds its row.
constexpr int kAttesaSecondi = 20;

QString Testo(const db::Field& f)
{
    return f.isNull() ? QString() : f.asString().trimmed();
}

qint64 Centesimi(const db::Field& f)
{
    return f.isNull() ? 0 : core::Centesimi(static_cast<long double>(f.asDouble()));
}

std::optional<int> Intero(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asInt();
}

QString Decimale(qint64 centesimi)
{
    return core::TestoNumeroScambio(static_cast<double>(centesimi) / 100.0);
}

// The instalment as committed.
struct Rata
{
    bool Trovata = false;
    QString Paziente;
    QString Intestatario;
    QString Consenso;
    QString Motivo;
    qint64 Pagato = 0;
    qint64 Piano = 0;
    std::optional<int> Pagamento;
    int Ciclo = 0;
    qint64 IdParcella = 0;
    QString NumeroParcella;
    QDate Data;
};

Rata LeggiRata(db::Database& d, const QString& id)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT CODICECLIENTE, INTESTATARIO, CONSENSOTESSERA, MOTIVORATA, PAGATO,"),
        QStringLiteral("  PIANOPAGAMENTO, PAGAMENTO, CICLODICURA, CODICEINTERNOPARCELLA,"),
        QStringLiteral("  NUMEROPARCELLA, DATARATA"), QStringLiteral("FROM G_RATE"),
        QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), id.trimmed().toLongLong());
    q.open();
    Rata r;
    if (q.eof())
        return r;
    r.Trovata = true;
    r.Paziente = Testo(q.field(0));
    r.Intestatario = Testo(q.field(1));
    r.Consenso = Testo(q.field(2));
    r.Motivo = Testo(q.field(3));
    r.Pagato = Centesimi(q.field(4));
    r.Piano = Centesimi(q.field(5));
    r.Pagamento = Intero(q.field(6));
    r.Ciclo = q.field(7).isNull() ? 0 : q.field(7).asInt();
    r.IdParcella = q.field(8).isNull() ? 0 : q.field(8).asInt64();
    r.NumeroParcella = Testo(q.field(9));
    r.Data = q.field(10).isNull() ? QDate() : q.field(10).asDate();
    return r;
}

// The instalment's row lock, held while the object lives.
class Tenuta
{
public:
    Tenuta(core::TDataModuleVelmo& dm, const QString& id) : dm_(dm), id_(id) {}
    ~Tenuta() { Lascia(); }
    bool Prendi() { return dm_.CheckLockRate(id_, true); }
    void Lascia() { dm_.CheckLockRate(QString(), false); }

private:
    core::TDataModuleVelmo& dm_;
    QString id_;
};

// The first row of an accounting setting (empty when none).
QString ImpostazioneContabile(db::Database& d, db::Transaction& t, const QString& nome)
{
    db::Query q(d, t);
    q.setSql(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME=:NOME"));
    q.setString(QStringLiteral("NOME"), nome);
    q.open();
    return q.eof() ? QString() : Testo(q.field(0));
}

// An amount of an accounting setting in cents, written with the decimal comma; 0 when it is
// missing or no number.
qint64 ImportoContabile(db::Database& d, db::Transaction& t, const QString& nome)
{
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(ImpostazioneContabile(d, t, nome));
    return n.Valido ? core::Centesimi(static_cast<long double>(n.Valore)) : 0;
}

// The holder's bank and payment terms in the accounting archive; false when he is not there.
bool LeggiIntestatario(db::Database& d, const QString& intestatario, DatiParcella& dati,
                       std::optional<int>& pagamento)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT CODICEBANCA, DESCRIZIONEBANCA, CODICEBANCAABI,"),
                         QStringLiteral("  CODICESPORTELLOCAB, NCONTOCORRENTE, CODICEPAGAMENTO"),
                         QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), intestatario);
    q.open();
    if (q.eof())
        return false;
    dati.CodiceBanca = Intero(q.field(0));
    dati.Banca = Testo(q.field(1));
    dati.CodiceBancaAbi = Testo(q.field(2));
    dati.CodiceBancaCab = Testo(q.field(3));
    dati.ContoCorrente = Testo(q.field(4));
    pagamento = Intero(q.field(5));
    return true;
}

// Writes the fee note's number and identifier into the instalment (NULL for none), with the
// further assignments `assegna` (",COLUMN=:NAME" each) of `valori`, in a transaction of its own
// that waits for whoever still holds the row. The error is shown; false then.
bool ScriviRiferimenti(db::Database& d, const QString& idRata, const QString& numero,
                       qint64 idParcella, const QStringList& assegna = {},
                       const QVariantMap& valori = {})
{
    try {
        db::Transaction t(d, db::TransactionOptions::waitAtMost(kAttesaSecondi));
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("UPDATE G_RATE SET"),
                             QStringLiteral("NUMEROPARCELLA=:NUMERO,"),
                             QStringLiteral("CODICEINTERNOPARCELLA=:ID_PARCELLA")} +
                 assegna + QStringList{QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
        const bool collegata = idParcella > 0 && !numero.isEmpty();
        q.setValue(QStringLiteral("NUMERO"), collegata ? QVariant(numero) : QVariant());
        q.setValue(QStringLiteral("ID_PARCELLA"), collegata ? QVariant(idParcella) : QVariant());
        for (auto i = valori.cbegin(); i != valori.cend(); ++i)
            q.setValue(i.key(), i.value());
        q.setInt(QStringLiteral("ID"), idRata.trimmed().toLongLong());
        q.execute();
        if (q.rowsAffected() == 0)
            throw db::Error(QStringLiteral("la rata non è più presente in archivio"));
        t.commit();
        return true;
    } catch (const db::Error& e) {
        ui::prompts().error(kErroreRiferimenti + e.text());
        return false;
    }
}

} // namespace

TParcellaDaRata::TParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm,
                                 QWidget* finestra)
    : ctx_(ctx), dm_(dm), finestra_(finestra)
{
}

bool TParcellaDaRata::Esegui(const TRichiestaParcella& richiesta)
{
    ui::Prompts& p = ui::prompts();
    // Held from here on, and read as committed once held: what another operator did to the
    // instalment before (a fee note of his own included) is seen.
    Tenuta tenuta(dm_, richiesta.IdRata);
    if (!tenuta.Prendi()) {
        p.warning(QStringLiteral("Attenzione: la rata selezionata è in uso da parte di un altro "
                                 "utente o è già stata eliminata"));
        return false;
    }
    const Rata rata = LeggiRata(ctx_.IBDatabase1, richiesta.IdRata);
    if (!rata.Trovata) {
        p.warning(QStringLiteral("Attenzione: la rata selezionata è in uso da parte di un altro "
                                 "utente o è già stata eliminata"));
        return false;
    }
    const QString paziente = richiesta.Paziente.isEmpty() ? rata.Paziente : richiesta.Paziente;
    if (rata.Intestatario.isEmpty()) {
        p.warning(QStringLiteral("La rata selezionata non ha l'intestatario"));
        return false;
    }
    if (rata.Consenso.isEmpty() || rata.Consenso == kDaDecidere) {
        p.warning(QStringLiteral("Manca la scelta sul consenso tessera"));
        return false;
    }
    if (rata.Motivo.isEmpty()) {
        p.warning(QStringLiteral("Manca il motivo rata"));
        return false;
    }
    const bool libera = rata.Motivo == kLibera;
    if (!libera) {
        if (rata.Pagato < 1) {
            p.warning(QStringLiteral("Manca l'importo pagato"));
            return false;
        }
        if (!rata.Pagamento) {
            p.warning(QStringLiteral("Manca il pagamento"));
            return false;
        }
    }

    DatiParcella dati;
    const auto comune = [this](const char* nome) {
        return ctx_.ValoreTabX(QString::fromLatin1(nome)).trimmed();
    };
    dati.RiepilogoAccontiFT = comune("RiepilogoAccontiFT") == QStringLiteral("1");
    dati.RiepilogoFT = comune("RiepilogoFT") == QStringLiteral("1");
    dati.PrezziPrestazioni = comune("PrezziPrestazFT") != QStringLiteral("1");
    const bool senzaControllo = comune("DisabilitaControlloTotPrestRate") == QStringLiteral("1");

    if (rata.Motivo == kSaldo && dati.RiepilogoAccontiFT) {
        db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnlySnapshot());
        db::Query q(ctx_.IBDatabase1, t);
        // What the advances collected is what the balance deducts as already paid.
        q.setSql(QStringList{
            QStringLiteral("SELECT"),
            QStringLiteral("  (SELECT SUM(A1.PAGATO) FROM G_RATE A1 WHERE A1.CODICECLIENTE=:P1"),
            QStringLiteral(
                "    AND A1.CICLODICURA=:C1 AND A1.MOTIVORATA='ACCONTO') AS TOT_ACCONTI,"),
            QStringLiteral("  (SELECT SUM(A2.PREZZOPRESTAZIONE*A2.QUANTITA) FROM G_ESEGUITO A2"),
            QStringLiteral(
                "    WHERE A2.CODICEPAZIENTE=:P2 AND A2.CICLODICURA=:C2) AS TOT_ESEGUITO,"),
            QStringLiteral(
                "  (SELECT SUM(A3.PIANOPAGAMENTO) FROM G_RATE A3 WHERE A3.CODICECLIENTE=:P3"),
            QStringLiteral("    AND A3.CICLODICURA=:C3) AS TOT_PIANO_PAG"),
            QStringLiteral("FROM RDB$DATABASE")});
        for (const char* n : {"1", "2", "3"}) {
            q.setString(QStringLiteral("P") + QLatin1String(n), paziente);
            q.setInt(QStringLiteral("C") + QLatin1String(n), rata.Ciclo);
        }
        q.open();
        if (!senzaControllo && Centesimi(q.field(1)) != Centesimi(q.field(2))) {
            p.warning(
                QStringLiteral("Attenzione: il totale prestazioni del ciclo è differente dal "
                               "totale rate del ciclo"));
            return false;
        }
        dati.TotaleAcconti = Centesimi(q.field(0));
    }

    dati.Linea = comune("LineaFTBrelonaFB");
    if (dati.Linea.isEmpty()) {
        p.warning(QStringLiteral("Manca l'impostazione della linea fatture contabilità"));
        return false;
    }
    dati.TipoDocumento = comune("TipoDocumentoFtBrelonaFB");
    if (dati.TipoDocumento.isEmpty()) {
        p.warning(QStringLiteral("Manca l'impostazione del tipo documento fatture contabilità"));
        return false;
    }
    if (!ctx_.IBDatabase5.connected()) {
        p.warning(QStringLiteral("Collegamento con la contabilità non attivo"));
        return false;
    }
    // Stored whole or not at all: a line cut to fit would number and file the fee note under
    // another line.
    if (const QString avviso = dm_.AvvisoLineaTipoParcelle(dati.Linea, dati.TipoDocumento);
        !avviso.isEmpty()) {
        p.warning(avviso);
        return false;
    }
    db::Database& contabilita = ctx_.IBDatabase5;

    // An instalment that refers to a fee note reopens it, unless the fee note no longer
    // matches it and the user wants a new one.
    qint64 idParcella = rata.IdParcella > 0 ? rata.IdParcella : 0;
    if (idParcella > 0) {
        db::Transaction t(contabilita, db::TransactionOptions::readOnly());
        db::Query q(contabilita, t);
        q.setSql(QStringLiteral("SELECT NDOCUMENTO, LINEA, TIPODOCUMENTO, CODICECLIENTE FROM "
                                "FATTURE WHERE ID=:ID"));
        q.setInt(QStringLiteral("ID"), idParcella);
        q.open();
        QString domanda;
        if (q.eof())
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella che non è "
                                     "stata trovata.");
        else if (Testo(q.field(0)) != rata.NumeroParcella)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella con numero "
                                     "differente da quello riportato.");
        else if (Testo(q.field(1)) != dati.Linea)
            domanda =
                QStringLiteral("Attenzione: la rata è collegata ad una parcella di una linea "
                               "differente da quella attualmente in uso.");
        else if (Testo(q.field(2)) != dati.TipoDocumento)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella di un tipo "
                                     "documento differente da quella attualmente in uso.");
        else if (Testo(q.field(3)) != rata.Intestatario)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella di un "
                                     "intestatario differente da quello corrente.");
        if (!domanda.isEmpty()) {
            if (!p.yesNo(domanda + kAltraParcella, true))
                return false;
            idParcella = 0;
        }
    }
    const bool riusata = idParcella > 0;

    std::optional<int> pagamento;
    if (!LeggiIntestatario(contabilita, rata.Intestatario, dati, pagamento)) {
        std::unique_ptr<clients::TClientiForm> clienti(
            clients::TClientiForm::CreaConParametri(finestra_, dm_.CellaContesto));
        if (!clienti->SettaPerConsultazione(rata.Intestatario)) {
            p.warning(
                rata.Intestatario != paziente
                    ? QStringLiteral("Il paziente \"%1\" (intestatario di \"%2\") non è "
                                     "presente in anagrafica agenda")
                          .arg(rata.Intestatario, paziente)
                    : QStringLiteral("Il paziente \"%1\" non è presente in anagrafica agenda")
                          .arg(rata.Intestatario));
            return false;
        }
        p.information(QStringLiteral("L'intestatario del paziente corrente non è codificato "
                                     "nell'anagrafica della contabilità: verrà creato ora"));
        if (!clienti->SincronizzaDatiContabili())
            return false;
        clienti.reset();
        LeggiIntestatario(contabilita, rata.Intestatario, dati, pagamento);
    }
    dati.Pagamento = rata.Pagamento ? rata.Pagamento : pagamento;

    {
        db::Transaction t(contabilita, db::TransactionOptions::readOnly());
        const QString codice =
            ImpostazioneContabile(contabilita, t, QStringLiteral("CodiceIVAEsenzione"));
        if (codice.isEmpty()) {
            p.warning(
                QStringLiteral("Nella contabilità non è configurato il codice IVA esenzione"));
            return false;
        }
        // The code is the integer key of CODIVA: a setting that is no whole number names none.
        bool numero = false;
        dati.CodiceIvaEsenzione = codice.toInt(&numero);
        if (numero) {
            db::Query q(contabilita, t);
            q.setSql(QStringLiteral("SELECT DESCRIZIONERIDOTTA FROM CODIVA WHERE CODICE=:CODICE"));
            q.setInt(QStringLiteral("CODICE"), dati.CodiceIvaEsenzione);
            q.open();
            if (!q.eof())
                dati.DescrizioneEsenzione = Testo(q.field(0));
        }
        if (dati.DescrizioneEsenzione.isEmpty()) {
            p.warning(QStringLiteral(
                "Nella contabilità il codice IVA esenzione non è configurato correttamente"));
            return false;
        }
        dati.MinimoBollo = ImportoContabile(contabilita, t, QStringLiteral("MinimoPerBollo"));
        dati.ValoreBollo = ImportoContabile(contabilita, t, QStringLiteral("ValBolli"));
    }

    if (!riusata) {
        TRataParcella r;
        r.Intestatario = rata.Intestatario;
        r.Pagato = rata.Pagato;
        r.Consenso = rata.Consenso;
        r.Motivo = rata.Motivo;
        r.Ciclo = rata.Ciclo;
        r.Paziente = paziente;
        r.EscludiPrestazioniSenzaImporto = richiesta.EscludiPrestazioniSenzaImporto;
        bool scritta = false;
        if (libera) {
            scritta = GeneraParcellaLibera(ctx_, dati, r);
        } else if (comune("SetMotivoRate") != QStringLiteral("ESTESO")) {
            // A service row is its tooth, a blank and its name, in at most 50 characters; the
            // services the balance lists are counted, a service without a tooth too.
            db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
            db::Query q(ctx_.IBDatabase1, t);
            q.setSql(QStringList{
                QStringLiteral("SELECT COUNT(*) AS TOT FROM G_ESEGUITO"),
                QStringLiteral("WHERE CODICEPAZIENTE=:PAZIENTE AND CICLODICURA=:CICLO"),
                QStringLiteral("  AND CHAR_LENGTH(COALESCE(NOMEPRESTAZIONE,'')||"
                               "COALESCE(DENTE,''))+1>50")});
            if (richiesta.EscludiPrestazioniSenzaImporto)
                q.addSql(QStringLiteral("  AND PREZZOPRESTAZIONE>0"));
            q.setString(QStringLiteral("PAZIENTE"), paziente);
            q.setInt(QStringLiteral("CICLO"), rata.Ciclo);
            q.open();
            if (q.field(0).asInt() > 0) {
                p.warning(QStringLiteral("Attenzione: tra le prestazioni c'è almeno una riga che "
                                         "supera i 50 caratteri"));
                return false;
            }
            q.close();
            scritta = GeneraParcellaAccontoSaldo(ctx_, dati, r);
        } else {
            scritta = GeneraParcellaDaFraseMotivo(ctx_, dati, r);
        }
        if (!scritta)
            return false;
        idParcella = dati.IdParcella;
        // The instalment learns its fee note at once: whatever happens to the editor, the next
        // attempt reopens this fee note instead of numbering another.
        tenuta.Lascia();
        if (!ScriviRiferimenti(ctx_.IBDatabase1, richiesta.IdRata, dati.NumeroParcella,
                               idParcella))
            return false;
        tenuta.Prendi();
    }

    {
        os::Library tesk(QStringLiteral("Tesk"));
        if (!tesk.load()) {
            p.warning(QStringLiteral("Attenzione: file \"Tesk.dll\" mancante"));
            return !riusata;
        }
        auto edita = reinterpret_cast<VelmoEditaFatturaEFn>(tesk.function("VelmoEditaFatturaE"));
        if (!edita) {
            p.warning(QStringLiteral("Attenzione: funzione \"VelmoEditaFatturaE\" non trovata nel "
                                     "file \"Tesk.dll\""));
            return !riusata;
        }
        const QByteArray linea = dati.Linea.toUtf8();
        const QByteArray tipo = dati.TipoDocumento.toUtf8();
        edita(ctx_.GetNumUser(), static_cast<int32_t>(idParcella), linea.constData(),
              tipo.constData());
    }

    // What the editor left: the fee note as committed now, or nothing when it was deleted.
    QString numero;
    QDate data;
    qint64 totale = 0;
    std::optional<int> pagamentoParcella;
    {
        db::Transaction t(contabilita, db::TransactionOptions::readOnly());
        db::Query q(contabilita, t);
        q.setSql(QStringLiteral("SELECT NDOCUMENTO, DATADOCUMENTO, TOTALEDOCUMENTO, PAGAMENTO "
                                "FROM FATTURE WHERE ID=:ID"));
        q.setInt(QStringLiteral("ID"), idParcella);
        q.open();
        if (q.eof()) {
            idParcella = 0;
        } else {
            numero = Testo(q.field(0));
            data = q.field(1).isNull() ? QDate() : q.field(1).asDate();
            totale = Centesimi(q.field(2));
            pagamentoParcella = Intero(q.field(3));
        }
    }

    QStringList assegna;
    QVariantMap valori;
    if (data.isValid() && data != rata.Data) {
        if (p.yesNo(QStringLiteral("Attenzione: data fattura non coincidente con quella della "
                                   "rata.\r\nAggiornare la data rata?"),
                    true)) {
            assegna << QStringLiteral(",DATARATA=:DATARATA");
            valori.insert(QStringLiteral("DATARATA"), data);
        } else {
            p.warning(
                QStringLiteral("Attenzione: data fattura non coincidente con quella della rata."));
        }
    }
    if (libera) {
        // The free fee note's amounts and payment are typed in the editor.
        QStringList differenze;
        QStringList daChiedere;
        QVariantMap chiesti;
        if (pagamentoParcella) {
            if (!rata.Pagamento) {
                assegna << QStringLiteral(",PAGAMENTO=:PAGAMENTO");
                valori.insert(QStringLiteral("PAGAMENTO"), *pagamentoParcella);
            } else if (*rata.Pagamento != *pagamentoParcella) {
                differenze << QStringLiteral("- Pagamento\r");
                daChiedere << QStringLiteral(",PAGAMENTO=:PAGAMENTO");
                chiesti.insert(QStringLiteral("PAGAMENTO"), *pagamentoParcella);
            }
        }
        if (totale != 0) {
            const std::pair<qint64, const char*> importi[] = {{rata.Piano, "PIANOPAGAMENTO"},
                                                              {rata.Pagato, "PAGATO"}};
            for (const auto& [valore, colonna] : importi) {
                const QString c = QString::fromLatin1(colonna);
                const QString riga = QStringLiteral(",%1=:%1").arg(c);
                if (valore == 0) {
                    assegna << riga;
                    valori.insert(c, Decimale(totale));
                } else if (valore != totale) {
                    differenze << (c == QStringLiteral("PAGATO")
                                       ? QStringLiteral("- Pagato\r")
                                       : QStringLiteral("- Piano Pagamento\r"));
                    daChiedere << riga;
                    chiesti.insert(c, Decimale(totale));
                }
            }
        }
        if (!differenze.isEmpty() &&
            p.yesNo(QStringLiteral("Attenzione.\rNella rata sono state rilevate le seguenti "
                                   "differenze:\r") +
                        differenze.join(QString()) +
                        QStringLiteral("Procedere con l'aggiornamento di questi valori?"),
                    true)) {
            assegna += daChiedere;
            valori.insert(chiesti);
        }
    }

    tenuta.Lascia();
    if (!ScriviRiferimenti(ctx_.IBDatabase1, richiesta.IdRata, numero, idParcella, assegna,
                           valori))
        return !riusata;
    return true;
}

} // namespace services
