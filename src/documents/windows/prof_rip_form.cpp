/*
 * Splits the total of one invoice among several professionals and has the internal invoices
 * generated from the shares. CreaConDataModule refuses what cannot be split and locks the
 * document, then Inizializzazione loads the shares into the memory table TabProfRip, which the
 * grid shows. The boxes above the grid edit the current row: changes to its fields go through
 * Imposta, which writes the field and then refills the boxes and the running total. The edits stay
 * in that table until OK checks them, settles the rounding and passes the table to
 * GeneraFattureInterne. Both OK and Cancel end in done(), which releases the lock.
 */
#include "documents/windows/prof_rip_form.h"

#include "core/context/posizioni_form.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/posto_tastiera.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_testo.h"
#include "documents/windows/dati_timb_mul.h"
#include "platform/db/mem_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

// A null stays an empty text and not a zero: an empty percentage or amount is what
// CalcoloPercentualeImporto looks for when it derives one from the other.
QString TestoNumero(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return core::FormattaNumero(v.toDouble(), QStringLiteral("0.##"));
}

} // namespace

// Returns null when the document cannot be split, so the caller must test the result. The
// accounted check comes before the lock, so a refusal there leaves nothing to release. Once
// CheckLock has succeeded, the lock belongs to the dialog until done().
TProfRipForm* TProfRipForm::CreaConDataModule(QWidget* owner, core::TDataModuleKestrumF* dm,
                                              const QString& id, int serie)
{
    const Serie* s = documents::serie(serie);
    core::TTabXForm* c = dm ? dm->Contesto() : nullptr;
    if (!s || !c)
        return nullptr;
    // An accounted document keeps the split it was accounted with.
    if (LeggiTestataTesto(*c, *s, id).punteggio == QLatin1String("1")) {
        ui::prompts().warning(QStringLiteral("Attenzione: documento già contabilizzato, "
                                             "impossibile modificarne la ripartizione"));
        return nullptr;
    }
    // The split is made against the document as it stands: nobody else may change it meanwhile.
    if (!dm->TransactionLockFatture() || !CheckLock(*s, *dm->TransactionLockFatture(), id, true))
        return nullptr;
    auto* f = new TProfRipForm(owner, dm, id, serie);
    f->Inizializzazione();
    return f;
}

