#include "services/gest_pres_form.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "platform/db/db.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace services {

TGestPresForm::TGestPresForm(QWidget* owner, TCellaDataModule* cellaDataModule)
    : TFinestraModulo(owner, cellaDataModule, 1)
{
    setObjectName(QStringLiteral("GestPresForm"));
    setWindowTitle(Didascalia(QStringLiteral("Gestione prestazioni")));
    resize(1622, 860);

    auto* sinistra = new QVBoxLayout;
    auto* riga = new QHBoxLayout;
    Principale_Clienti_ButtonRicerca = new QPushButton(QStringLiteral("Ricerca"), this);
    Principale_Clienti_EditRicerca = new QLineEdit(this);
    riga->addWidget(Principale_Clienti_ButtonRicerca);
    riga->addWidget(Principale_Clienti_EditRicerca);
    sinistra->addLayout(riga);

    // The card's own popup item first; the grid appends its commands after a separator.
    auto* menuClienti = new QMenu(this);
    Principale_Clienti_ManutenzioneRichiami =
        menuClienti->addAction(QStringLiteral("Manutenzione richiami"));
    Principale_Eseguito_NuovoRichiamo = new QAction(QStringLiteral("Nuovo richiamo"), this);
    Principale_Clienti_Grid = new core::TQorGrid(this, menuClienti);
    Principale_Clienti_Grid->setObjectName(QStringLiteral("Principale_Clienti_Grid"));
    Principale_Clienti_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Principale_Clienti_Grid->horizontalHeader()->setStretchLastSection(true);
    Principale_Clienti_Grid->Modello()->ImpostaTitoloPredefinito(QStringLiteral("CODICE"),
                                                                 QStringLiteral("Codice"));
    Principale_Clienti_Grid->Modello()->ImpostaTitoloPredefinito(QStringLiteral("RAGSOC"),
                                                                 QStringLiteral("Rag. Soc."));
    sinistra->addWidget(Principale_Clienti_Grid, 1);

    auto* rigaAgenda = new QHBoxLayout;
    rigaAgenda->addWidget(new QLabel(QStringLiteral("Agenda:"), this));
    rigaAgenda->addStretch();
    Principale_PanelAgenda = new QFrame(this);
    Principale_PanelAgenda->setAutoFillBackground(true);
    auto* pannello = new QHBoxLayout(Principale_PanelAgenda);
    pannello->setContentsMargins(3, 3, 3, 3);
    Principale_ButtonAgenda = new QPushButton(QStringLiteral("Agenda"), Principale_PanelAgenda);
    pannello->addWidget(Principale_ButtonAgenda);
    rigaAgenda->addWidget(Principale_PanelAgenda);
    sinistra->addLayout(rigaAgenda);

    auto* destra = new QVBoxLayout;
    auto* testata = new QHBoxLayout;
    Principale_Eseguito_Label = new QLabel(QStringLiteral("Prestazioni:"), this);
    testata->addWidget(Principale_Eseguito_Label);
    testata->addStretch();
    Principale_ButtonChiudi = new QPushButton(QStringLiteral("CHIUDI"), this);
    testata->addWidget(Principale_ButtonChiudi);
    destra->addLayout(testata);
    auto* rigaNote = new QHBoxLayout;
    rigaNote->addWidget(new QLabel(QStringLiteral("Note Paziente:"), this));
    Principale_Clienti_RadioImage = new QRadioButton(QStringLiteral("Image"), this);
    Principale_Clienti_RadioQR = new QRadioButton(QStringLiteral("QR"), this);
    rigaNote->addWidget(Principale_Clienti_RadioImage);
    rigaNote->addWidget(Principale_Clienti_RadioQR);
    rigaNote->addStretch();
    destra->addLayout(rigaNote);
    destra->addStretch();

    auto* principale = new QHBoxLayout(this);
    principale->addLayout(sinistra, 0);
    principale->addLayout(destra, 1);

    // The list is closed while the user types and reopened 200 ms after the last change.
    Principale_Clienti_RicercaTimer = new QTimer(this);
    Principale_Clienti_RicercaTimer->setSingleShot(true);
    Principale_Clienti_RicercaTimer->setInterval(200);
    core::Collega(Principale_Clienti_EditRicerca, &QLineEdit::textChanged, this, [this] {
        Principale_Clienti_RicercaTimer->stop();
        if (core::TDataSet* ds = Principale_Clienti_Grid->SorgenteDati()) {
            try {
                ds->close();
            } catch (const db::Error&) {
                ui::prompts().error(core::TestoEccezione(std::current_exception()));
            }
        }
        Principale_Clienti_RicercaTimer->start();
    });
    core::Collega(Principale_Clienti_RicercaTimer, &QTimer::timeout, this,
                  &TGestPresForm::CaricaClienti);
    core::Collega(Principale_Clienti_ButtonRicerca, &QPushButton::clicked, this,
                  [this] { Principale_Clienti_EditRicerca->setFocus(); });
    core::Collega(Principale_ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);

    // The picture choice of the user, kept when the card closes.
    TTabXForm* c = Contesto();
    int scelta = 0;
    if (c && c->IBDatabase1.connected()) {
        try {
            bool ok = false;
            scelta = c->ValoreTabX(QStringLiteral("GestPres_RadioImage"), true).toInt(&ok);
            if (!ok)
                scelta = 0;
        } catch (const db::Error&) {
            scelta = 0;
        }
    }
    (scelta == 1 ? Principale_Clienti_RadioQR : Principale_Clienti_RadioImage)->setChecked(true);

    // The patient list: the data module's query through the shared grid, which restores the
    // user's look and order at each opening and keeps them when the list closes.
    core::TDataSetQuery* clienti = DataModule() ? DataModule()->QueryClienti() : nullptr;
    if (clienti && c) {
        core::TQorGrid* g = Principale_Clienti_Grid;
        g->CodiceProgetto = DataModule()->CodiceProgetto;
        g->setSituazione(kSituazioneGrigliaClienti);
        g->Utente = c->GetNumUser();
        g->NomeTabella = QStringLiteral("CLIENTI");
        clienti->BeforeOpen = [this](core::TDataSet&) {
            if (ricercaGriglia_)
                return;
            DataModule()->PreparaQueryClienti(Principale_Clienti_EditRicerca->text());
            Principale_Clienti_Grid->SQLIniziale = DataModule()->QueryClienti()->SQL;
            Principale_Clienti_Grid->CaricaAspetto();
        };
        clienti->BeforeClose = [this](core::TDataSet& d) {
            if (!ricercaGriglia_ && d.isOpen() && !Principale_Clienti_Grid->SospendiSalvaAspetto)
                Principale_Clienti_Grid->SalvaAspetto();
        };
        g->setSorgenteDati(clienti);
        g->TabellaPiccola = true;
        g->DirectoryBin = c->GetV(QStringLiteral("BinDir"));
        g->Ditta = c->Ditta;
        g->AbilitaRicercaCampoCorrente = true;
        g->OnInizioRicerca = [this] { ricercaGriglia_ = true; };
        g->OnFineRicerca = [this] { ricercaGriglia_ = false; };
    }

    // The accounting archive the fee notes are written into; its warnings may show, and the
    // card opens all the same.
    if (TDataModuleVelmo* dm = DataModule())
        dm->CheckCollegamentoContabilita();

    // What is typed in the search is cut to what the names can hold.
    if (TDataModuleVelmo* dm = DataModule()) {
        try {
            if (const int n = dm->LunghezzaRicercaClienti(); n > 0)
                Principale_Clienti_EditRicerca->setMaxLength(n);
        } catch (const db::Error&) {
        }
    }

    CaricaClienti();
    Inizializzazione();
}

