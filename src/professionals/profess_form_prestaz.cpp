// The price list page of the professionals' register: the professional's list held in memory,
// changed through the page's fields and commands, stored whole.
#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/importi.h"
#include "core/ui/tastiera.h"
#include "core/windows/pagina_lista.h"
#include "core/windows/posto_tastiera.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "professionals/dati_professionisti.h"
#include "professionals/dialoghi_prezzi.h"
#include "professionals/frame_profess.h"
#include "professionals/frame_profess_prestaz.h"
#include "professionals/profess_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using core::Collega;

namespace professionals {

namespace {

// One wording shared by the commands' own warnings and the list page's NessunaRiga.
const QString kNessunaPrestazione = QStringLiteral("Nessuna prestazione presente");
const QString kTogliFiltro =
    QStringLiteral("Per effettuare questa operazione verrà annullato il filtro: proseguire?");

// Membership here decides how a column is treated: its text is parsed as a number, values are
// compared to the cent and ScriviCampo rounds them. A numeric column left out would be handled as
// text.
const QStringList kNumeri{QStringLiteral("PREZZOUNITARIO"), QStringLiteral("PERCENTUALE"),
                          QStringLiteral("PUNTEGGIO")};

// Null gives an empty field, which keeps "no value" apart from a stored 0.
QString TestoCampo(const QVariant& v, bool numero)
{
    if (v.isNull())
        return {};
    return numero ? TestoNumero(v.toDouble()) : v.toString();
}

// The unit price as the field shows it, money with its thousands dots ("1.234,50").
QString TestoPrezzo(const QVariant& v)
{
    return v.isNull() ? QString() : core::FormattaNumero(v.toDouble(), QStringLiteral(",0.00"));
}

// The price in the field: the text it was shown with stands for the row's price, anything
// typed is read by the one amount reader ("1234,50").
core::TNumeroDigitato LeggiPrezzo(const QString& testo, double prezzoRiga)
{
    // Returning the row's own price avoids a loss through the display: a stored 12.346 is shown
    // with two decimals, and leaving the field untouched still gives back 12.346.
    const QString t = testo.trimmed();
    if (t == TestoPrezzo(prezzoRiga))
        return {true, prezzoRiga, {}};
    return core::LeggiImporto(t);
}

// Two nulls are equal. A null and an empty string are equal in a text column, so leaving a blank
// field is no change. In a numeric column null differs from 0, so emptying a field that held 0
// does count as one.
bool StessoValore(const QVariant& a, const QVariant& b, bool numero)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() || (!numero && a.toString() == b.toString());
    return numero ? core::StessiCentesimi(a.toDouble(), b.toDouble())
                  : a.toString() == b.toString();
}

} // namespace

// The page's frame: the commands, the current row's fields and the grid, one above the other.
// What the list page asks of it, the window does.
class TProfessForm::TFrameListino : public core::TConGuardia<QWidget>, public core::TFrameLista
{
public:
    explicit TFrameListino(TProfessForm& finestra) : f_(finestra)
    {
        setObjectName(QStringLiteral("ListinoPrestaz"));
    }
    void CaricaLista(const QString& chiave) override
    {
        // The previous list's filter goes first; otherwise its text would hide rows of the list
        // about to be loaded.
        f_.ClearFiltro();
        f_.CaricaPrestazioni(chiave);
    }
    bool Memorizza(const QString& chiave) override { return f_.ScriviPrestazioni(chiave); }
    void NuovaRiga() override { f_.NuovaRiga(); }
    // Rows are read back in their order: a new one always goes at the end.
    void InserimentoRiga() override {}
    // Goes straight to the removal. The window's EliminaRiga merely presses the list page's
    // button, which leads back here, so calling it would go round in a circle.
    void EliminaRiga() override { f_.EliminaRigaCorrente(); }
    void PersonalizzaGridTesto(QTableView*) override {}
    void FormattaVisualizzazioneCampi() override
    {
        for (const QString& c : kNumeri)
            f_.TablePrestaz->ImpostaFormati(c, QStringLiteral(",0.00"), QStringLiteral("0.##"));
    }
    void AbilitaControlli(bool abilita) override
    {
        // The fields and the commands are two separate frames and have to switch together.
        f_.FrameProfessPrestazEdit->AbilitaControlli(abilita);
        f_.FrameProfessPrestazButton->AbilitaControlli(abilita);
    }
    void ControlliSolaLettura(bool abilita) override
    {
        f_.FrameProfessPrestazEdit->ControlliSolaLettura(abilita);
        f_.FrameProfessPrestazButton->ControlliSolaLettura(abilita);
    }
    // A read-only list says so by its disabled fields and commands: no banner.
    void SettaSolaLettura(bool, const QString&) override {}

private:
    TProfessForm& f_;
};