TProfRipForm::TProfRipForm(QWidget* owner, core::TDataModuleKestrumF* dm, const QString& id,
                           int serie)
    : core::TConGuardia<QDialog>(owner), dm_(dm), id_(id), serie_(serie)
{
    setObjectName(QStringLiteral("ProfRipForm"));
    setWindowTitle(QStringLiteral("Ripartizione importo fattura fra più professionisti"));
    core::ImpostaIconaKestrum(this);
    resize(900, 520);

    // The dataset becomes a child of the dialog and is deleted with it. The destructor relies on
    // this when it detaches the grid.
    TabProfRip = new core::TDataSetMemoria;
    TabProfRip->setParent(this);
    TabProfRip->setObjectName(QStringLiteral("TabProfRip"));

    const auto pulsante = [this](const char* nome, const char* testo) {
        auto* b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    const auto casella = [this](const char* nome, bool solaLettura = false) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(solaLettura);
        return e;
    };
    ButtonProfessionista = pulsante("ButtonProfessionista", "&Professionista");
    ButtonPerc = pulsante("ButtonPerc", "Perc.");
    ButtonImporto = pulsante("ButtonImporto", "Importo");
    ButtonPrestazione = pulsante("ButtonPrestazione", "P&restaz.");
    ButtonPercPrestaz = pulsante("ButtonPercPrestaz", "% Prest.");
    ButtonIVA = pulsante("ButtonIVA", "IVA");
    ButtonElimina = pulsante("ButtonElimina", "&Elimina");
    ButtonOk = pulsante("ButtonOk", "Ok");
    ButtonOk->setDefault(true);
    ButtonCancel = pulsante("ButtonCancel", "Cancel");
    EditProfessionista = casella("EditProfessionista");
    EditRagSoc = casella("EditRagSoc", true);
    EditPerc = casella("EditPerc");
    EditImporto = casella("EditImporto");
    EditPrestazione = casella("EditPrestazione");
    EditPercPrestaz = casella("EditPercPrestaz");
    EditIVA = casella("EditIVA");
    StaticTotRip = casella("StaticTotRip", true);
    StaticTotImporti = casella("StaticTotImporti", true);
    for (QLineEdit* e :
         {EditPerc, EditImporto, EditPercPrestaz, EditIVA, StaticTotRip, StaticTotImporti})
        e->setAlignment(Qt::AlignRight);
    // Buttons that only move the focus are not stops of their own.
    for (QPushButton* b : {ButtonPerc, ButtonImporto, ButtonPercPrestaz, ButtonIVA})
        b->setFocusPolicy(Qt::NoFocus);

    GridProfRip = new core::TQorGrid(this);
    GridProfRip->setObjectName(QStringLiteral("GridProfRip"));
    GridProfRip->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* l = new QVBoxLayout(this);
    auto* campi = new QGridLayout;
    int col = 0;
    // Puts a button in row 0 and its box under it in row 1. With a second box the button spans
    // both columns and the counter moves twice: the professional takes columns 0 and 1, so Perc.
    // lands in column 2. The second box gets stretch 3 because it holds a name and not a code or a
    // number.
    const auto colonna = [&](QPushButton* b, QWidget* w, int allarga, QWidget* w2 = nullptr) {
        campi->addWidget(b, 0, col, 1, w2 ? 2 : 1);
        campi->addWidget(w, 1, col);
        campi->setColumnStretch(col, allarga);
        if (w2) {
            ++col;
            campi->addWidget(w2, 1, col);
            campi->setColumnStretch(col, 3);
        }
        ++col;
    };
    colonna(ButtonProfessionista, EditProfessionista, 1, EditRagSoc);
    colonna(ButtonPerc, EditPerc, 1);
    colonna(ButtonImporto, EditImporto, 1);
    colonna(ButtonPrestazione, EditPrestazione, 1);
    colonna(ButtonPercPrestaz, EditPercPrestaz, 1);
    colonna(ButtonIVA, EditIVA, 1);
    l->addLayout(campi);
    l->addWidget(GridProfRip, 1);
    auto* basso = new QHBoxLayout;
    basso->addWidget(new QLabel(QStringLiteral("Totale ripartizione:"), this));
    basso->addWidget(StaticTotRip);
    basso->addWidget(new QLabel(QStringLiteral("Totale importi:"), this));
    basso->addWidget(StaticTotImporti);
    basso->addWidget(ButtonElimina);
    basso->addStretch(1);
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    l->addLayout(basso);
    setTabOrder(EditProfessionista, EditPerc);
    setTabOrder(EditPerc, EditImporto);
    setTabOrder(EditImporto, EditPrestazione);
    setTabOrder(EditPrestazione, EditPercPrestaz);
    setTabOrder(EditPercPrestaz, EditIVA);
    setTabOrder(EditIVA, GridProfRip);

    using F = TProfRipForm;
    Collega(ButtonProfessionista, &QPushButton::clicked, this, &F::ButtonProfessionistaClick);
    Collega(ButtonPrestazione, &QPushButton::clicked, this, &F::ButtonPrestazioneClick);
    Collega(ButtonPerc, &QPushButton::clicked, this, [this] { EditPerc->setFocus(); });
    Collega(ButtonImporto, &QPushButton::clicked, this, [this] { EditImporto->setFocus(); });
    Collega(ButtonPercPrestaz, &QPushButton::clicked, this,
            [this] { EditPercPrestaz->setFocus(); });
    Collega(ButtonIVA, &QPushButton::clicked, this, [this] { EditIVA->setFocus(); });
    Collega(ButtonElimina, &QPushButton::clicked, this, &F::ButtonEliminaClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &F::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    Collega(EditPerc, &QLineEdit::editingFinished, this, &F::EditPercExit);
    Collega(EditImporto, &QLineEdit::editingFinished, this, &F::EditImportoExit);
    // Acts only on a code that differs from the row's, so that merely passing through the box does
    // not raise the questions of RiportaProfessionista. An emptied box is ignored too: the row
    // keeps its professional.
    Collega(EditProfessionista, &QLineEdit::editingFinished, this, [this] {
        const QString codice = EditProfessionista->text().trimmed();
        if (!codice.isEmpty() && codice != Valore(QStringLiteral("CodiceProfessionista")))
            RiportaProfessionista(core::ConAccentoAcuto(codice));
    });
    Collega(EditPrestazione, &QLineEdit::editingFinished, this, [this] {
        const QString codice = EditPrestazione->text().trimmed();
        if (codice != Valore(QStringLiteral("CodicePrestazione")).toString() && !codice.isEmpty())
            RiportaPrestazione(core::ConAccentoAcuto(codice));
    });
    // These two boxes have no other field that depends on them, so one handler serves both,
    // choosing the field by the captured pointer. An empty box stores a null; a text that is not a
    // number leaves the row as it was.
    for (QLineEdit* e : {EditPercPrestaz, EditIVA})
        Collega(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!HaRiga())
                return;
            bool ok = true;
            const QVariant v = Numero(e, ok);
            if (ok)
                Imposta(e == EditIVA ? QStringLiteral("AliquotaIva")
                                     : QStringLiteral("PercentualePrestazione"),
                        v.isNull() ? QVariant() : QVariant(ArrotondaColonna(v.toDouble())));
        });
    // FiltroEventi answers F3 on these three widgets alone.
    for (QWidget* w : {static_cast<QWidget*>(GridProfRip), static_cast<QWidget*>(EditPerc),
                       static_cast<QWidget*>(EditImporto)})
        w->installEventFilter(this);
}

