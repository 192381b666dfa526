/*
 * Shows a searchable list of one classification table and keeps the chosen row for whoever opened
 * the dialog. A change in the search box closes the dataset and restarts a single-shot timer; when
 * the timer fires, the query is prepared again from the table number and the typed text, then
 * reopened under the grid. The code is read from the dataset's current row, so the opener must ask
 * for it before the dialog is destroyed. Without a connected database the dataset is not created,
 * and the methods test it for null.
 */
#include "documents/windows/r_class_ft_form.h"

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/campo_testo.h"
#include "core/ui/icona_finestra.h"
#include "documents/windows/dati_documenti.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

// The caller must pass a table number from 1 to 3: it is stored as given and reaches the query
// unchanged.
TRClassFTForm::TRClassFTForm(QWidget* owner, TDatiDocumenti* dati, int n)
    : TConGuardia<QDialog>(owner), n_(n)
{
    setObjectName(QStringLiteral("RClassFTForm"));
    setWindowTitle(QStringLiteral("Ricerca classificazione"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    core::ImpostaIconaKestrum(this);
    resize(520, 400);

    EditRicerca = new core::TCampoTesto(this);
    EditRicerca->setObjectName(QStringLiteral("EditRicerca"));
    GridClass = new core::TQorGrid(this);
    GridClass->setObjectName(QStringLiteral("GridClass"));
    GridClass->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ButtonRitorna = new QPushButton(QStringLiteral("&Ritorna"), this);
    ButtonRitorna->setObjectName(QStringLiteral("ButtonRitorna"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    // QDialog would otherwise let Enter press one of these buttons by itself; Enter is handled in
    // keyPressEvent.
    for (QPushButton* b : {ButtonRitorna, ButtonChiudi})
        b->setAutoDefault(false);
    TimerRicerca = new QTimer(this);
    TimerRicerca->setObjectName(QStringLiteral("TimerRicerca"));
    TimerRicerca->setSingleShot(true);
    TimerRicerca->setInterval(400);

    auto* l = new QVBoxLayout(this);
    l->addWidget(EditRicerca);
    l->addWidget(GridClass, 1);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonRitorna);
    basso->addWidget(ButtonChiudi);
    l->addLayout(basso);

    Collega(TimerRicerca, &QTimer::timeout, this, &TRClassFTForm::TimerRicercaTimer);
    Collega(EditRicerca, &QLineEdit::textChanged, this, [this] {
        // The grid stays empty while the user types; the search waits for the pause.
        if (QueryClass)
            QueryClass->Chiudi();
        // Starting a running timer begins the count again, so three keys typed 200 ms apart give
        // one search, 400 ms after the third.
        TimerRicerca->start();
    });
    Collega(ButtonRitorna, &QPushButton::clicked, this, &TRClassFTForm::ButtonRitornaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { reject(); });

    if (!dati || !dati->contesto().IBDatabase1.connected())
        return;
    // The table as committed at each search.
    QueryClass = new core::TDataSetQuery(dati->contesto().IBDatabase1);
    QueryClass->setParent(this);
    QueryClass->setObjectName(QStringLiteral("QueryClass"));
    GridClass->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 12, core::TFormatoColonna::Testo},
        {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"), 40,
         core::TFormatoColonna::Testo},
    });
    GridClass->SetSorgenteDati(QueryClass);
    // The first search runs at once, with the box still empty, without waiting for a key.
    TimerRicercaTimer();
}

TRClassFTForm::~TRClassFTForm()
{
    // Grid and dataset are both children of the dialog, deleted after this body; detaching first
    // means their order of deletion does not matter.
    if (QueryClass)
        GridClass->Scollega();
}

void TRClassFTForm::TimerRicercaTimer()
{
    // A direct call also cancels a pending timeout, which would repeat the same search.
    TimerRicerca->stop();
    if (!QueryClass)
        return;
    QueryClass->Chiudi();
    TDatiDocumenti::PreparaQueryClassificazioni(*QueryClass, n_, EditRicerca->text());
    QueryClass->Apri();
}

QString TRClassFTForm::CodiceScelto() const
{
    if (!QueryClass || !QueryClass->Aperto() || QueryClass->RigaCorrente() < 0)
        return {};
    const int i = QueryClass->IndiceCampo(QStringLiteral("CODICE"));
    return i < 0 ? QString() : QueryClass->ValoreIn(QueryClass->RigaCorrente(), i).toString();
}

void TRClassFTForm::ButtonRitornaClick()
{
    // The dataset is closed during the typing pause, so Enter does nothing until the search has
    // run and found a row.
    if (QueryClass && QueryClass->Aperto() && QueryClass->NumeroRighe() > 0)
        accept();
}

void TRClassFTForm::keyPressEvent(QKeyEvent* e)
{
    // Enter stops here even when nothing can be returned; other keys, such as Esc, keep QDialog's
    // own handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ButtonRitornaClick();
        return;
    }
    TConGuardia<QDialog>::keyPressEvent(e);
}

} // namespace documents