// Builds the page in dependency order: the frames, the callbacks, the page that takes them over,
// the table's columns, the grid on that table, and last the signals. The table must have its
// columns before it is opened and before indexes are asked of it. The page ends up disabled until
// the list page enables it.
void TProfessForm::CostruisciPrestazioni()
{
    auto* listino = new TFrameListino(*this);
    auto* l = new QVBoxLayout(listino);
    l->setContentsMargins(0, 0, 0, 0);
    FrameProfessPrestazEdit = new TFrameProfessPrestazEdit(listino);
    FrameProfessPrestazButton = new TFrameProfessPrestazButton(listino);
    l->addWidget(FrameProfessPrestazButton);
    l->addWidget(FrameProfessPrestazEdit);

    core::TLegamiLista legami;
    legami.Blocca = [this](const QString& codice, bool blocca) {
        return BloccaPrestazioni(codice, blocca);
    };
    legami.Esiste = [this](const QString& codice) {
        return DataModuleKestrumF()->VerificaEsistenzaProfess(codice);
    };
    // Ignores the code passed in and returns to CodiceCorrente, which VaiAPrestazioni set on the
    // way in, then shows the first page again.
    legami.Ritorna = [this](const QString&) {
        Riapri(CodiceCorrente);
        SettaPagina(0);
    };
    legami.NessunaRiga = kNessunaPrestazione;
    // legami is moved away here, so its callbacks and texts have to be complete before this line.
    PaginaPrestaz_ =
        new core::TPaginaLista(Notebook, listino, std::move(legami), core::TVistaLista::DelFrame);
    PaginaPrestaz_->setObjectName(QStringLiteral("Prestaz"));
    PaginaPrestaz_->layout()->setContentsMargins(0, 0, 0, 0);

    using T = db::MemTable::Type;
    // Points into the list page, which owns the table: never to be deleted here and valid as long
    // as the page lives.
    TablePrestaz = &PaginaPrestaz_->TableLista;
    TablePrestaz->setObjectName(QStringLiteral("TablePrestaz"));
    // Leaving a row ends its change.
    PaginaPrestaz_->TableLista.Posta = [this] { Posta(); };
    db::MemTable& t = TablePrestaz->Tabella();
    // As wide as the archive's columns, so that nothing read is cut.
    const auto larghezza = [this](const char* colonna, int minimo) {
        // The minimum holds when the archive's column is narrower: for TIPOSPESA with minimum 2,
        // an archive width of 1 gives 2 and a width of 4 gives 4.
        return std::max(minimo,
                        dati_->Larghezza(QStringLiteral("PRESTAZ"), QLatin1String(colonna)));
    };
    larghezzaCodice_ = std::min(10, larghezza("CODICEPRESTAZIONE", 10));
    t.addColumn(QStringLiteral("CODICEPRESTAZIONE"), T::String,
                larghezza("CODICEPRESTAZIONE", 10));
    t.addColumn(QStringLiteral("TIPOSPESA"), T::String, larghezza("TIPOSPESA", 2));
    t.addColumn(QStringLiteral("DESCRIZIONE1"), T::String, larghezza("DESCRIZIONE1", 50));
    t.addColumn(QStringLiteral("DESCRIZIONE2"), T::String, larghezza("DESCRIZIONE2", 50));
    t.addColumn(QStringLiteral("DESCRIZIONEBREVE"), T::String, larghezza("DESCRIZIONEBREVE", 50));
    t.addColumn(QStringLiteral("PREZZOUNITARIO"), T::Double);
    t.addColumn(QStringLiteral("PERCENTUALE"), T::Double);
    t.addColumn(QStringLiteral("PUNTEGGIO"), T::Double);
    t.addColumn(QStringLiteral("GRUPPOPRESTAZIONE"), T::String, larghezza("GRUPPOPRESTAZIONE", 3));
    t.addColumn(QStringLiteral("ORD"), T::String, larghezza("ORD", 5));
    t.addColumn(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"), T::SmallInt);

    GridPrestaz = new core::TQorGrid(listino);
    GridPrestaz->setObjectName(QStringLiteral("GridPrestaz"));
    GridPrestaz->DisabilitaMemPosGriglie = true;
    // Cells cannot be edited in place. Changes pass through the fields and ScriviCampo, which
    // rounds, respects read-only mode and marks the list as modified.
    GridPrestaz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPrestaz->SetSorgenteDati(TablePrestaz);
    // Lets FiltroEventi see F3 on the grid.
    GridPrestaz->installEventFilter(this);
    l->addWidget(GridPrestaz, 1);
    TablePrestaz->Apri();
    const QList<QPair<const char*, int>> colonne{
        {"Codice", 70},        {"T.Sp.", 40},      {"Descrizione", 240},  {"Descrizione 2", 140},
        {"Descr. breve", 110}, {"Prezzo un.", 80}, {"% Strutt.", 60},     {"Punteggio", 65},
        {"Gruppo", 50},        {"Ord", 40},        {"Escl. sp. amm.", 85}};
    // Entry c supplies the title of ColonnePrezzi().at(c) and the width of grid column c, so this
    // list, ColonnePrezzi and the addColumn calls must keep the same order. For instance c = 5 is
    // "Prezzo un.", 80 wide, and PREZZOUNITARIO is the sixth column added.
    for (int c = 0; c < colonne.size(); ++c)
        GridPrestaz->Modello()->ImpostaTitoloPredefinito(ColonnePrezzi().at(c),
                                                         QLatin1String(colonne.at(c).first));
    // The widths again whenever the rows are replaced (a load, a filter, a clear).
    const auto larghezze = [this, colonne] {
        for (int c = 0; c < colonne.size(); ++c)
            GridPrestaz->setColumnWidth(c, colonne.at(c).second);
    };
    Collega(TablePrestaz, &core::TDataSet::RigheCambiate, this, larghezze);
    // The table was opened before the connection was made, so the first widths are set by hand.
    larghezze();
    MontaLista(PaginaPrestaz_);

    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    // Read once, when the window is built. When false, Posta, EditPrezzoUnitarioExit and
    // TimerPercentualeTimer return at once, so no percentage follows the price and the net cost
    // stays hidden.
    prezziFissi_ = dati_->PrezziFissi();
    f->ImpostaTipiSpesa(dati_->TipiSpesa());
    for (QLineEdit* e : {f->EditPrezzoUnitario, f->EditPercentuale, f->EditPunteggio})
        core::VirgolaDecimale(e);
    const QList<QPair<QLineEdit*, const char*>> campi{
        {f->EditDescrizione1, "DESCRIZIONE1"},   {f->EditDescrizione2, "DESCRIZIONE2"},
        {f->EditDescrBreve, "DESCRIZIONEBREVE"}, {f->EditPrezzoUnitario, "PREZZOUNITARIO"},
        {f->EditPercentuale, "PERCENTUALE"},     {f->EditPunteggio, "PUNTEGGIO"},
        {f->EditGruppo, "GRUPPOPRESTAZIONE"},    {f->EditOrd, "ORD"}};
    for (const auto& [e, colonna] : campi) {
        const QString nome = QLatin1String(colonna);
        QLineEdit* campo = e;
        // The lambda outlives the loop, so it keeps its own copies of the field pointer and the
        // column name. editingFinished also comes when the text was not touched; ScriviCampo drops
        // such writes because the value is the same.
        Collega(campo, &QLineEdit::editingFinished, this, [this, campo, nome] {
            if (caricamento_ || !campo->isEnabled())
                return;
            if (nome == QStringLiteral("PREZZOUNITARIO")) {
                // Stays null for an empty field, so a cleared price is stored as missing and not
                // as 0. Invalid text is refused and MostraRiga puts the row's value back.
                QVariant v;
                if (!campo->text().trimmed().isEmpty()) {
                    const core::TNumeroDigitato n =
                        LeggiPrezzo(campo->text(), ValoreRiga(QStringLiteral("PREZZOUNITARIO")));
                    if (!n.Valido) {
                        ui::prompts().warning(
                            QStringLiteral("Attenzione: il prezzo unitario inserito non è "
                                           "valido\n") +
                            n.Errore);
                        MostraRiga();
                        return;
                    }
                    v = n.Valore;
                }
                // The price has to be in the row before the next call, which reads the new price
                // from there and the old one from prezzoRicordato_.
                ScriviCampo(nome, v);
                EditPrezzoUnitarioExit();
            } else if (kNumeri.contains(nome)) {
                double v = 0;
                if (!campo->text().trimmed().isEmpty() && !LeggiNumero(campo->text(), v)) {
                    ui::prompts().warning(
                        QStringLiteral("Attenzione: impostare un valore numerico valido"));
                    MostraRiga();
                    return;
                }
                // The same distinction as for the price: an empty text writes null, "0" writes 0.
                ScriviCampo(nome, campo->text().trimmed().isEmpty() ? QVariant() : QVariant(v));
            } else {
                ScriviCampo(nome, campo->text());
            }
        });
    }
    // FiltroEventi notes the price as the field gains focus, before anything is typed.
    f->EditPrezzoUnitario->installEventFilter(this);
    // setCurrentIndex emits this signal too. Without the guard, MostraRiga, which falls back to
    // entry 0 for a type the list does not know, would overwrite that row's type just by showing
    // it.
    Collega(f->ComboTipoSpesa, &QComboBox::currentIndexChanged, this, [this] {
        if (!caricamento_)
            ScriviCampo(QStringLiteral("TIPOSPESA"),
                        FrameProfessPrestazEdit->ComboTipoSpesa->currentText());
    });
    // Guarded for the same reason: setChecked in MostraRiga emits toggled.
    Collega(f->CheckBoxEsclusione, &QCheckBox::toggled, this, [this](bool si) {
        if (!caricamento_)
            ScriviCampo(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"), si ? 1 : 0);
    });
    // The net cost follows the price and the score, once the typing pauses.
    for (QLineEdit* e : {f->EditPrezzoUnitario, f->EditPunteggio})
        Collega(e, &QLineEdit::textChanged, this, &TProfessForm::RiavviaCostoNetto);
    Collega(f->TimerPercentuale, &QTimer::timeout, this, &TProfessForm::TimerPercentualeTimer);
    // Each keystroke restarts the pause, so the filter runs once the typing stops. Enter applies
    // it at once and stops the timer, which would otherwise apply it a second time.
    Collega(f->EditFiltro, &QLineEdit::textChanged, this, [f] { f->TimerFiltro->start(); });
    Collega(f->EditFiltro, &QLineEdit::returnPressed, this, [this] {
        FrameProfessPrestazEdit->TimerFiltro->stop();
        ApplicaFiltro();
    });
    Collega(f->TimerFiltro, &QTimer::timeout, this, &TProfessForm::ApplicaFiltro);
    Collega(f->ButtonFiltro, &QPushButton::clicked, this, &TProfessForm::ApplicaFiltro);
    Collega(f->ButtonCodice, &QPushButton::clicked, this, &TProfessForm::CambioCodice);
    Collega(f->ButtonPercentuale, &QPushButton::clicked, this, &TProfessForm::Percentuale);
    Collega(f->ButtonCostoNetto, &QPushButton::clicked, this, &TProfessForm::CostoNetto);

    TFrameProfessPrestazButton* b = FrameProfessPrestazButton;
    Collega(b->ButtonMemorizza, &QPushButton::clicked, this,
            [this] { MemorizzazionePrestazioni(); });
    // Goes through the list page, which comes back to NuovaRiga by way of TFrameListino.
    Collega(b->ButtonNuovaRiga, &QPushButton::clicked, this,
            [this] { PaginaPrestaz_->ButtonNuovaClick(); });
    Collega(b->ButtonElimina, &QPushButton::clicked, this, &TProfessForm::EliminaRiga);
    Collega(b->ButtonAnnulla, &QPushButton::clicked, this, &TProfessForm::AnnullaPrestazioni);
    Collega(b->ButtonAzzera, &QPushButton::clicked, this, &TProfessForm::AzzeraTutto);
    Collega(b->ButtonNuovaRigaStd, &QPushButton::clicked, this, &TProfessForm::NuovaRigaStd);
    Collega(b->ButtonRiportoGruppo, &QPushButton::clicked, this,
            &TProfessForm::RiportoGruppoPrestStd);
    Collega(b->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiPrestazioni(); });
    // Esc on the page presses these; a save leaves the field being typed in for "Memorizza".
    PaginaPrestaz_->PulsanteAnnulla = b->ButtonAnnulla;
    PaginaPrestaz_->PulsanteChiudi = b->ButtonChiudi;
    PaginaPrestaz_->PulsanteMemorizza = b->ButtonMemorizza;
    // The fields follow the grid: a change of current row fills them again and renews the
    // remembered price.
    Collega(TablePrestaz, &core::TDataSet::CorrenteCambiata, this, [this] { MostraRiga(); });
    PaginaPrestaz_->AbilitaControlli(false);
}

bool TProfessForm::PaginaPrestazioniAperta() const
{
    return PaginaPrestaz_ && Notebook->currentWidget() == PaginaPrestaz_;
}

// The flag is raised by the commands that change rows and lowered by AnnullaPrestazioni once the
// archive's list is back. The page pointer is null until CostruisciPrestazioni has run.
bool TProfessForm::PrestazioniModificate() const
{
    return PaginaPrestaz_ && PaginaPrestaz_->Flag.Modificata;
}

bool TProfessForm::PrestazioniSolaLettura() const
{
    return PaginaPrestaz_ && PaginaPrestaz_->SolaLettura();
}

void TProfessForm::AbilitaLista(bool abilita)
{
    if (PaginaPrestaz_)
        PaginaPrestaz_->AbilitaControlli(abilita);
}

// prezzoRicordato_ is renewed at each entry into the price field, so a second change on the same
// row starts from the price it had then. That event continues on its way, while F3 released on the
// grid is consumed by CopiaTipoSpesa.
bool TProfessForm::FiltroEventi(QObject* o, QEvent* e)
{
    if (FrameProfessPrestazEdit && o == FrameProfessPrestazEdit->EditPrezzoUnitario &&
        e->type() == QEvent::FocusIn)
        prezzoRicordato_ = ValoreRiga(QStringLiteral("PREZZOUNITARIO"));
    if (o == GridPrestaz && e->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        CopiaTipoSpesa();
        return true;
    }
    return core::TFinestraRecord::FiltroEventi(o, e);
}

// ---------------------------------------------------------------------------------------------
// Opening, loading, closing

bool TProfessForm::VaiAPrestazioni()
{
    // An empty key leaves CodiceCorrente alone but still reaches Vai, which has the last word. The
    // page is brought forward only after Vai has accepted, so a refusal leaves the user where he
    // was.
    const QString codice = ChiaveGriglia();
    if (!codice.isEmpty())
        CodiceCorrente = codice;
    if (!PaginaPrestaz_->Vai(codice))
        return false;
    SettaPagina(2);
    return true;
}

bool TProfessForm::BloccaPrestazioni(const QString& codice, bool blocca)
{
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // With no data module there is nothing to release, which counts as done, but a lock cannot be
    // granted.
    if (!dm)
        return !blocca;
    if (!blocca) {
        // Released in the reverse of the order in which they were taken: the rows first, then the
        // professional, whose lock guards the list until last.
        dm->CheckLockPrestaz(QString(), false);
        dm->CheckLockProfess(QString(), false);
        return true;
    }
    // The professional's row lock guards the whole list while the page is open, an empty list
    // too: another operator opening it finds it held. It stays held across a store, which lets
    // go only of the price-list rows' lock: that one alone is taken again after it.
    if (!PaginaPrestaz_->Bloccata() && !dm->CheckLockProfess(codice, true))
        return false;
    if (dm->CheckLockPrestaz(codice, true))
        return true;
    // A refused opening must leave nothing held: without this the professional would stay locked
    // although his list never opened.
    dm->CheckLockProfess(QString(), false);
    return false;
}

// Fills the heading and the rows from the archive. Rows go straight into the memory table, so
// views learn of them only at Aggiornato. The Modificata flag is not touched here; whoever reloads
// deals with it.
void TProfessForm::CaricaPrestazioni(const QString& codice)
{
    caricamento_ = true;
    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    const QVariantMap testa = dati_->Intestazione(codice);
    f->EditCodiceProf->setText(codice);
    f->EditTitolo->setText(testa.value(QStringLiteral("TITOLO")).toString());
    f->EditRagSoc->setText(testa.value(QStringLiteral("RAGSOC")).toString());
    f->EditSpecialita->setText(testa.value(QStringLiteral("SPECIALITA")).toString());
    f->EditIscrOm->setText(testa.value(QStringLiteral("ISCROM")).toString());
    db::MemTable& t = TablePrestaz->Tabella();
    t.clear();
    for (const QVariantMap& r : dati_->CaricaPrestazioni(codice)) {
        t.append();
        // Copies just the columns of ColonnePrezzi; one missing from the archive's row arrives as
        // null.
        for (const QString& c : ColonnePrezzi())
            t.setValue(c, r.value(c));
    }
    caricamento_ = false;
    TablePrestaz->Aggiornato();
    // Starts from the first row. MostraRiga is called as well because moving to a row need not
    // change the current one, and an empty list has none, in which case the fields must be
    // emptied.
    TablePrestaz->VaiARiga(0);
    MostraRiga();
}

bool TProfessForm::ChiudiPrestazioni()
{
    // The field being typed in gives its text to the row first.
    GridPrestaz->setFocus();
    // Closing stores a modified list, and ScriviPrestazioni would stop to ask about an active
    // filter. Removing it here spares that question.
    if (PrestazioniModificate() && !PrestazioniSolaLettura())
        ClearFiltro();
    PaginaPrestaz_->ButtonChiudiClick();
    // The answer is read from the page in front: still the price list means that the closing was
    // refused or the store failed.
    return !PaginaPrestazioniAperta();
}

// ---------------------------------------------------------------------------------------------
// The current row

double TProfessForm::ValoreRiga(const QString& colonna) const
{
    const int r = TablePrestaz->RigaCorrente();
    if (r < 0)
        return 0;
    const QVariant v = TablePrestaz->ValoreIn(r, TablePrestaz->IndiceCampo(colonna));
    return v.isNull() ? 0 : v.toDouble();
}

void TProfessForm::MostraRiga()
{
    // The earlier value is put back at the end instead of false, so a call made while caricamento_
    // is already set does not lift the guard too soon.
    const bool prima = caricamento_;
    caricamento_ = true;
    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    const int r = TablePrestaz->RigaCorrente();
    // With no current row each value is null, which empties the fields.
    const auto valore = [&](const char* c) {
        return r < 0 ? QVariant()
                     : TablePrestaz->ValoreIn(r, TablePrestaz->IndiceCampo(QLatin1String(c)));
    };
    f->EditCodicePrestazione->setText(valore("CODICEPRESTAZIONE").toString());
    f->EditDescrizione1->setText(valore("DESCRIZIONE1").toString());
    f->EditDescrizione2->setText(valore("DESCRIZIONE2").toString());
    f->EditDescrBreve->setText(valore("DESCRIZIONEBREVE").toString());
    f->EditPrezzoUnitario->setText(TestoPrezzo(valore("PREZZOUNITARIO")));
    f->EditPercentuale->setText(TestoCampo(valore("PERCENTUALE"), true));
    f->EditPunteggio->setText(TestoCampo(valore("PUNTEGGIO"), true));
    f->EditGruppo->setText(valore("GRUPPOPRESTAZIONE").toString());
    f->EditOrd->setText(valore("ORD").toString());
    const int tipo = f->ComboTipoSpesa->findText(valore("TIPOSPESA").toString());
    // A type missing from the combo is shown as the first entry. The description is then cleared
    // below, so that the first entry's description does not pass for the row's; the row itself
    // keeps its type.
    f->ComboTipoSpesa->setCurrentIndex(tipo >= 0 ? tipo : 0);
    f->MostraDescrizioneTipo();
    if (tipo < 0 && !valore("TIPOSPESA").toString().isEmpty())
        f->LabelTipoSpesa->clear();
    f->CheckBoxEsclusione->setChecked(valore("ESCLUSIONESPESEAMMINISTRATIVE").toInt() == 1);
    // The price as shown is the yardstick by which Posta and EditPrezzoUnitarioExit tell whether
    // it was changed.
    prezzoRicordato_ = ValoreRiga(QStringLiteral("PREZZOUNITARIO"));
    // Another row with the same price changes no text: the net cost is worked out again anyway.
    RiavviaCostoNetto();
    caricamento_ = prima;
}

// Starting a running timer begins its interval again, so the net cost reappears after the last
// change. It stays hidden if TimerPercentualeTimer finds that the fixed-price rule does not apply.
void TProfessForm::RiavviaCostoNetto()
{
    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    f->ButtonCostoNetto->hide();
    f->EditCostoNetto->hide();
    f->EditCostoNetto->clear();
    f->TimerPercentuale->start();
}

// The way by which the fields write to the current row. It does nothing while the fields are being
// filled, on a read-only list or without a row.
void TProfessForm::ScriviCampo(const QString& colonna, const QVariant& valore)
{
    const int r = TablePrestaz->RigaCorrente();
    if (caricamento_ || PrestazioniSolaLettura() || r < 0)
        return;
    const int c = TablePrestaz->IndiceCampo(colonna);
    const bool numero = kNumeri.contains(colonna);
    // An unchanged value stops here, so walking through the fields does not mark the list as
    // modified.
    if (StessoValore(TablePrestaz->ValoreIn(r, c), valore, numero))
        return;
    db::MemTable& t = TablePrestaz->Tabella();
    t.setRecNo(r);
    // Numbers are kept to two decimals, 12.346 becoming 12.35; a null stays null and is not turned
    // into 0.
    t.setValue(colonna,
               numero && !valore.isNull() ? QVariant(Arrotonda2(valore.toDouble())) : valore);
    emit TablePrestaz->RigheModificate(r, r);
    PaginaPrestaz_->Flag.Modificata = true;
}

void TProfessForm::Posta()
{
    // A row whose price was not changed since it was shown keeps its percentage.
    const int r = TablePrestaz->RigaCorrente();
    // The current row can lie past the end after rows were removed or filtered out.
    if (!prezziFissi_ || r < 0 || r >= TablePrestaz->NumeroRighe())
        return;
    const int cPrezzo = TablePrestaz->IndiceCampo(QStringLiteral("PREZZOUNITARIO"));
    const QVariant v = TablePrestaz->ValoreIn(r, cPrezzo);
    const double prezzo = v.isNull() ? 0 : v.toDouble();
    if (core::StessiCentesimi(prezzo, prezzoRicordato_))
        return;
    const QString codice =
        TablePrestaz->ValoreIn(r, TablePrestaz->IndiceCampo(QStringLiteral("CODICEPRESTAZIONE")))
            .toString();
    // Example with a fixed amount Prezzo3 of 30 and the price raised to 50: 100 - 30 * 100 / 50 =
    // 40, and 50 less 40% is 30 again. A price that Dato rejects gives 0, which avoids the
    // division. Services without a fixed price keep their percentage.
    const std::optional<TPrestazioneStd> std = dati_->PrestazioneStd(codice);
    if (!std || !PrezzoFisso(*std))
        return;
    // A changed price of a service with a fixed net amount keeps that amount.
    const double perc =
        Dato(prezzo) ? Arrotonda2(100 - std->Prezzo3.toDouble() * 100 / prezzo) : 0.0;
    db::MemTable& t = TablePrestaz->Tabella();
    t.setRecNo(r);
    t.setValue(QStringLiteral("PERCENTUALE"), perc);
    emit TablePrestaz->RigheModificate(r, r);
    // Showing the row also takes the new price into prezzoRicordato_, so another Posta on the same
    // row finds nothing to do.
    if (r == TablePrestaz->RigaCorrente())
        MostraRiga();
}

// Applies the rule as soon as the price field is left, working from the old price, whereas Posta
// works from the standard service's Prezzo3 when the row is left. ScriviCampo must already have
// put the new price in the row.
void TProfessForm::EditPrezzoUnitarioExit()
{
    if (!prezziFissi_ || TablePrestaz->RigaCorrente() < 0)
        return;
    const double nuovo = ValoreRiga(QStringLiteral("PREZZOUNITARIO"));
    const double vecchio = prezzoRicordato_;
    if (core::StessiCentesimi(nuovo, vecchio))
        return;
    const std::optional<TPrestazioneStd> std =
        dati_->PrestazioneStd(FrameProfessPrestazEdit->EditCodicePrestazione->text());
    if (!std || !PrezzoFisso(*std))
        return;
    // The professional keeps the net amount he had at the old price.
    const double netto =
        Dato(vecchio) ? vecchio - vecchio / 100 * ValoreRiga(QStringLiteral("PERCENTUALE")) : 0;
    ScriviCampo(QStringLiteral("PERCENTUALE"), PercentualeDaNetto(nuovo, netto));
    // Refreshes the percentage field alone. MostraRiga would also move prezzoRicordato_ to the new
    // price, and Posta would then see no change.
    const bool prima = caricamento_;
    caricamento_ = true;
    FrameProfessPrestazEdit->EditPercentuale->setText(
        TestoNumero(ValoreRiga(QStringLiteral("PERCENTUALE"))));
    caricamento_ = prima;
}

void TProfessForm::TimerPercentualeTimer()
{
    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    if (!prezziFissi_ || TablePrestaz->RigaCorrente() < 0)
        return;
    const std::optional<TPrestazioneStd> std =
        dati_->PrestazioneStd(f->EditCodicePrestazione->text());
    if (!std || !PrezzoFisso(*std))
        return;
    // Works from the texts in the fields, because while the user is typing the row still holds the
    // earlier values. A price that cannot be read counts as 0.
    const core::TNumeroDigitato letto =
        LeggiPrezzo(f->EditPrezzoUnitario->text(), ValoreRiga(QStringLiteral("PREZZOUNITARIO")));
    const double prezzo = letto.Valido ? letto.Valore : 0;
    double perc = 0;
    LeggiNumero(f->EditPercentuale->text(), perc);
    f->EditCostoNetto->setText(TestoNumero(Netto(prezzo, perc)));
    f->ButtonCostoNetto->show();
    f->EditCostoNetto->show();
}

// ---------------------------------------------------------------------------------------------
// Filter

bool TProfessForm::IsFiltroAttivo() const
{
    return TablePrestaz->Filtrato();
}

void TProfessForm::SetFiltro(bool attivo)
{
    // Ends the current row's change first, since filtering can alter which row is current and what
    // its number is.
    Posta();
    if (!attivo) {
        TablePrestaz->Filtra({});
        return;
    }
    const QString testo = FrameProfessPrestazEdit->EditFiltro->text().toUpper();
    const int cCodice = TablePrestaz->IndiceCampo(QStringLiteral("CODICEPRESTAZIONE"));
    const int cDescr = TablePrestaz->IndiceCampo(QStringLiteral("DESCRIZIONE1"));
    // The filter stays in force after this method returns, so the text and the column indexes are
    // captured by value. Both sides are upper-cased: "vis" finds the code "VIS01" and the
    // description "Prima visita".
    TablePrestaz->Filtra([=](const std::vector<QVariant>& r) {
        return r.at(cCodice).toString().toUpper().contains(testo) ||
               r.at(cDescr).toString().toUpper().contains(testo);
    });
}

void TProfessForm::ClearFiltro()
{
    TFrameProfessPrestazEdit* f = FrameProfessPrestazEdit;
    {
        // Clearing the text would otherwise emit textChanged and restart the filter timer. The
        // inner block lets the signals through again straight afterwards.
        const QSignalBlocker blocco(f->EditFiltro);
        f->EditFiltro->clear();
    }
    // A pause already running from earlier typing must not apply a filter after this.
    f->TimerFiltro->stop();
    if (IsFiltroAttivo())
        SetFiltro(false);
}

void TProfessForm::ApplicaFiltro()
{
    // An empty text means no filter at all. It would match any row, yet the list would still count
    // as filtered and the commands would keep asking to remove it.
    SetFiltro(false);
    if (!FrameProfessPrestazEdit->EditFiltro->text().isEmpty())
        SetFiltro(true);
}

// True means that the caller may go on: there was no filter, or the user agreed and it is gone.
// After a refusal the filter stays and the caller must stop.
bool TProfessForm::ChiediTogliFiltro(const QString& domanda)
{
    if (!IsFiltroAttivo())
        return true;
    if (!ui::prompts().yesNo(domanda))
        return false;
    ClearFiltro();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TProfessForm::CodiceInLista(const QString& codice) const
{
    // The whole list, whatever the filter shows.
    const db::MemTable& t = TablePrestaz->Tabella();
    const int c = t.columnIndex(QStringLiteral("CODICEPRESTAZIONE"));
    // The filter is lifted from a copy, so the grid's view and current row stay as they are. The
    // price is a copy of the whole list at each call. The comparison is exact: "vis01" and "VIS01"
    // are two codes.
    db::MemTable copia = t;
    copia.setFilter({});
    for (int r = 0; r < copia.rowCount(); ++r)
        if (copia.valueAt(r, c).toString() == codice)
            return true;
    return false;
}

// Adds the row at the end with the given columns and makes it current. Callers remove the filter
// beforehand, since a new row that does not match it would be hidden.
void TProfessForm::AggiungiRiga(const QVariantMap& valori)
{
    // The row being left is completed while it is still the current one.
    Posta();
    db::MemTable& t = TablePrestaz->Tabella();
    t.append();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        t.setValue(it.key(), it.value());
    // append leaves the table on the new row, so its number is taken here, before the views are
    // refreshed.
    const int riga = t.recNo();
    TablePrestaz->Aggiornato();
    TablePrestaz->VaiARiga(riga);
    MostraRiga();
    PaginaPrestaz_->Flag.Modificata = true;
}

// Checks run from the cheapest to the search of the list and stop at the first failure, so the
// user sees a single warning.
bool TProfessForm::CodiceNuovoAccettato(const QString& codice, const QString& avvisoInUso) const
{
    if (codice.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: è necessario specificare un codice prestazione"));
        return false;
    }
    if (codice.size() > larghezzaCodice_) {
        ui::prompts().warning(QStringLiteral("Attenzione: il codice prestazione non deve superare "
                                             "i %1 caratteri di lunghezza")
                                  .arg(larghezzaCodice_));
        return false;
    }
    if (CodiceInLista(codice)) {
        ui::prompts().warning(avvisoInUso);
        return false;
    }
    return true;
}

void TProfessForm::NuovaRiga()
{
    if (!ChiediTogliFiltro(
            QStringLiteral("Per inserire una nuova riga verrà annullato il filtro: proseguire?")))
        return;
    QString codice;
    if (!ui::prompts().input(QStringLiteral("Nuova riga"),
                             QStringLiteral("Inserire codice prestazione"), codice))
        return;
    if (!CodiceNuovoAccettato(
            codice, QStringLiteral(
                        "Attenzione: il codice inserito è già in uso per un'altra prestazione")))
        return;
    // Only the code is filled in; the filter was removed above and is not restored if the prompt
    // is cancelled.
    AggiungiRiga({{QStringLiteral("CODICEPRESTAZIONE"), codice}});
    // The new row is typed into from its description, in sight.
    core::FuocoSullaPagina(core::TGenerePagina::Edit, FrameProfessPrestazEdit,
                           FrameProfessPrestazEdit->EditDescrizione1);
}

void TProfessForm::CambioCodice()
{
    const int r = TablePrestaz->RigaCorrente();
    if (r < 0) {
        ui::prompts().warning(kNessunaPrestazione);
        return;
    }
    QString codice = FrameProfessPrestazEdit->EditCodicePrestazione->text();
    if (!ui::prompts().input(QStringLiteral("Cambio codice"),
                             QStringLiteral("nuovo codice prestazione"), codice))
        return;
    if (!CodiceNuovoAccettato(codice,
                              QStringLiteral("Attenzione: il codice inserito è già in uso")))
        return;
    // Replaces the code alone: description, price and percentage stay as they were and nothing is
    // taken from the standard service. MostraRiga follows because ScriviCampo does not refresh the
    // code field.
    ScriviCampo(QStringLiteral("CODICEPRESTAZIONE"), codice);
    MostraRiga();
}

void TProfessForm::NuovaRigaStd()
{
    if (!ChiediTogliFiltro(kTogliFiltro))
        return;
    QString codice;
    // A choice function set from outside replaces the lookup library; both give a code, empty when
    // nothing was chosen.
    if (ScegliPrestazioneStd) {
        codice = ScegliPrestazioneStd();
    } else {
        core::TRichiestaQor r;
        r.NomeTabella = QStringLiteral("PRESTSTD");
        r.CodiceProgettoForm = r.CodiceProgetto = DataModuleKestrumF()->CodiceProgetto;
        r.SituazioneForm = 31;
        r.SituazioneQorGrid = 32;
        r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("DESCRIZIONEPRESTAZIONE"), QStringLiteral("Descrizione"))
            .Campo(QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo prestaz."))
            .Campo(QStringLiteral("ORD"), QStringLiteral("Ord"))
            .Campo(QStringLiteral("PREZZOBASE"), QStringLiteral("Prezzo base"))
            .Campo(QStringLiteral("PREZZO1"), QStringLiteral("Prezzo 1"))
            .Campo(QStringLiteral("PREZZO2"), QStringLiteral("Prezzo 2"))
            .Campo(QStringLiteral("PREZZO3"), QStringLiteral("Prezzo 3"));
        r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
        r.CampiRitorno = QStringList{QStringLiteral("CODICEPRESTAZIONE")};
        codice = core::ChiamaRicercaQor(Contesto()->GetNumUser(), winId(), r.Testo(),
                                        core::TAvvisiKolfen::DataModule);
    }
    if (codice.isEmpty())
        return;
    if (CodiceInLista(codice)) {
        ui::prompts().warning(QStringLiteral("Attenzione: la prestazione \"") + codice +
                              QStringLiteral("\" è già presente"));
        return;
    }
    // Stops quietly if the chosen code has no standard service behind it.
    const std::optional<TPrestazioneStd> std = dati_->PrestazioneStd(codice);
    if (!std)
        return;
    AggiungiRiga(RigaProposta(*std, prezziFissi_));
    // The proposed price counts as the starting one, so Posta does not take it for a change and
    // recompute the proposed percentage.
    prezzoRicordato_ = ValoreRiga(QStringLiteral("PREZZOUNITARIO"));
}

void TProfessForm::RiportoGruppoPrestStd()
{
    if (!ChiediTogliFiltro(kTogliFiltro))
        return;
    const QList<TPrestazioneStd> righe = dati_->PrestazioniStd();
    QSet<QString> scelte;
    if (ScegliGruppo) {
        scelte = ScegliGruppo(righe);
    } else {
        core::TTabXForm* ctx = Contesto();
        TRipGrPrForm picker(this,
                            QStringLiteral("Riporta gruppo prestazioni standard - Utente: ") +
                                ctx->GetNomeUser() + QStringLiteral(" - Ditta: ") + ctx->Ditta,
                            righe);
        if (picker.exec() != QDialog::Accepted)
            return;
        scelte = picker.Selezionate;
    }
    if (scelte.isEmpty())
        return;
    Posta();
    // Walks the standard list and not the chosen set, because a QSet has no order: the new rows
    // follow the order of the standard services. Codes already in the list are passed over, so
    // existing prices are not overwritten.
    for (const TPrestazioneStd& s : righe)
        if (scelte.contains(s.Codice) && !CodiceInLista(s.Codice))
            AggiungiRiga(RigaProposta(s, prezziFissi_));
    PaginaPrestaz_->Flag.Modificata = true;
}

// Goes through the list page, which calls EliminaRigaCorrente back by way of the frame.
void TProfessForm::EliminaRiga()
{
    PaginaPrestaz_->ButtonEliminaClick();
}

void TProfessForm::EliminaRigaCorrente()
{
    const int r = TablePrestaz->RigaCorrente();
    if (r < 0)
        return;
    Posta();
    db::MemTable& t = TablePrestaz->Tabella();
    t.setRecNo(r);
    t.remove();
    TablePrestaz->Aggiornato();
    // Keeps the same position, now taken by the next row. Out of five rows, removing number 1
    // stays on 1, removing number 4 moves to 3, and removing the sole row of a list gives -1, no
    // row.
    TablePrestaz->VaiARiga(std::min(r, TablePrestaz->NumeroRighe() - 1));
    MostraRiga();
    PaginaPrestaz_->Flag.Modificata = true;
}

void TProfessForm::AzzeraTutto()
{
    if (TablePrestaz->RigaCorrente() < 0) {
        ui::prompts().warning(kNessunaPrestazione);
        return;
    }
    const bool filtro = IsFiltroAttivo();
    QString domanda = QStringLiteral("Eliminare tutte le prestazioni?");
    if (filtro)
        domanda += QStringLiteral("\rL'azzeramento coinvolgerà TUTTE le prestazioni, non solo "
                                  "quelle estratte con il filtro (il filtro verrà contestualmente "
                                  "annullato)");
    if (!ui::prompts().yesNo(domanda))
        return;
    // From here the list is emptied in memory only; the archive keeps its rows until the list is
    // stored, so AnnullaPrestazioni can still bring them back.
    ClearFiltro();
    TablePrestaz->Tabella().clear();
    TablePrestaz->Aggiornato();
    MostraRiga();
    PaginaPrestaz_->Flag.Modificata = true;
}

void TProfessForm::AnnullaPrestazioni()
{
    if (!PrestazioniModificate()) {
        ui::prompts().warning(QStringLiteral("Nessuna modifica da annullare"));
        return;
    }
    const QString domanda =
        IsFiltroAttivo()
            ? QStringLiteral("Annullare le modifiche apportate? (per effettuare l'operazione "
                             "verrà annullato anche il filtro)")
            : QStringLiteral("Annullare le modifiche apportate?");
    if (!ui::prompts().yesNo(domanda))
        return;
    ClearFiltro();
    // Reads the archive again instead of undoing single steps, so the list returns to its last
    // stored state. The flag is lowered afterwards: if the reading throws, the list still counts
    // as modified.
    CaricaPrestazioni(CodiceCorrente);
    PaginaPrestaz_->Flag.Modificata = false;
}

void TProfessForm::Percentuale()
{
    if (TablePrestaz->RigaCorrente() < 0) {
        ui::prompts().warning(kNessunaPrestazione);
        return;
    }
    TCalcPrProForm calcolo(this, ValoreRiga(QStringLiteral("PREZZOUNITARIO")),
                           ValoreRiga(QStringLiteral("PERCENTUALE")));
    if (calcolo.exec() == QDialog::Accepted) {
        // Both values come from the dialog, so the recalculation done on leaving the price field
        // is bypassed. MostraRiga then remembers the new price, and Posta leaves the chosen
        // percentage alone.
        ScriviCampo(QStringLiteral("PREZZOUNITARIO"), calcolo.Prezzo);
        ScriviCampo(QStringLiteral("PERCENTUALE"), calcolo.Percentuale);
        MostraRiga();
    }
    FrameProfessPrestazEdit->EditPercentuale->setFocus();
}

void TProfessForm::CostoNetto()
{
    if (TablePrestaz->RigaCorrente() < 0) {
        ui::prompts().warning(kNessunaPrestazione);
        return;
    }
    QString testo = FrameProfessPrestazEdit->EditCostoNetto->text();
    if (!ui::prompts().input(QStringLiteral("Lettura costo netto"),
                             QStringLiteral("Inserisci il costo netto"), testo))
        return;
    // Unlike in the percentage field, an empty answer is refused here: there would be no net
    // amount to work from.
    double netto = 0;
    if (testo.trimmed().isEmpty() || !LeggiNumero(testo, netto)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: non è stato specificato un valore valido per il costo "
                           "netto"));
        return;
    }
    const double prezzo = ValoreRiga(QStringLiteral("PREZZOUNITARIO"));
    if (!Dato(prezzo))
        return;
    // The percentage that brings the price down to the net: for a price of 80 and a net of 60, (1
    // - 60 / 80) * 100 = 25. A price that Dato rejects has already returned, so there is no
    // division by zero.
    ScriviCampo(QStringLiteral("PERCENTUALE"), Arrotonda2((1 - netto / prezzo) * 100));
    MostraRiga();
    // MostraRiga has just hidden the net cost; the direct call shows it again without waiting for
    // the pause.
    TimerPercentualeTimer();
}

