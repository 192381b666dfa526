/*
 * Builds a small modal dialog that collects a document's new date and number, and checks them on
 * Ok. The constructor lays out the fields and connects the buttons; ButtonOkClick then decides
 * whether the dialog may close. The dialog writes nothing itself: accepted values stay in the two
 * public fields for its owner to read. Key presses in the number field pass through FiltroEventi
 * first.
 */
#include "documents/windows/cambio_data_num_doc_form.h"

#include "core/text/date_utente.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace documents {

using core::Collega;

TCambioDataNumDocForm::TCambioDataNumDocForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("CambioDataNumDocForm"));
    setWindowTitle(QStringLiteral("Cambio data e numero documento"));
    // No title-bar buttons, a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ButtonDataDoc = new QPushButton(QStringLiteral("Data"), this);
    ButtonDataDoc->setObjectName(QStringLiteral("ButtonDataDoc"));
    ButtonNumeroDoc = new QPushButton(QStringLiteral("Numero"), this);
    ButtonNumeroDoc->setObjectName(QStringLiteral("ButtonNumeroDoc"));
    // These two act as clickable column headings that move the cursor to their field, so they take
    // neither the focus nor the Enter key, which belongs to Ok.
    for (QPushButton* b : {ButtonDataDoc, ButtonNumeroDoc}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    EditDataDoc = new core::TEditData(this);
    EditDataDoc->setObjectName(QStringLiteral("EditDataDoc"));
    EditNumeroDoc = new core::TCampoTesto(this);
    EditNumeroDoc->setObjectName(QStringLiteral("EditNumeroDoc"));
    EditNumeroDoc->setMaxLength(12);
    // Without this, key presses in the number field would not be filtered and apostrophes would be
    // stored as typed.
    EditNumeroDoc->installEventFilter(this);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(ButtonDataDoc, 0, 0);
    g->addWidget(ButtonNumeroDoc, 0, 1);
    g->addWidget(EditDataDoc, 1, 0);
    g->addWidget(EditNumeroDoc, 1, 1);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    g->addLayout(basso, 2, 0, 1, 2);
    g->setSizeConstraint(QLayout::SetFixedSize);

    Collega(ButtonDataDoc, &QPushButton::clicked, this, [this] { EditDataDoc->setFocus(); });
    Collega(ButtonNumeroDoc, &QPushButton::clicked, this, [this] { EditNumeroDoc->setFocus(); });
    Collega(ButtonOk, &QPushButton::clicked, this, &TCambioDataNumDocForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    CaricaIcona();
}

void TCambioDataNumDocForm::CaricaIcona()
{
    core::ImpostaIconaKestrum(this);
}

void TCambioDataNumDocForm::ButtonOkClick()
{
    // The checks run in order and stop at the first failure: date present, date readable, number
    // present, then the owner's check, which can thus rely on both fields being filled. The number
    // is free text, so 12/A passes.
    const QString data = EditDataDoc->text().trimmed();
    if (data.isEmpty()) {
        core::AvvisoSulCampo(EditDataDoc, QStringLiteral("Inserire una data"));
        return;
    }
    if (!core::LeggiData(data).ok()) {
        core::AvvisoSulCampo(EditDataDoc, QStringLiteral("Inserire una data valida"));
        return;
    }
    if (EditNumeroDoc->text().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Inserire un numero"));
        return;
    }
    // An empty std::function throws when called, so it is tested first; with no check installed
    // the dialog simply closes.
    if (ControlloChiusura && !ControlloChiusura())
        return;
    accept();
}

bool TCambioDataNumDocForm::FiltroEventi(QObject* o, QEvent* e)
{
    // A typed apostrophe is kept as the acute accent the archive stores.
    if (o == EditNumeroDoc && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->text() == QLatin1String("'")) {
        // insert puts the accent at the cursor and replaces a selection; returning true then drops
        // the original key press. Typing 12' leaves 12´, not both characters.
        EditNumeroDoc->insert(QString(QChar(0x00B4)));
        return true;
    }
    return TConGuardia<QDialog>::FiltroEventi(o, e);
}

} // namespace documents
