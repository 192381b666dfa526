#include "services/gest_pres_form.h"

#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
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

    Principale_Clienti_Grid = new QTableWidget(0, 2, this);
    Principale_Clienti_Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Codice"), QStringLiteral("Rag. Soc.")});
    Principale_Clienti_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Principale_Clienti_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Principale_Clienti_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Principale_Clienti_Grid->horizontalHeader()->setStretchLastSection(true);
    Principale_Clienti_Grid->verticalHeader()->hide();
    Principale_Clienti_Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Principale_Clienti_ManutenzioneRichiami =
        new QAction(QStringLiteral("Manutenzione richiami"), this);
    Principale_Eseguito_NuovoRichiamo = new QAction(QStringLiteral("Nuovo richiamo"), this);
    Principale_Clienti_Grid->addAction(Principale_Clienti_ManutenzioneRichiami);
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

    // The list is reloaded 200 ms after the last change of the search text.
    Principale_Clienti_RicercaTimer = new QTimer(this);
    Principale_Clienti_RicercaTimer->setSingleShot(true);
    Principale_Clienti_RicercaTimer->setInterval(200);
    connect(Principale_Clienti_EditRicerca, &QLineEdit::textChanged, this, [this] {
        Principale_Clienti_Grid->setRowCount(0);
        Principale_Clienti_RicercaTimer->start();
    });
    connect(Principale_Clienti_RicercaTimer, &QTimer::timeout, this, &TGestPresForm::CaricaClienti);
    connect(Principale_Clienti_ButtonRicerca, &QPushButton::clicked, this,
            [this] { Principale_Clienti_EditRicerca->setFocus(); });
    connect(Principale_ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);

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

    CaricaClienti();
    Inizializzazione();
}

void TGestPresForm::CaricaClienti()
{
    Principale_Clienti_RicercaTimer->stop();
    TTabXForm* c = Contesto();
    if (!c || !c->IBDatabase1.connected())
        return;
    const QString prima = CodiceClienteCorrente();
    Principale_Clienti_Grid->setRowCount(0);
    try {
        const QVector<TRigaCliente> righe =
            DataModule()->ElencoClienti(Principale_Clienti_EditRicerca->text());
        Principale_Clienti_Grid->setRowCount(static_cast<int>(righe.size()));
        for (int r = 0; r < righe.size(); ++r) {
            Principale_Clienti_Grid->setItem(r, 0, new QTableWidgetItem(righe[r].Codice));
            Principale_Clienti_Grid->setItem(r, 1, new QTableWidgetItem(righe[r].RagSoc));
        }
    } catch (const db::Error& e) {
        ui::prompts().error(e.text());
    }
    if (!PosizionaCliente(prima) && Principale_Clienti_Grid->rowCount() > 0)
        Principale_Clienti_Grid->selectRow(0);
}

bool TGestPresForm::PosizionaCliente(const QString& codice)
{
    for (int r = 0; r < Principale_Clienti_Grid->rowCount(); ++r) {
        if (Principale_Clienti_Grid->item(r, 0)->text() == codice) {
            Principale_Clienti_Grid->selectRow(r);
            return true;
        }
    }
    return false;
}

QString TGestPresForm::CodiceClienteCorrente() const
{
    const int r = Principale_Clienti_Grid->currentRow();
    return r >= 0 && Principale_Clienti_Grid->item(r, 0) ? Principale_Clienti_Grid->item(r, 0)->text()
                                                         : QString();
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

void TGestPresForm::AllaChiusura()
{
    TTabXForm* c = Contesto();
    if (c && c->IBDatabase1.connected()) {
        c->SettaValoreTabX(QStringLiteral("GestPres_RadioImage"),
                           Principale_Clienti_RadioQR->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0"),
                           true);
    }
}

} // namespace services
