/*
 * Lets the user browse, edit and check the rows of TIMBMUL and pick one as a template for a
 * document. ScegliTimbro opens the window, waits for it to close and reads the choice back. The
 * constructor mounts three frames, wires their buttons to the record commands and opens the table.
 * The query's current row is then what gets displayed, verified and finally copied into scelto_.
 * Verification compares that row with the heading of the document named by id_ and serie_, so both
 * must be set before any check.
 */
#include "documents/windows/timb_mul_form.h"

#include "core/context/tabx_form.h"
#include "core/grid/colonne_predefinite.h"
#include "core/text/stringhe.h"
#include "core/windows/pagina_record.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/frame_timb_mul.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace documents {

using core::Collega;

TTimbMulForm* TTimbMulForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore,
                                              const QString& id, int serie)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // The cell is read into a local before the move. Argument evaluation order is unspecified in
    // C++, so calling through uso in the same list as std::move(uso) could find the pointer
    // already emptied.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TTimbMulForm(owner, cella, std::move(uso), id, serie);
}

TTimbMulForm::TTimbMulForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso, const QString& id,
                           int serie)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso)), id_(id), serie_(serie)
{
    setObjectName(QStringLiteral("TimbMulForm"));
    setWindowTitle(QStringLiteral("Timbi multipli"));
    Notebook->setObjectName(QStringLiteral("NotebookTimbMul"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookEdit"));
    Messaggi.Occupato.clear(); // the data module's lock says it
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    // The context may be null here. The frames are still built and wired, and the name lookup
    // below then answers an empty string.
    core::TTabXForm* c = Contesto();
    auto* v = FrameTimbMulEdit1_1 = new TFrameTimbMulEdit1(this);
    auto* e = FrameTimbMulEdit2_1 = new TFrameTimbMulEdit2(this);
    auto* r = FrameTimbMulRicerche1 = new TFrameTimbMulRicerche(this);
    MontaFrame(v, e, r);
    e->Inizializza(c);
    const auto nome = [c](const QString& codice) {
        return c ? RagSocProfessionista(*c, codice) : QString();
    };
    v->Nome = nome;
    e->Nome = nome;

    PaginaRecord()->Collega({[this] { Nuovo(); }, [this] { Edita(); }, [this] { Elimina(); },
                             [this] { Memorizzazione(); }, [this] { Annulla(); }});
    using F = TTimbMulForm;
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonVerifica, &QPushButton::clicked, this, &F::ButtonVerificaClick);
    Collega(v->ButtonRitorna, &QPushButton::clicked, this, &F::ButtonRitornaClick);
    // The result is set before closing, because ScegliTimbro looks at it as soon as the wait ends.
    // Anything but Ok gives the caller no template.
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] {
        RisultatoModale = TRisultato::Annulla;
        close();
    });
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, &F::RitornaRicerche);
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });

    auto* menu = new QMenu(v);
    menu->setObjectName(QStringLiteral("PopupTimbMul"));
    QAction* zero =
        menu->addAction(QStringLiteral("Inserisci timbro temporaneo personalizzato (Codice: 0)"));
    zero->setObjectName(QStringLiteral("InseriscitimbrotemporaneopersonalizzatoCodice01"));
    Collega(zero, &QAction::triggered, this,
            &F::InseriscitimbrotemporaneopersonalizzatoCodice01Click);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the frame's own coordinates while popup wants screen ones,
    // hence the mapping. The menu is a child of the frame, so both captured pointers live equally
    // long.
    Collega(v, &QWidget::customContextMenuRequested, this,
            [menu, v](const QPoint& p) { menu->popup(v->mapToGlobal(p)); });

    resize(1000, 700);
    // Without a context or a data module the constructor stops with no table opened, so later code
    // must test QueryTimbMul or the grid key before using a row.
    if (!c || !uso_->DataModule())
        return;
    // The scratch template starts empty at every opening.
    SvuotaTimbro0(*c);
    // The lock callback asks uso_ for the data module at each call instead of keeping a pointer,
    // and gives false when there is none.
    Avvia(
        QStringLiteral("TIMBMUL"), QStringLiteral("CODICE"),
        [this](const QString& codice, bool blocca) {
            core::TDataModuleKestrumF* d = uso_->DataModule();
            return d && d->CheckLockTimbMul(codice, QString(), blocca);
        },
        kSituazioneGriglia, QStringLiteral("TIMBMUL"));
    QueryTimbMul = QueryPrincipale();
    GridTimbMul = Griglia();
    if (QueryTimbMul) {
        QueryTimbMul->setObjectName(QStringLiteral("QueryTimbMul"));
        GridTimbMul->setObjectName(QStringLiteral("GridTimbMul"));
        GridTimbMul->TabellaPiccola = true;
        // The code, the title, the professionals and the services first; every column with
        // its caption, prices as money.
        using core::TFormatoColonna;
        core::TAspettoPredefinito colonne{
            {QStringLiteral("CODICE"), QStringLiteral("Codice"), 5, TFormatoColonna::Numero},
            {QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 32}};
        // The order of the appends is the order of the columns. Code and title come first, then
        // three MEDICO/TIMBRO pairs, then seven columns for each of seven services: 2 + 6 + 49 =
        // 57 in all.
        for (int k = 1; k <= 3; ++k)
            colonne += {{QStringLiteral("MEDICO%1").arg(k), QStringLiteral("Medico %1").arg(k), 8},
                        {QStringLiteral("TIMBRO%1").arg(k), QStringLiteral("T%1").arg(k), 2,
                         TFormatoColonna::Numero}};
        for (int n = 1; n <= 7; ++n) {
            colonne += {{QStringLiteral("PRESTAZIONE%1").arg(n),
                         QStringLiteral("Prestazione %1").arg(n), 10},
                        {QStringLiteral("QTP%1").arg(n), QStringLiteral("Quantità %1").arg(n), 5,
                         TFormatoColonna::Quantita}};
            // In the caption the first arg fills %1 and the second %2, while the leading "% " is
            // no placeholder and stays. With n = 2 and k = 3 the field is PERCP2M3 and the caption
            // "% M3 prest. 2".
            for (int k = 1; k <= 3; ++k)
                colonne += {{QStringLiteral("PERCP%1M%2").arg(n).arg(k),
                             QStringLiteral("% M%2 prest. %1").arg(n).arg(k), 5,
                             TFormatoColonna::Quantita}};
            colonne += {{QStringLiteral("PREZZOP%1").arg(n), QStringLiteral("Prezzo %1").arg(n), 9,
                         TFormatoColonna::Importo},
                        {QStringLiteral("PERCIVAP%1").arg(n), QStringLiteral("Iva %1").arg(n), 4,
                         TFormatoColonna::Quantita}};
        }
        GridTimbMul->ImpostaAspettoPredefinito(colonne);
        Collega(QueryTimbMul, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryTimbMul, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        // Signals sent while Avvia ran came before these connections, so the first row has to be
        // shown by hand.
        MostraCorrente();
    }
    Inizializzazione();
    Inizializza();
}

