/*
 * Builds two small dialogs whose answer is read from their radio buttons after they close: the VAT
 * type of an invoice, and whether to delete the pro-forma just carried over. Both check an entry
 * at the start, so pressing Ok at once gives a definite answer. In the first, Cancel rejects and
 * the caller has to look at the dialog's result; the second offers Ok alone, and yes or no lies
 * wholly in the buttons.
 */
#include "documents/windows/dialoghi_fatture.h"
#include "core/ui/icona_finestra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

} // namespace

TPersFattForm::TPersFattForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("PersFattForm"));
    setWindowTitle(QStringLiteral("Personalizzazione fattura"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);
    auto* l = new QVBoxLayout(this);
    auto* gruppo = new QGroupBox(QStringLiteral(" Tipo IVA "), this);
    gruppo->setObjectName(QStringLiteral("RadioGroupTipoIva"));
    auto* lg = new QVBoxLayout(gruppo);
    const QString testi[] = {QStringLiteral("Esente IVA"), QStringLiteral("Aliquota UNICA"),
                             QStringLiteral("Aliquota MULTIPLA")};
    // The position in `testi` is the value TipoIva returns: 0 exempt, 1 single rate, 2 multiple
    // rates. Reordering the texts would change the meaning of the result. Sharing `gruppo` as
    // parent makes the three buttons exclusive without a button group.
    for (int i = 0; i < 3; ++i) {
        Radio[i] = new QRadioButton(testi[i], gruppo);
        Radio[i]->setObjectName(QStringLiteral("RadioTipoIva%1").arg(i));
        lg->addWidget(Radio[i]);
    }
    Radio[0]->setChecked(true);
    l->addWidget(gruppo);
    auto* b = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Ok"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    l->addLayout(b);
    Collega(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
    Collega(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    OKBtn->setDefault(true);
    adjustSize();
    // Taken once, when every widget is in the layout; anything added later would not enlarge the
    // window.
    setFixedSize(sizeHint());
}

// Returns the position of the first checked button, and falls back to 0, the exempt type, if none
// is checked.
int TPersFattForm::TipoIva() const
{
    for (int i = 0; i < 3; ++i)
        if (Radio[i]->isChecked())
            return i;
    return 0;
}

TElPreFtForm::TElPreFtForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("ElPreFtForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Operazione effettuata.\n\nEliminare la prefattura "
                                           "che è stata riportata e le eventuali prefatture "
                                           "interne collegate?"),
                            this));
    RadioSi = new QRadioButton(QStringLiteral("Si, elimina"), this);
    RadioSi->setObjectName(QStringLiteral("RadioSi"));
    RadioNo = new QRadioButton(QStringLiteral("No, non eliminare"), this);
    RadioNo->setObjectName(QStringLiteral("RadioNo"));
    // Deletion is the preselected answer, so Ok or Enter without a choice means yes. The two
    // buttons exclude each other because the dialog is the parent of both.
    RadioSi->setChecked(true);
    l->addWidget(RadioSi);
    l->addWidget(RadioNo);
    OKBtn = new QPushButton(QStringLiteral("Ok"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    l->addWidget(OKBtn);
    // Accepts for either answer, so the result of exec does not tell yes from no; the caller must
    // read RadioSi or RadioNo.
    Collega(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
    OKBtn->setDefault(true);
}

} // namespace documents