TGestPresForm::~TGestPresForm()
{
    ScollegaClienti();
}

void TGestPresForm::CaricaClienti()
{
    Principale_Clienti_RicercaTimer->stop();
    core::TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds)
        return;
    const QString prima = CodiceClienteCorrente();
    try {
        ds->close();
        ds->open();
    } catch (const db::Error& e) {
        // Run from the search timer: the error is shown here, in the card's words.
        ui::prompts().error(QStringLiteral("Errore nella lettura dei pazienti:") +
                            QLatin1Char('\n') + e.text());
        return;
    }
    PosizionaCliente(prima);
}

bool TGestPresForm::PosizionaCliente(const QString& codice)
{
    core::TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds || !ds->isOpen() || codice.isEmpty())
        return false;
    const int campo = ds->fieldIndex(QStringLiteral("CODICE"));
    if (campo < 0)
        return false;
    // The rows are read as far as the patient, in batches.
    for (int r = 0; r < ds->recordCount() || ds->canFetchMore(); ++r) {
        if (r >= ds->recordCount() && ds->fetchMore(1000) == 0)
            break;
        if (ds->valore(r, campo).toString() == codice) {
            Principale_Clienti_Grid->selectRow(r);
            Principale_Clienti_Grid->scrollTo(Principale_Clienti_Grid->currentIndex(),
                                              QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    return false;
}

QString TGestPresForm::CodiceClienteCorrente() const
{
    core::TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds || !ds->isOpen() || ds->eof())
        return {};
    return ds->value(QStringLiteral("CODICE")).toString();
}

void TGestPresForm::keyPressEvent(QKeyEvent* e)
{
    // F5, F6, F8 and F9 reach the list's commands while the list has the focus.
    if (Principale_Clienti_Grid->hasFocus() && e->modifiers() == Qt::NoModifier &&
        Principale_Clienti_Grid->TastoFunzione(e->key()))
        return;
    TFinestraModulo::keyPressEvent(e);
}

void TGestPresForm::ColoraPanelAgenda(int coloreWindows)
{
    QPalette p = Principale_PanelAgenda->palette();
    p.setColor(QPalette::Window, ui::colorFromWindows(coloreWindows));
    Principale_PanelAgenda->setPalette(p);
}

bool TGestPresForm::PuoChiudere()
{
    if (ModoEseguito == 1 || ModoEseguito == 2 || ModoRate == 1 || ModoRate == 2) {
        ui::prompts().warning(
            QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la "
                           "finestra"));
        return false;
    }
    return true;
}

void TGestPresForm::ScollegaClienti()
{
    core::TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds)
        return;
    if (ds->isOpen()) {
        try {
            ds->close(); // keeps the list's look
        } catch (const db::Error&) {
            ui::prompts().error(core::TestoEccezione(std::current_exception()));
        }
    }
    // The query belongs to the data module, which may outlive this window (a lent module, or
    // the call's objects freed after the window): it keeps none of the window's handlers.
    Principale_Clienti_Grid->Scollega();
    ds->BeforeOpen = nullptr;
    ds->BeforeClose = nullptr;
}

void TGestPresForm::AllaChiusura()
{
    ScollegaClienti();
    TTabXForm* c = Contesto();
    if (c && c->IBDatabase1.connected()) {
        c->SettaValoreTabX(QStringLiteral("GestPres_RadioImage"),
                           Principale_Clienti_RadioQR->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0"),
                           true);
    }
}

} // namespace services