TTimbMulForm::~TTimbMulForm() = default;

void TTimbMulForm::Inizializza()
{
    core::TTabXForm* c = Contesto();
    if (!QueryTimbMul || !c)
        return;
    // Template 0 heading the list is edited at once, with the document's professional.
    QueryTimbMul->Primo();
    // Fine() is tested first so that no value is read from an empty list. The code is compared as
    // trimmed text, so "0 " matches too.
    if (!QueryTimbMul->Fine() &&
        QueryTimbMul->Valore(QStringLiteral("CODICE")).toString().trimmed() == QLatin1String("0"))
        Edita();
    const Serie* s = serie(serie_);
    // This comes after Edita, so the document's professional is the last text written to the first
    // box. It is also set when no edit was started.
    if (s)
        FrameTimbMulEdit2_1->EditMedico[0]->setText(
            LeggiTestataTimbro(*c, *s, id_).professionista);
}

// Dereferences the query unchecked. It is called or connected only inside the constructor's branch
// where QueryTimbMul is set, and must stay so.
void TTimbMulForm::MostraCorrente()
{
    FrameTimbMulEdit1_1->Mostra(*QueryTimbMul);
    FrameTimbMulRicerche1->Mostra(*QueryTimbMul);
}

TTimbroMultiplo TTimbMulForm::Corrente() const
{
    return TTimbroMultiplo::DaRiga(QueryTimbMul->RigaComeMappa());
}