TProfRipForm::~TProfRipForm()
{
    // The grid and its dataset are both children of the dialog and are deleted after this body has
    // run. The grid lets go of the dataset here, while both still exist.
    GridProfRip->Scollega();
}

void TProfRipForm::Inizializzazione()
{
    core::TTabXForm* c = dm_->Contesto();
    const Serie& s = *documents::serie(serie_);
    // The table is filled before the dataset is opened on it, and the dataset is opened before the
    // grid receives it.
    dm_->ComponiRipartizioniFatt(id_, static_cast<quint8>(serie_), TabProfRip->Tabella());
    TabProfRip->Apri();
    GridProfRip->CodiceProgetto = kCodiceProgetto;
    GridProfRip->setSituazione(kSituazioneGriglia);
    GridProfRip->Utente = c->GetNumUser();
    GridProfRip->DatabaseImpostazioni = &c->IBDatabase1;
    GridProfRip->SetSorgenteDati(TabProfRip);
    using core::TFormatoColonna;
    GridProfRip->ImpostaAspettoPredefinito(
        {{QStringLiteral("CodiceProfessionista"), QStringLiteral("Profess."), 6},
         {QStringLiteral("RagSoc"), QStringLiteral("Rag. Soc."), 24},
         {QStringLiteral("Percentuale"), QStringLiteral("Perc."), 6, TFormatoColonna::Quantita},
         {QStringLiteral("Importo"), QStringLiteral("Importo"), 10, TFormatoColonna::Importo},
         {QStringLiteral("CodicePrestazione"), QStringLiteral("Prestazione"), 8},
         {QStringLiteral("PercentualePrestazione"), QStringLiteral("% Prest."), 6,
          TFormatoColonna::Quantita},
         {QStringLiteral("AliquotaIva"), QStringLiteral("IVA"), 5, TFormatoColonna::Quantita},
         {QStringLiteral("NRiga"), QStringLiteral("Riga"), 4, TFormatoColonna::Numero}});
    Collega(TabProfRip, &core::TDataSet::CorrenteCambiata, this, [this] { MostraCorrente(); });
    TabProfRip->Primo();
    // This total is the base of each conversion between percentage and amount, and it stays fixed
    // while the dialog is open.
    totale_ = LeggiTestataRipartizione(*c, s, id_).totaleImporti;
    StaticTotImporti->setText(core::FormattaNumero(totale_, QStringLiteral(",0.00")));
    CalcoloTotaleImporti();
    MostraCorrente();
    core::RipristinaPosizioneForm(this, c->GetNumUser(), kSituazioneFinestra, kCodiceProgetto,
                                  c->IBDatabase1);
}

bool TProfRipForm::HaRiga() const
{
    return TabProfRip->RigaCorrente() >= 0 && TabProfRip->NumeroRighe() > 0;
}

// Gives a null QVariant when there is no row, so MostraCorrente can run on an empty table and
// simply clears the boxes.
QVariant TProfRipForm::Valore(const QString& campo) const
{
    return HaRiga() ? TabProfRip->Valore(campo) : QVariant();
}

// Writes one field of the current row, and does nothing without one. The table has its own record
// position, so it is moved to the dataset's row before the write, and the signal tells the views
// which row changed. MostraCorrente then overwrites the boxes from the row: a caller that still
// needs a typed text must read it before calling this.
void TProfRipForm::Imposta(const QString& campo, const QVariant& valore)
{
    const int r = TabProfRip->RigaCorrente();
    if (r < 0)
        return;
    db::MemTable& t = TabProfRip->Tabella();
    t.setRecNo(r);
    t.setValue(campo, valore);
    emit TabProfRip->RigheModificate(r, r);
    MostraCorrente();
    CalcoloTotaleImporti();
}

