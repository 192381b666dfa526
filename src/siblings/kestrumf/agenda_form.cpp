/*
 * Lists one day's appointments in a grid inside a dialog. The constructor builds the widgets, has
 * PreparaQueryAgenda fill the query, describes the columns, ties the grid to the query and only
 * then opens it. When an hour is given, its row is made current as the last step. Grid and query
 * stay tied until the destructor parts them.
 */
#include "siblings/kestrumf/agenda_form.h"

#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/text/date_utente.h"
#include "siblings/kestrumf/dati_agenda.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace kestrumf {

TAgendaForm::TAgendaForm(db::Database& archivio, const QDate& giorno,
                         const QString& professionista, const QString& ora, QWidget* parent)
    : TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("AgendaForm"));
    setWindowTitle(QStringLiteral("Agenda"));
    resize(720, 520);
    LabelGiorno = new QLabel(QStringLiteral("Agenda del giorno ") + TestoData(giorno) +
                                 (professionista.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" - Professionista: ") + professionista),
                             this);
    LabelGiorno->setObjectName(QStringLiteral("LabelGiorno"));
    GridAgenda = new TQorGrid(this);
    GridAgenda->setObjectName(QStringLiteral("GridAgenda"));
    GridAgenda->setSelectionBehavior(QAbstractItemView::SelectRows);
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelGiorno);
    l->addWidget(GridAgenda, 1);
    l->addLayout(basso);

    // Its own reading transaction: the day as committed when the window opens.
    QueryAgenda = new TDataSetQuery(archivio);
    QueryAgenda->setParent(this);
    PreparaQueryAgenda(*QueryAgenda, giorno, professionista);
    GridAgenda->ImpostaAspettoPredefinito({
        {QStringLiteral("ORA"), QStringLiteral("Ora"), 5, TFormatoColonna::Ora},
        {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Professionista"), 6},
        {QStringLiteral("CODICECLIENTE"), QStringLiteral("Paziente"), 8},
        {QStringLiteral("COGNOMENOME"), QStringLiteral("Nominativo"), 24},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestazione"), 10},
        {QStringLiteral("NOTE"), QStringLiteral("Note"), 24},
    });
    GridAgenda->SetSorgenteDati(QueryAgenda);
    QueryAgenda->Apri();
    if (!ora.isEmpty()) {
        QueryAgenda->LeggiTutte();
        // Column 0 is ORA, the first field PreparaQueryAgenda selects, so the two must stay in
        // step. Hours are compared as trimmed text, not as times: "9:30" does not find "09:30".
        // The first match wins, and without one the current row is left alone.
        for (int r = 0; r < QueryAgenda->NumeroRighe(); ++r)
            if (QueryAgenda->ValoreIn(r, 0).toString().trimmed() == ora.trimmed()) {
                QueryAgenda->VaiARiga(r);
                GridAgenda->selectRow(r);
                break;
            }
    }
}

TAgendaForm::~TAgendaForm()
{
    // The grid is a child widget, destroyed only after this body has run, so it must let go of the
    // query before the query is deleted. The delete also takes the query out of the dialog's
    // children, so it is not deleted twice.
    GridAgenda->Scollega();
    delete QueryAgenda;
}

} // namespace kestrumf