// New codes come from a database generator and need a live context. Template 0 does not pass here;
// CreaTimbro0 makes it.
QString TTimbMulForm::ChiaveNuova()
{
    return Contesto()->ValoreGeneratore(QStringLiteral("CODICETIMBMULCOUNTER"));
}

QVariantMap TTimbMulForm::ValoriScheletro()
{
    return {{QStringLiteral("TIMBRO1"), 0},
            {QStringLiteral("TIMBRO2"), 0},
            {QStringLiteral("TIMBRO3"), 0}};
}

void TTimbMulForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameTimbMulEdit2_1->SettaPerEditazione(riga);
}

QWidget* TTimbMulForm::CampoInizialeEdit() const
{
    return FrameTimbMulEdit2_1->EditTitolo;
}

bool TTimbMulForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    // A false from the frame stops here, before any conversion.
    if (!FrameTimbMulEdit2_1->Valori(valori))
        return false;
    // Texts kept with the acute accent for the apostrophe; an empty box is NULL.
    for (auto it = valori.begin(); it != valori.end(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            it.value() = it.value().toString().isEmpty()
                             ? QVariant()
                             : QVariant(core::ConAccentoAcuto(it.value().toString()));
    return true;
}

// Judges the query's current row, not the text in the edit boxes, and reads the document heading
// afresh each time. An empty answer from VerificaTimbro means the row passed; other text is shown
// as the warning. With no context or an unknown series it returns false without a message.
bool TTimbMulForm::VerificaDatiInseriti()
{
    core::TTabXForm* c = Contesto();
    const Serie* s = serie(serie_);
    if (!c || !s)
        return false;
    const QString avviso =
        VerificaTimbro(Corrente(), LeggiTestataTimbro(*c, *s, id_),
                       [c](const QString& professionista, const QString& prestazione) {
                           return VerificaEsistenzaPrestaz(*c, professionista, prestazione);
                       });
    if (avviso.isEmpty())
        return true;
    ui::prompts().warning(avviso);
    return false;
}

void TTimbMulForm::ButtonVerificaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaEdita);
        return;
    }
    if (VerificaDatiInseriti())
        ui::prompts().information(QStringLiteral("Dati inseriti correttamente"));
}

void TTimbMulForm::ButtonRitornaClick()
{
    // The grid key is checked first because Corrente, used by the verification, needs a row to
    // read.
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaEdita);
        return;
    }
    if (!VerificaDatiInseriti())
        return;
    // The row is copied before closing, since the caller asks for it only after the window has
    // closed.
    scelto_ = Corrente();
    RisultatoModale = TRisultato::Ok;
    close();
}

void TTimbMulForm::InseriscitimbrotemporaneopersonalizzatoCodice01Click()
{
    core::TTabXForm* c = Contesto();
    if (!c)
        return;
    // Only one row with code 0 may exist, so a second request warns and changes nothing.
    if (EsisteTimbro(*c, QStringLiteral("0"))) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: timbro temporaneo personalizzato già esistente"));
        return;
    }
    // The list is reopened on key 0 only if the row was created.
    if (CreaTimbro0(*c))
        Riapri(QStringLiteral("0"));
}

void TTimbMulForm::RitornaRicerche()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(Messaggi.NessunRecord);
        return;
    }
    Ritorna();
}

void TTimbMulForm::AbilitaRicerche(bool abilita)
{
    // findChildren searches nested widgets too, so every push button inside the search frame is
    // switched, wherever it sits in the layout.
    for (QPushButton* b : FrameTimbMulRicerche1->findChildren<QPushButton*>())
        b->setEnabled(abilita);
}

std::optional<TTimbroMultiplo> ScegliTimbro(QWidget* owner,
                                            const core::TUsoDataModuleKestrumF* prestatore,
                                            const QString& id, int serie)
{
    // The unique_ptr owns the window, which is still read after it closes. Closing must therefore
    // not delete it, or the result would be read from freed memory and the window deleted twice.
    std::unique_ptr<TTimbMulForm> f(TTimbMulForm::CreaConDataModule(owner, prestatore, id, serie));
    core::MostraEAttendiChiusura(f.get());
    if (f->RisultatoModale != TTimbMulForm::TRisultato::Ok)
        return std::nullopt;
    return f->Scelto();
}

} // namespace documents