// The flag makes the exit handlers of percentage and amount return at once while the boxes are
// being filled, so a half-filled set of boxes is never written back to the row.
void TProfRipForm::MostraCorrente()
{
    mostrando_ = true;
    EditProfessionista->setText(Valore(QStringLiteral("CodiceProfessionista")).toString());
    EditRagSoc->setText(Valore(QStringLiteral("RagSoc")).toString());
    EditPerc->setText(TestoNumero(Valore(QStringLiteral("Percentuale"))));
    EditImporto->setText(TestoNumero(Valore(QStringLiteral("Importo"))));
    EditPrestazione->setText(Valore(QStringLiteral("CodicePrestazione")).toString());
    EditPercPrestaz->setText(TestoNumero(Valore(QStringLiteral("PercentualePrestazione"))));
    EditIVA->setText(TestoNumero(Valore(QStringLiteral("AliquotaIva"))));
    mostrando_ = false;
}

// An empty box and an unreadable one both return a null QVariant; only ok tells them apart. Empty
// leaves ok true and means that the field is to be cleared, while unreadable sets it false after
// the warning, and callers must then leave the row alone.
QVariant TProfRipForm::Numero(QLineEdit* e, bool& ok)
{
    ok = true;
    const QString testo = e->text().trimmed();
    if (testo.isEmpty())
        return {};
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(testo);
    if (!n.Valido) {
        ok = false;
        core::AvvisoSulCampo(e, QStringLiteral("Attenzione: impostare un valore numerico valido"));
        return {};
    }
    return n.Valore;
}

void TProfRipForm::CalcoloTotaleImporti()
{
    // Added in cents.
    qint64 centesimi = 0;
    // Whole cents keep binary fractions from piling up over the rows: 33.33, 33.33 and 33.34 add
    // as 3333 + 3333 + 3334 = 10000, shown as 100 with two decimals.
    for (const TRigaRipartizione& r : RigheRipartizione(TabProfRip->Tabella()))
        centesimi += Centesimi2(r.importo);
    StaticTotRip->setText(
        core::FormattaNumero(static_cast<double>(centesimi) / 100.0, QStringLiteral(",0.00")));
}

// Fills whichever of percentage and amount is missing from the other, and leaves a row that has
// both, or neither, untouched. With a total of 1000, an amount of 250 and no percentage gives 250
// * 100 / 1000 = 25; a percentage of 25 and no amount gives 25 * 1000 / 100 = 250.
void TProfRipForm::CalcoloPercentualeImporto()
{
    if (!HaRiga())
        return;
    const QVariant perc = Valore(QStringLiteral("Percentuale"));
    const QVariant imp = Valore(QStringLiteral("Importo"));
    // The total must exceed one cent, which also keeps the division below from meeting a zero.
    const bool totale = Centesimi2(totale_) > 1;
    if (perc.isNull() && !imp.isNull() && Centesimi2(imp.toDouble()) > 1 && totale)
        Imposta(QStringLiteral("Percentuale"), ArrotondaColonna(imp.toDouble() * 100 / totale_));
    // Read again, because the step above may just have set it. In that case the amount is present
    // and the second step does not apply.
    const QVariant perc2 = Valore(QStringLiteral("Percentuale"));
    if (Valore(QStringLiteral("Importo")).isNull() && !perc2.isNull() &&
        Centesimi2(perc2.toDouble()) > 1 && totale)
        Imposta(QStringLiteral("Importo"), ArrotondaColonna(perc2.toDouble() * totale_ / 100));
}

void TProfRipForm::EditPercExit()
{
    if (mostrando_ || !HaRiga())
        return;
    bool ok = true;
    // The typed value is held in v from here on, since the first Imposta refills the box with the
    // rounded one.
    const QVariant v = Numero(EditPerc, ok);
    if (!ok)
        return;
    if (v != Valore(QStringLiteral("Percentuale")))
        Imposta(QStringLiteral("Percentuale"),
                v.isNull() ? QVariant() : QVariant(ArrotondaColonna(v.toDouble())));
    // The percentage leads: the amount is worked out again even if one is already there. With a
    // total of 1200, typing 30 sets 30 * 1200 / 100 = 360. A cleared or zero percentage does not
    // touch the amount.
    if (!v.isNull() && Centesimi2(v.toDouble()) > 0 && Centesimi2(totale_) > 1)
        Imposta(QStringLiteral("Importo"), ArrotondaColonna(v.toDouble() * totale_ / 100));
    // Matters when the percentage was cleared: if the row still has an amount above one cent, the
    // percentage is derived from it again and comes back.
    CalcoloPercentualeImporto();
    CalcoloTotaleImporti();
}

