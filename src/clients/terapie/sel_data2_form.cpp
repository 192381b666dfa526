/*
 * Builds a small fixed-size range picker entirely in its constructor. Both date fields start at
 * today's date, and the chosen range is never copied elsewhere: it simply stays in the two public
 * edits. OK and Cancel only end the dialog as accepted or rejected, so the caller has to check
 * that result before using the dates.
 */
#include "clients/terapie/sel_data2_form.h"

#include "core/text/date_utente.h"
#include "core/ui/icona_finestra.h"
#include "platform/os/paths.h"

#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace clients {

TSelData2Form::TSelData2Form(QWidget* owner)
    : core::TConGuardia<QDialog>(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                            Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SelData2Form"));
    setWindowTitle(QStringLiteral("Seleziona range date"));
    core::ImpostaIconaKestrum(this);
    auto* g = new QGridLayout(this);
    const auto data = [this](const char* nome) {
        auto* e = new QDateEdit(QDate::currentDate(), this);
        e->setObjectName(QLatin1String(nome));
        e->setCalendarPopup(true);
        e->setDisplayFormat(core::FormatoData());
        return e;
    };
    const auto pulsante = [this](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        // QDialog makes its push buttons auto-default, so Enter would press whichever one has the
        // focus. With this off, Enter goes to Ok, the dialog's only default button.
        b->setAutoDefault(false);
        return b;
    };
    EditGiornoInizio = data("EditGiornoInizio");
    EditGiornoFine = data("EditGiornoFine");
    ButtonDataInizio = pulsante("ButtonDataInizio", QStringLiteral("Data inizio"));
    ButtonDataFine = pulsante("ButtonDataFine", QStringLiteral("Data fine"));
    ButtonPiu1 = pulsante("ButtonPiu1", QStringLiteral("+&1"));
    ButtonOk = pulsante("ButtonOk", QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = pulsante("ButtonCancel", QStringLiteral("Cancel"));
    g->addWidget(ButtonDataInizio, 0, 0);
    g->addWidget(EditGiornoInizio, 0, 1);
    g->addWidget(ButtonDataFine, 1, 0);
    g->addWidget(EditGiornoFine, 1, 1);
    g->addWidget(ButtonPiu1, 1, 2);
    auto* basso = new QHBoxLayout;
    basso->addStretch(1);
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    g->addLayout(basso, 2, 0, 1, 3);
    // The hint is complete only once every widget is in the layout, so this stays after the last
    // addLayout.
    setFixedSize(sizeHint());

    core::Collega(ButtonDataInizio, &QPushButton::clicked, this,
                  [this] { EditGiornoInizio->setFocus(); });
    core::Collega(ButtonDataFine, &QPushButton::clicked, this,
                  [this] { EditGiornoFine->setFocus(); });
    // Counts from the end date itself, not from the start date: 31 January becomes 1 February, and
    // a second click gives 2 February.
    core::Collega(ButtonPiu1, &QPushButton::clicked, this,
                  [this] { EditGiornoFine->setDate(EditGiornoFine->date().addDays(1)); });
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

} // namespace clients