void TProfessForm::CopiaTipoSpesa()
{
    const int r = TablePrestaz->RigaCorrente();
    // The first row has none above to copy from, and F3 acts only with the TIPOSPESA column
    // selected.
    if (PrestazioniSolaLettura() || r <= 0 ||
        GridPrestaz->ColonnaSelezionata() !=
            TablePrestaz->IndiceCampo(QStringLiteral("TIPOSPESA")))
        return;
    const int c = TablePrestaz->IndiceCampo(QStringLiteral("TIPOSPESA"));
    // A type already given is not overwritten.
    if (!TablePrestaz->ValoreIn(r, c).toString().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Tipo spesa già assegnata per questa prestazione"));
        return;
    }
    const QString sopra = TablePrestaz->ValoreIn(r - 1, c).toString();
    if (sopra.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Tipo spesa mancante nella riga sopra"));
        return;
    }
    ScriviCampo(QStringLiteral("TIPOSPESA"), sopra);
    Posta();
    // Moving down lets repeated presses of F3 fill the column row by row. On the last row nothing
    // moves, so no signal refreshes the fields and MostraRiga has to.
    if (r + 1 < TablePrestaz->NumeroRighe())
        TablePrestaz->VaiARiga(r + 1);
    else
        MostraRiga();
}

QList<QVariantMap> TProfessForm::RighePrestazioni() const
{
    QList<QVariantMap> righe;
    // Works on an unfiltered copy, so that the store, which replaces the whole list, never
    // receives just the visible part. The rows keep their order in the table.
    db::MemTable copia = TablePrestaz->Tabella();
    copia.setFilter({});
    for (int r = 0; r < copia.rowCount(); ++r) {
        QVariantMap riga;
        for (const QString& c : ColonnePrezzi())
            riga.insert(c, copia.valueAt(r, copia.columnIndex(c)));
        righe << riga;
    }
    return righe;
}

bool TProfessForm::MemorizzazionePrestazioni()
{
    // The list page runs the store and calls ScriviPrestazioni through the frame; a true answer
    // means that the list was stored.
    return PaginaPrestaz_->MemorizzazioneLista();
}

bool TProfessForm::ScriviPrestazioni(const QString& codice)
{
    // Refusing to drop the filter cancels the store before any lock is released.
    if (!ChiediTogliFiltro(
            QStringLiteral("Per memorizzare verrà annullato il filtro: proseguire?")))
        return false;
    // The price-list rows' own lock would stand in the store's way; the professional's row
    // lock keeps the list guarded meanwhile, and the page takes the rows' lock again after.
    DataModuleKestrumF()->CheckLockPrestaz(QString(), false);
    // A database error becomes a message and a false answer; other exceptions pass through. The
    // rows in memory are untouched, so the user can try again.
    try {
        dati_->MemorizzaPrestazioni(codice, RighePrestazioni());
    } catch (const db::Error&) {
        ui::prompts().error(
            QStringLiteral("Errore interno durante il salvataggio delle prestazioni"));
        return false;
    }
    return true;
}

} // namespace professionals