void TProfRipForm::EditImportoExit()
{
    if (mostrando_ || !HaRiga())
        return;
    bool ok = true;
    const QVariant v = Numero(EditImporto, ok);
    if (!ok)
        return;
    if (v != Valore(QStringLiteral("Importo")))
        Imposta(QStringLiteral("Importo"),
                v.isNull() ? QVariant() : QVariant(ArrotondaColonna(v.toDouble())));
    // Unlike the percentage, a typed amount does not replace its counterpart: a percentage already
    // in the row stays, and only a missing one is derived. Clearing the amount brings it back from
    // the percentage, if there is one.
    CalcoloPercentualeImporto();
    CalcoloTotaleImporti();
}

void TProfRipForm::ButtonProfessionistaClick()
{
    core::TTabXForm* c = dm_->Contesto();
    const core::TRichiestaQor r = core::RichiestaProfessionisti(
        {kCodiceProgetto, 61, 62}, core::ConAccentoAcuto(EditProfessionista->text()));
    const QString codice =
        core::ChiamaRicercaQor(c->GetNumUser(), static_cast<quintptr>(window()->winId()),
                               r.Testo(), core::TAvvisiKolfen::DataModule);
    // Focus returns to the box whatever the search gave. An empty code means that nothing was
    // chosen, and the row is left alone.
    EditProfessionista->setFocus();
    if (!codice.isEmpty())
        RiportaProfessionista(codice);
}

// Decides which row receives the professional. With no row one is added, and a row that has no
// professional yet is filled without asking. Otherwise the user chooses between a new row and
// replacing the professional of this one; two refusals put the stored code back in the box.
void TProfRipForm::RiportaProfessionista(const QString& codice)
{
    bool nuova = false;
    if (!HaRiga())
        nuova = true;
    else if (Valore(QStringLiteral("CodiceProfessionista")).toString().trimmed().isEmpty())
        nuova = false;
    else if (ui::prompts().yesNo(QStringLiteral("Creo nuova riga?")))
        nuova = true;
    else if (!ui::prompts().yesNo(QStringLiteral("Modifico il professionista?"))) {
        MostraCorrente();
        return;
    }
    const QString nome = RagSocProfessionista(*dm_->Contesto(), codice);
    if (nuova) {
        db::MemTable& t = TabProfRip->Tabella();
        // The order matters: the row is appended to the table, the dataset is told, and only then
        // does the new last row become current. Imposta writes to the current row, so without the
        // move the code would overwrite the professional of the old one.
        t.append();
        TabProfRip->Aggiornato();
        TabProfRip->VaiARiga(TabProfRip->NumeroRighe() - 1);
    }
    Imposta(QStringLiteral("CodiceProfessionista"), codice);
    Imposta(QStringLiteral("RagSoc"), nome);
}

void TProfRipForm::ButtonPrestazioneClick()
{
    if (!HaRiga()) {
        ui::prompts().warning(QStringLiteral("Nessun record presente"));
        return;
    }
    // The search is restricted to one professional's services, so it cannot start without a code.
    const QString professionista = EditProfessionista->text().trimmed();
    if (professionista.isEmpty()) {
        core::AvvisoSulCampo(EditProfessionista,
                             QStringLiteral("E' necessario specificare prima il professionista"));
        return;
    }
    core::TTabXForm* c = dm_->Contesto();
    const core::TRichiestaQor r = core::RichiestaPrestazioni(
        {kCodiceProgetto, 33, 34}, core::ConAccentoAcuto(professionista),
        core::ConAccentoAcuto(EditPrestazione->text().trimmed()), false);
    const QString codice =
        core::ChiamaRicercaQor(c->GetNumUser(), static_cast<quintptr>(window()->winId()),
                               r.Testo(), core::TAvvisiKolfen::DataModule);
    if (!codice.isEmpty())
        RiportaPrestazione(codice);
}

