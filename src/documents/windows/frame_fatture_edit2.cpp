#include "documents/windows/frame_fatture_edit2.h"

#include "core/datasets/data_set.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "documents/engine/serie.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace documents {

namespace {

QLineEdit* Campo(QWidget* padre, const char* nome, int larghezza = 0)
{
    auto* e = new QLineEdit(padre);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    if (larghezza > 0)
        e->setMaximumWidth(larghezza);
    return e;
}

QPushButton* Pulsante(QWidget* padre, const char* nome, const QString& testo)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QLabel* Etichetta(QWidget* padre, const QString& testo)
{
    return new QLabel(testo, padre);
}

} // namespace

// ---- Edit frame ------------------------------------------------------------------------------

TFrameFattureEdit2::TFrameFattureEdit2(QWidget* parent) : TConGuardia<QFrame>(parent)
{
    setObjectName(QStringLiteral("FrameFattureEdit2_1"));
    auto* g = new QGridLayout(this);
    g->addWidget(Etichetta(this, QStringLiteral("     Data / Numero")), 0, 0);
    g->addWidget(EditData = Campo(this, "EditData", 90), 0, 1);
    g->addWidget(EditNumero = Campo(this, "EditNumero", 110), 0, 2);
    g->addWidget(Etichetta(this, QStringLiteral("Cliente ")), 1, 0);
    g->addWidget(EditCodiceCliente = Campo(this, "EditCodiceCliente", 110), 1, 1);
    g->addWidget(Etichetta(this, QStringLiteral("Profess.")), 2, 0);
    g->addWidget(EditCodiceProfessionista = Campo(this, "EditCodiceProfessionista", 110), 2, 1);
    g->addWidget(Etichetta(this, QStringLiteral("Prestaz.")), 3, 0);
    g->addWidget(EditCodicePrestazione = Campo(this, "EditCodicePrestazione", 110), 3, 1);
    g->addWidget(Etichetta(this, QStringLiteral("Durata piano")), 4, 0);
    g->addWidget(EditDurataPiano = Campo(this, "EditDurataPiano", 110), 4, 1);
    for (QLineEdit* e :
         {EditCodiceCliente, EditCodiceProfessionista, EditCodicePrestazione, EditDurataPiano})
        e->setReadOnly(false);
    auto* bottoni = new QHBoxLayout;
    const auto aggiungi = [&](QPushButton*& b, const char* nome, const char* testo) {
        b = Pulsante(this, nome, QString::fromUtf8(testo));
        bottoni->addWidget(b);
    };
    aggiungi(ButtonMemorizza, "ButtonMemorizza", "&Memorizza");
    aggiungi(ButtonAnnulla, "ButtonAnnulla", "&Annulla");
    aggiungi(ButtonTesto, "ButtonTesto", "&Testo");
    aggiungi(ButtonScadenze, "ButtonScadenze", "Sca&denze");
    aggiungi(ButtonGeneroReferto, "ButtonGeneroReferto", "&Genera referto");
    aggiungi(ButtonRipartizioni, "ButtonRipartizioni", "Riparti&zioni");
    aggiungi(ButtonMappaDentale, "ButtonMappaDentale", "Mappa dentale");
    bottoni->addStretch();
    g->addLayout(bottoni, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
}

void TFrameFattureEdit2::Inizializza(TDatiDocumenti* dati, bool basic)
{
    dati_ = dati;
    ProfessionistaFisso = dati->serie().numeroProfessionista;
    EditCodiceProfessionista->setReadOnly(ProfessionistaFisso);
    EditDurataPiano->setVisible(basic);
    ButtonMappaDentale->setVisible(basic);
}

void TFrameFattureEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonAnnulla, ButtonTesto, ButtonScadenze,
                           ButtonGeneroReferto, ButtonRipartizioni, ButtonMappaDentale})
        b->setEnabled(abilita);
}

void TFrameFattureEdit2::Carica(const QVariantMap& riga)
{
    const auto testo = [&riga](const char* c) {
        return core::TestoValore(riga.value(QLatin1String(c)));
    };
    EditData->setText(testo("DATAFATTURA"));
    EditNumero->setText(testo("NFATTURA"));
    EditCodiceCliente->setText(testo("CODICECLIENTE"));
    EditCodiceProfessionista->setText(testo("CODICEPROFESSIONISTA"));
    EditCodicePrestazione->setText(testo("CODICEPRESTAZIONE"));
    EditDurataPiano->setText(testo("DURATAPIANO"));
}

void TFrameFattureEdit2::SettaPerInserimento(const QVariantMap& riga)
{
    Carica(riga);
}

void TFrameFattureEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    Carica(riga);
}

QVariantMap TFrameFattureEdit2::Valori() const
{
    const auto valore = [](QLineEdit* e) {
        const QString t = core::ConAccentoAcuto(e->text().trimmed());
        return t.isEmpty() ? QVariant() : QVariant(t);
    };
    QVariantMap v{{QStringLiteral("CODICECLIENTE"), valore(EditCodiceCliente)},
                  {QStringLiteral("CODICEPRESTAZIONE"), valore(EditCodicePrestazione)}};
    if (!ProfessionistaFisso)
        v.insert(QStringLiteral("CODICEPROFESSIONISTA"), valore(EditCodiceProfessionista));
    return v;
}

} // namespace documents