void TProfRipForm::RiportaPrestazione(const QString& codice)
{
    if (!HaRiga()) {
        ui::prompts().warning(QStringLiteral("Nessun record presente"));
        MostraCorrente();
        return;
    }
    // The percentage comes from the price list entry of the row's professional for this service.
    // If the entry has no PERCENTUALE, value() gives an empty QVariant, and that replaces whatever
    // percentage the row had.
    const QVariantMap p = LeggiPrestazioneListino(
        *dm_->Contesto(), Valore(QStringLiteral("CodiceProfessionista")).toString(), codice);
    Imposta(QStringLiteral("CodicePrestazione"), codice);
    Imposta(QStringLiteral("PercentualePrestazione"), p.value(QStringLiteral("PERCENTUALE")));
}

void TProfRipForm::ButtonEliminaClick()
{
    if (!HaRiga()) {
        ui::prompts().warning(QStringLiteral("Nessun record presente"));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Elimino il record selezionato?")))
        return;
    db::MemTable& t = TabProfRip->Tabella();
    const int r = TabProfRip->RigaCorrente();
    t.setRecNo(r);
    t.remove();
    TabProfRip->Aggiornato();
    // The row that moved up into the gap becomes current, or the new last one if the last was
    // deleted. Of three rows, deleting index 0 stays on 0, deleting index 2 goes to min(2, 1) = 1;
    // deleting the only row gives -1, which means no row.
    TabProfRip->VaiARiga(std::min(r, TabProfRip->NumeroRighe() - 1));
    MostraCorrente();
    CalcoloTotaleImporti();
}

bool TProfRipForm::ControlloValidita()
{
    const QStringList avvisi = documents::ControlloValidita(
        RigheRipartizione(TabProfRip->Tabella()),
        LeggiTestataRipartizione(*dm_->Contesto(), *documents::serie(serie_), id_));
    // Each message is shown in turn, so the user learns of all the problems in one attempt. A
    // single one is enough to stop OK.
    for (const QString& a : avvisi)
        ui::prompts().warning(a);
    TabProfRip->Primo();
    return avvisi.isEmpty();
}

void TProfRipForm::ButtonOkClick()
{
    // What is being typed counts.
    if (EditPerc->hasFocus())
        EditPercExit();
    if (EditImporto->hasFocus())
        EditImportoExit();
    if (!ControlloValidita())
        return;
    // The internal documents add up to the document: the checks let a cent pass, the last
    // share takes it.
    documents::AssegnaResto(
        TabProfRip->Tabella(),
        LeggiTestataRipartizione(*dm_->Contesto(), *documents::serie(serie_), id_).totaleImporti);
    // The table goes out with the remainder already assigned. If generation fails the dialog stays
    // open, still holding the lock, and the shares can be corrected and confirmed again.
    const bool fatto =
        dm_->GeneraFattureInterne(id_, static_cast<quint8>(serie_), TabProfRip->Tabella(), true);
    // AssegnaResto and GeneraFattureInterne work on the table directly, behind the dataset, which
    // therefore has to be told before the grid is used again.
    TabProfRip->Aggiornato();
    TabProfRip->Primo();
    if (fatto)
        accept();
}

bool TProfRipForm::FiltroEventi(QObject* o, QEvent* e)
{
    // F3 completes the row without leaving the box: the text being typed is stored first, through
    // the same handler as on exit, and then the missing value is derived. From the grid only the
    // second step applies. The key is consumed here.
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 &&
        (o == GridProfRip || o == EditPerc || o == EditImporto)) {
        if (o == EditPerc)
            EditPercExit();
        else if (o == EditImporto)
            EditImportoExit();
        CalcoloPercentualeImporto();
        return true;
    }
    return core::TConGuardia<QDialog>::FiltroEventi(o, e);
}

void TProfRipForm::done(int r)
{
    // The flag makes the release and the saving happen once, even if done() is called again. A
    // second pass could otherwise release a lock taken after this dialog gave up its own.
    if (!chiusa_) {
        chiusa_ = true;
        // The document goes back to whoever edits it next, first: it does not hang on what
        // the close keeps of the window (its place and its list's look, kept without waiting,
        // a failure going to the log).
        CheckLock(*documents::serie(serie_), *dm_->TransactionLockFatture(), QString(), false);
        core::TTabXForm* c = dm_->Contesto();
        core::SalvaPosizioneForm(this, c->GetNumUser(), kSituazioneFinestra, kCodiceProgetto,
                                 c->IBDatabase1);
        GridProfRip->SalvaAspetto();
    }
    QDialog::done(r);
}

} // namespace documents
