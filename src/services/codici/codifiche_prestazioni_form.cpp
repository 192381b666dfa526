#include "services/codici/codifiche_prestazioni_form.h"

#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "platform/ui/prompts.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

constexpr int kSituazioneGriglia = 7;
constexpr int kSituazioneFinestra = 6;

const QString kNonDisponibile =
    QStringLiteral("Funzione non ancora disponibile in questa versione.");

QLineEdit* Campo(QWidget* frame, QGridLayout* g, int riga, int colonna, const QString& nome,
                 const QString& etichetta, int lunghezza = 0, bool solaLettura = false)
{
    auto* e = new QLineEdit(frame);
    e->setObjectName(nome);
    if (lunghezza > 0)
        e->setMaxLength(lunghezza);
    e->setReadOnly(solaLettura);
    if (!etichetta.isEmpty())
        g->addWidget(new QLabel(etichetta, frame), riga, colonna);
    g->addWidget(e, riga, colonna + 1);
    return e;
}

QPushButton* Pulsante(QWidget* frame, QLayout* l, const QString& nome, const QString& testo)
{
    auto* b = new QPushButton(testo, frame);
    b->setObjectName(nome);
    l->addWidget(b);
    return b;
}

QLabel* Immagine(QWidget* frame, QGridLayout* g)
{
    auto* i = new QLabel(frame);
    i->setObjectName(QStringLiteral("ImageSimbolo"));
    i->setFixedSize(121, 162);
    i->setAlignment(Qt::AlignCenter);
    g->addWidget(i, 0, 4, 6, 1);
    return i;
}

// The fields the view and the entry frame share, in the same places.
template <typename Frame> QGridLayout* Campi(Frame* f, bool solaLettura)
{
    auto* g = new QGridLayout;
    f->EditCodice =
        Campo(f, g, 0, 0, QStringLiteral("EditCodice"), QStringLiteral("Codice"), 5, true);
    f->EditID = Campo(f, g, 0, 2, QStringLiteral("EditID"), QStringLiteral("ID"), 0, true);
    f->EditGruppo =
        Campo(f, g, 1, 0, QStringLiteral("EditGruppo"), QStringLiteral("Gruppo"), 3, solaLettura);
    f->StaticGruppo = Campo(f, g, 1, 2, QStringLiteral("StaticGruppo"), {}, 0, true);
    f->EditNome = Campo(f, g, 2, 0, QStringLiteral("EditNome"), QStringLiteral("Nome Prestaz."),
                        35, solaLettura);
    f->EditNSedute = Campo(f, g, 3, 0, QStringLiteral("EditNSedute"), QStringLiteral("Num.Sedute"),
                           0, solaLettura);
    f->EditNOperazioni = Campo(f, g, 3, 2, QStringLiteral("EditNOperazioni"), {}, 0, true);
    f->EditDataUltimoAgg = Campo(f, g, 4, 0, QStringLiteral("EditDataUltimoAgg"),
                                 QStringLiteral("Ultimo Agg.:"), 0, true);
    f->EditOrd =
        Campo(f, g, 4, 2, QStringLiteral("EditOrd"), QStringLiteral("Ord."), 5, solaLettura);
    f->EditPrezzoBase = Campo(f, g, 5, 0, QStringLiteral("EditPrezzoBase"),
                              QStringLiteral("Prezzo Base:"), 0, solaLettura);
    f->EditPrezzo1 = Campo(f, g, 5, 2, QStringLiteral("EditPrezzo1"), QStringLiteral("Prezzo 1"),
                           0, solaLettura);
    f->EditPrezzo2 = Campo(f, g, 6, 0, QStringLiteral("EditPrezzo2"), QStringLiteral("Prezzo 2"),
                           0, solaLettura);
    f->EditPrezzo3 = Campo(f, g, 6, 2, QStringLiteral("EditPrezzo3"), QStringLiteral("Prezzo 3"),
                           0, solaLettura);
    f->EditTempoTotPers = Campo(f, g, 7, 0, QStringLiteral("EditTempoTotPers"),
                                QStringLiteral("Totale Top:"), 0, solaLettura);
    f->EditTempoTotPrestaz = Campo(f, g, 7, 2, QStringLiteral("EditTempoTotPrestaz"), {}, 0, true);
    f->EditSimbolo = Campo(f, g, 8, 0, QStringLiteral("EditSimbolo"), QStringLiteral("Simbolo"),
                           17, solaLettura);
    f->ImageSimbolo = Immagine(f, g);
    f->TimerGruppo.setSingleShot(true);
    f->TimerGruppo.setInterval(200);
    Collega(f->EditGruppo, &QLineEdit::textChanged, f, [f] {
        f->StaticGruppo->clear();
        f->TimerGruppo.start();
    });
    return g;
}

// A number as typed, with the decimal comma; the text the archive reads ("12.50"). Empty when
// the text is not such a number.
QString Numero(const QString& testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*-?\\d+(,\\d+)?\\s*$"));
    if (!forma.match(testo).hasMatch())
        return {};
    return testo.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

// A stored number shown for typing: decimal comma, no thousands.
QString TestoNumero(const QVariant& v)
{
    if (v.isNull())
        return {};
    QString t = QString::number(v.toDouble(), 'f', 2);
    if (t.endsWith(QStringLiteral(".00")))
        t.chop(3);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TestoData(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TFrameCodifichePrestazioniEdit1::TFrameCodifichePrestazioniEdit1(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniEdit1_1"));
    auto* l = new QHBoxLayout(this);
    l->addLayout(Campi(this, true), 1);
    auto* pulsanti = new QWidget(this);
    pulsanti->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(pulsanti);
    ButtonNuovo = Pulsante(pulsanti, lp, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonEdit = Pulsante(pulsanti, lp, QStringLiteral("ButtonEdit"), QStringLiteral("Edit &X"));
    ButtonElimina =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonRicerche =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonRicerche"), QStringLiteral("&Ricerche"));
    ButtonStampa =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonVisualizza =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonVisualizza"), QStringLiteral("&Visualizza"));
    ButtonChiudi =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    lp->addStretch();
    l->addWidget(pulsanti);
}

void TFrameCodifichePrestazioniEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonStampa,
                           ButtonVisualizza, ButtonChiudi})
        b->setEnabled(abilita);
}

void TFrameCodifichePrestazioniEdit1::Mostra(const QVariantMap& r)
{
    EditCodice->setText(r.value(QStringLiteral("CODICE")).toString());
    EditID->setText(r.value(QStringLiteral("ID")).toString());
    EditGruppo->setText(r.value(QStringLiteral("GRUPPOPRESTAZIONE")).toString());
    EditNome->setText(r.value(QStringLiteral("NOMEPRESTAZIONE")).toString());
    EditNSedute->setText(r.value(QStringLiteral("NUMEROSEDUTE")).toString());
    EditNOperazioni->setText(r.value(QStringLiteral("NUMEROOPERAZIONI")).toString());
    EditDataUltimoAgg->setText(TestoData(r.value(QStringLiteral("DATAULTIMOAGGIORNAMENTO"))));
    EditOrd->setText(r.value(QStringLiteral("ORD")).toString());
    EditPrezzoBase->setText(TestoNumero(r.value(QStringLiteral("PREZZOBASE"))));
    EditPrezzo1->setText(TestoNumero(r.value(QStringLiteral("PREZZO1"))));
    EditPrezzo2->setText(TestoNumero(r.value(QStringLiteral("PREZZO2"))));
    EditPrezzo3->setText(TestoNumero(r.value(QStringLiteral("PREZZO3"))));
    EditTempoTotPers->setText(TestoNumero(r.value(QStringLiteral("TEMPOTOTPRESTAZPERS"))));
    EditTempoTotPrestaz->setText(TestoNumero(r.value(QStringLiteral("TEMPOTOTPRESTAZ"))));
    EditSimbolo->setText(r.value(QStringLiteral("SIMBOLO")).toString());
}

TFrameCodifichePrestazioniEdit2::TFrameCodifichePrestazioniEdit2(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniEdit2_1"));
    auto* l = new QHBoxLayout(this);
    QGridLayout* g = Campi(this, false);
    l->addLayout(g, 1);
    auto* scelte = new QHBoxLayout;
    ButtonCodice =
        Pulsante(this, scelte, QStringLiteral("ButtonCodice"), QStringLiteral("&Codice"));
    ButtonGruppo =
        Pulsante(this, scelte, QStringLiteral("ButtonGruppo"), QStringLiteral("&Gruppo"));
    ButtonSimbolo =
        Pulsante(this, scelte, QStringLiteral("ButtonSimbolo"), QStringLiteral("&Simbolo"));
    g->addLayout(scelte, 9, 0, 1, 4);
    auto* pulsanti = new QWidget(this);
    pulsanti->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(pulsanti);
    ButtonMemorizza =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonMemorizza"), QStringLiteral("&Memorizza"));
    ButtonAnnulla =
        Pulsante(pulsanti, lp, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    lp->addStretch();
    l->addWidget(pulsanti);
}

void TFrameCodifichePrestazioniEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonAnnulla, ButtonGruppo, ButtonSimbolo})
        b->setEnabled(abilita);
}

TFrameCodifichePrestazioniRicerche::TFrameCodifichePrestazioniRicerche(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniRicerche1"));
    auto* l = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    // The code criterion takes a whole code.
    EditCodice = Campo(this, g, 0, 0, QStringLiteral("EditCodice"), QStringLiteral("Codice"),
                       TCodifichePrestazioniForm::kLunghezzaCodice);
    EditCodice2 = Campo(this, g, 0, 2, QStringLiteral("EditCodice2"), {}, 0, true);
    EditGruppo = Campo(this, g, 1, 0, QStringLiteral("EditGruppo"), QStringLiteral("Gruppo"), 3);
    EditGruppo2 = Campo(this, g, 1, 2, QStringLiteral("EditGruppo2"), {}, 0, true);
    EditNome =
        Campo(this, g, 2, 0, QStringLiteral("EditNome"), QStringLiteral("Nome Prestaz."), 35);
    EditNome2 = Campo(this, g, 2, 2, QStringLiteral("EditNome2"), {}, 0, true);
    EditDataUltimoAgg = new TEditData(this);
    EditDataUltimoAgg->setObjectName(QStringLiteral("EditDataUltimoAgg"));
    g->addWidget(new QLabel(QStringLiteral("Ultimo Agg."), this), 3, 0);
    g->addWidget(EditDataUltimoAgg, 3, 1);
    EditDataUltimoAgg2 = Campo(this, g, 3, 2, QStringLiteral("EditDataUltimoAgg2"), {}, 0, true);
    l->addLayout(g, 1);
    auto* lp = new QVBoxLayout;
    ButtonAttivaSel =
        Pulsante(this, lp, QStringLiteral("ButtonAttivaSel"), QStringLiteral("Attiva &Selez."));
    ButtonAnnullaSel =
        Pulsante(this, lp, QStringLiteral("ButtonAnnullaSel"), QStringLiteral("&Annulla Selez."));
    ButtonRitorna =
        Pulsante(this, lp, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonChiudi = Pulsante(this, lp, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    l->addLayout(lp);
    for (QWidget* w : {static_cast<QWidget*>(EditCodice), static_cast<QWidget*>(EditGruppo),
                       static_cast<QWidget*>(EditNome), static_cast<QWidget*>(EditDataUltimoAgg)})
        w->installEventFilter(this);
}

bool TFrameCodifichePrestazioniRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    // Enter in a criterion field activates the selection.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (ButtonAttivaSel->isEnabled())
                ButtonAttivaSel->click();
            return true;
        }
    }
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

void TFrameCodifichePrestazioniRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

void TFrameCodifichePrestazioniRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditGruppo->clear();
    EditNome->clear();
    EditDataUltimoAgg->clear();
}

void TFrameCodifichePrestazioniRicerche::AggiungiSQLCriteriDiRicerca(
    QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario) const
{
    sommario.clear();
    const QString codice = EditCodice->text();
    if (!codice.isEmpty()) {
        sql << QStringLiteral("AND(CODICE = :CR_CODICE)");
        valori.insert(QStringLiteral("CR_CODICE"), codice);
        sommario += QStringLiteral("CODICE=") + codice + QLatin1Char(';');
    }
    const QString nome = EditNome->text();
    if (!nome.isEmpty()) {
        sql << QStringLiteral("AND(UPPER(NOMEPRESTAZIONE) CONTAINING :CR_NOME)");
        valori.insert(QStringLiteral("CR_NOME"), ConAccentoAcuto(nome).toUpper());
        sommario += QStringLiteral("UPPER(NOMEPRESTAZIONE) CONTAINING ") + nome.toUpper() +
                    QLatin1Char(';');
    }
    const QString gruppo = EditGruppo->text();
    if (!gruppo.isEmpty()) {
        sql << QStringLiteral("AND(GRUPPOPRESTAZIONE = :CR_GRUPPO)");
        valori.insert(QStringLiteral("CR_GRUPPO"), gruppo);
        sommario += QStringLiteral("GRUPPOPRESTAZIONE=") + gruppo + QLatin1Char(';');
    }
    // A date that is not a real date adds nothing.
    const QString testoData = EditDataUltimoAgg->text().trimmed();
    const QDate data = QDate::fromString(testoData, QStringLiteral("dd/MM/yyyy"));
    if (data.isValid()) {
        sql << QStringLiteral("AND(DATAULTIMOAGGIORNAMENTO = :CR_DATA)");
        valori.insert(QStringLiteral("CR_DATA"), data);
        sommario += QStringLiteral("DATAULTIMOAGGIORNAMENTO=") + testoData + QLatin1Char(';');
    }
}

void TFrameCodifichePrestazioniRicerche::Mostra(const QVariantMap& r)
{
    EditCodice2->setText(r.value(QStringLiteral("CODICE")).toString());
    EditGruppo2->setText(r.value(QStringLiteral("GRUPPOPRESTAZIONE")).toString());
    EditNome2->setText(r.value(QStringLiteral("NOMEPRESTAZIONE")).toString());
    EditDataUltimoAgg2->setText(TestoData(r.value(QStringLiteral("DATAULTIMOAGGIORNAMENTO"))));
}

TCodifichePrestazioniForm::TCodifichePrestazioniForm(QWidget* owner, TCellaDataModule* c)
    : TFinestraRecord(owner, c, kSituazioneFinestra)
{
    setObjectName(QStringLiteral("CodifichePrestazioniForm"));
    setWindowTitle(Didascalia(QStringLiteral("Codifica Prestazioni")));
    Notebook->setObjectName(QStringLiteral("NotebookCodifichePrestazioni"));
    Messaggi.GrigliaVuotaEdita = QStringLiteral("Nessuna codifica prestazione selezionata");
    Messaggi.GrigliaVuotaElimina = QStringLiteral("Nessuna prestazione selezionata");
    Messaggi.Occupato = QStringLiteral("Attenzione: la codifica prestazione selezionata è in uso "
                                       "da parte di un altro utente o è stata eliminata");
    Messaggi.OccupatoElimina = QStringLiteral("Attenzione: la codifica prestazione selezionata è "
                                              "in uso da parte di un altro utente o è già stata "
                                              "eliminata");
    Messaggi.ConfermaElimina =
        QStringLiteral("Confermare l'eliminazione della codifica prestazione?");
    Messaggi.ErroreNuovo =
        QStringLiteral("Errore interno durante l'inserimento di una nuova codifica prestazione:");
    Messaggi.ErroreElimina = QStringLiteral("Errore interno durante l'eliminazione:");
    Messaggi.ErroreMemorizza = QStringLiteral("Errore interno durante il salvataggio dei dati:");
    Messaggi.ErroreAnnulla = QStringLiteral("Errore interno: cancellare manualmente il record "
                                            "con ID ");
    Messaggi.ConMessaggioArchivio = true;

    auto* v = FrameCodifichePrestazioniEdit1_1 = new TFrameCodifichePrestazioniEdit1(this);
    auto* e = FrameCodifichePrestazioniEdit2_1 = new TFrameCodifichePrestazioniEdit2(this);
    auto* r = FrameCodifichePrestazioniRicerche1 = new TFrameCodifichePrestazioniRicerche(this);
    Monta(v, e, r);

    Collega(v->ButtonNuovo, &QPushButton::clicked, this, [this] { Nuovo(); });
    Collega(v->ButtonEdit, &QPushButton::clicked, this, [this] { Edita(); });
    Collega(v->ButtonElimina, &QPushButton::clicked, this, [this] { Elimina(); });
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { Chiudi(); });
    // The catalogue's prints come with the print projects of the services module.
    for (QPushButton* b : {v->ButtonStampa, v->ButtonVisualizza})
        Collega(b, &QPushButton::clicked, this,
                [] { ui::prompts().information(kNonDisponibile); });
    Collega(e->ButtonMemorizza, &QPushButton::clicked, this, [this] { Memorizzazione(); });
    Collega(e->ButtonAnnulla, &QPushButton::clicked, this, [this] { Annulla(); });
    Collega(e->ButtonCodice, &QPushButton::clicked, this,
            &TCodifichePrestazioniForm::CambioCodice);
    Collega(e->ButtonGruppo, &QPushButton::clicked, this,
            &TCodifichePrestazioniForm::RicercaGruppo);
    // The symbol picker comes with the dental chart.
    Collega(e->ButtonSimbolo, &QPushButton::clicked, this,
            [] { ui::prompts().information(kNonDisponibile); });
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });

    const auto decodifica = [this](QLineEdit* gruppo, QLineEdit* descrizione) {
        if (gruppo->text().isEmpty() || !Motore())
            return;
        descrizione->setText(Motore()->Decodifica(QStringLiteral("GRPREST"),
                                                  QStringLiteral("CODICEGRUPPO"), gruppo->text(),
                                                  QStringLiteral("DESCRIZIONEGRUPPO")));
    };
    Collega(&v->TimerGruppo, &QTimer::timeout, this,
            [=] { decodifica(v->EditGruppo, v->StaticGruppo); });
    Collega(&e->TimerGruppo, &QTimer::timeout, this,
            [=] { decodifica(e->EditGruppo, e->StaticGruppo); });
    Collega(v->EditSimbolo, &QLineEdit::textChanged, this,
            [=, this](const QString& s) { DisegnaSimbolo(v->ImageSimbolo, s); });
    Collega(e->EditSimbolo, &QLineEdit::textChanged, this,
            [=, this](const QString& s) { DisegnaSimbolo(e->ImageSimbolo, s); });

    resize(900, 600);
    if (TDataModuleVelmo* dm = DataModule())
        Avvia(
            QStringLiteral("G_PRESTAZ"), QStringLiteral("ID"),
            [dm](const QString& id, bool blocca) { return dm->CheckLockGPrestaz(id, blocca); },
            kSituazioneGriglia, QStringLiteral("G_PRESTAZ"));
    if (QueryPrincipale()) {
        Collega(QueryPrincipale(), &TDataSet::correnteCambiata, this,
                &TCodifichePrestazioniForm::MostraCorrente);
        Collega(QueryPrincipale(), &TDataSet::righeCambiate, this,
                &TCodifichePrestazioniForm::MostraCorrente);
        MostraCorrente();
    }
    Inizializzazione();
}

void TCodifichePrestazioniForm::MostraCorrente()
{
    QVariantMap riga;
    TDataSetQuery* q = QueryPrincipale();
    if (q->isOpen() && q->recNo() >= 0)
        for (int i = 0; i < q->fieldCount(); ++i)
            riga.insert(q->fieldName(i).toUpper(), q->value(i));
    FrameCodifichePrestazioniEdit1_1->Mostra(riga);
    FrameCodifichePrestazioniRicerche1->Mostra(riga);
}

void TCodifichePrestazioniForm::DisegnaSimbolo(QLabel* immagine, const QString& simbolo)
{
    immagine->setText(simbolo);
}

bool TCodifichePrestazioniForm::VerificaEsistenzaCodice(const QString& codice, const QString& id)
{
    return Motore()->Conta(QStringLiteral("G_PRESTAZ"), QStringLiteral("CODICE"), codice, id) > 0;
}

QString TCodifichePrestazioniForm::ChiediCodice(const QString& titolo, const QString& domanda,
                                                QString risposta, const QString& id)
{
    for (;;) {
        if (!ui::prompts().input(titolo, domanda, risposta))
            return {};
        if (risposta.trimmed().isEmpty())
            ui::prompts().warning(QStringLiteral("Attenzione: il codice non può essere vuoto"));
        else if (risposta.size() > kLunghezzaCodice)
            ui::prompts().warning(
                QStringLiteral("Attenzione: il codice non può superare i 5 caratteri"));
        else if (VerificaEsistenzaCodice(risposta, id))
            ui::prompts().warning(
                QStringLiteral("Attenzione: codice \"%1\" già usato").arg(risposta));
        else
            return risposta;
    }
}

QString TCodifichePrestazioniForm::ChiaveNuova()
{
    const QString codice = ChiediCodice(QStringLiteral("Nuova codifica prestazione"),
                                        QStringLiteral("Inserire un codice"), nuovoCodice_, {});
    if (codice.isEmpty())
        return {};
    nuovoCodice_ = codice;
    return Contesto()->ValoreGeneratore(QStringLiteral("ID_G_PRESTAZ_COUNTER"));
}

QVariantMap TCodifichePrestazioniForm::ValoriScheletro()
{
    return {{QStringLiteral("CODICE"), nuovoCodice_}};
}

void TCodifichePrestazioniForm::CambioCodice()
{
    TFrameCodifichePrestazioniEdit2* e = FrameCodifichePrestazioniEdit2_1;
    const QString codice = ChiediCodice(QStringLiteral("Cambio codice"),
                                        QStringLiteral("Inserire codice prestazione"),
                                        e->EditCodice->text(), e->EditID->text());
    if (!codice.isEmpty())
        e->EditCodice->setText(codice);
}

void TCodifichePrestazioniForm::RicercaGruppo()
{
    TFrameCodifichePrestazioniEdit2* e = FrameCodifichePrestazioniEdit2_1;
    e->EditGruppo->setFocus();
    TDataModuleVelmo* dm = DataModule();
    if (!dm)
        return;
    const QString scelto =
        dm->RicercaQorForm(RichiestaGruppiPrestazioni(TCodiciRicerca{dm->CodiceProgetto, 11, 10},
                                                      ConAccentoAcuto(e->EditGruppo->text()))
                               .Testo());
    if (!scelto.isEmpty())
        e->EditGruppo->setText(scelto);
}

void TCodifichePrestazioniForm::SettaPerInserimento(const QString& chiave)
{
    TFrameCodifichePrestazioniEdit2* e = FrameCodifichePrestazioniEdit2_1;
    for (QLineEdit* l : e->findChildren<QLineEdit*>())
        l->clear();
    e->EditID->setText(chiave);
    e->EditCodice->setText(Motore()->Rileggi(chiave).value(QStringLiteral("CODICE")).toString());
    numeroOperazioni_ = QVariant();
    tempoTotPrestaz_ = QVariant();
}

void TCodifichePrestazioniForm::SettaPerEditazione(const QVariantMap& r)
{
    TFrameCodifichePrestazioniEdit2* e = FrameCodifichePrestazioniEdit2_1;
    e->EditCodice->setText(r.value(QStringLiteral("CODICE")).toString());
    e->EditID->setText(r.value(QStringLiteral("ID")).toString());
    e->EditGruppo->setText(r.value(QStringLiteral("GRUPPOPRESTAZIONE")).toString());
    e->EditNome->setText(r.value(QStringLiteral("NOMEPRESTAZIONE")).toString());
    e->EditNSedute->setText(r.value(QStringLiteral("NUMEROSEDUTE")).toString());
    e->EditOrd->setText(r.value(QStringLiteral("ORD")).toString());
    numeroOperazioni_ = r.value(QStringLiteral("NUMEROOPERAZIONI"));
    e->EditNOperazioni->setText(numeroOperazioni_.toString());
    e->EditDataUltimoAgg->setText(TestoData(r.value(QStringLiteral("DATAULTIMOAGGIORNAMENTO"))));
    e->EditPrezzoBase->setText(TestoNumero(r.value(QStringLiteral("PREZZOBASE"))));
    e->EditPrezzo1->setText(TestoNumero(r.value(QStringLiteral("PREZZO1"))));
    e->EditPrezzo2->setText(TestoNumero(r.value(QStringLiteral("PREZZO2"))));
    e->EditPrezzo3->setText(TestoNumero(r.value(QStringLiteral("PREZZO3"))));
    e->EditTempoTotPers->setText(TestoNumero(r.value(QStringLiteral("TEMPOTOTPRESTAZPERS"))));
    tempoTotPrestaz_ = r.value(QStringLiteral("TEMPOTOTPRESTAZ"));
    e->EditTempoTotPrestaz->setText(TestoNumero(tempoTotPrestaz_));
    e->EditSimbolo->setText(r.value(QStringLiteral("SIMBOLO")).toString());
}

bool TCodifichePrestazioniForm::ValoriDaMemorizzare(QVariantMap& v)
{
    TFrameCodifichePrestazioniEdit2* e = FrameCodifichePrestazioniEdit2_1;
    const QString codice = e->EditCodice->text();
    if (codice.trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il codice non può essere vuoto"));
        return false;
    }
    if (VerificaEsistenzaCodice(codice, e->EditID->text())) {
        ui::prompts().warning(QStringLiteral("Attenzione: il codice inserito è già stato usato"));
        return false;
    }
    const auto avviso = [](QLineEdit* campo, const QString& nome) {
        ui::prompts().warning(
            QStringLiteral("Inserire un valore numerico valido per \"%1\"").arg(nome));
        campo->setFocus();
        return false;
    };
    const QString sedute = e->EditNSedute->text().trimmed();
    bool intero = true;
    const int numeroSedute = sedute.isEmpty() ? 0 : sedute.toInt(&intero);
    if (!intero)
        return avviso(e->EditNSedute, QStringLiteral("Num.Sedute"));
    const struct
    {
        QLineEdit* campo;
        const char* nome;
        const char* colonna;
    } numeri[] = {{e->EditPrezzoBase, "Prezzo base", "PREZZOBASE"},
                  {e->EditPrezzo1, "Prezzo 1", "PREZZO1"},
                  {e->EditPrezzo2, "Prezzo 2", "PREZZO2"},
                  {e->EditPrezzo3, "Prezzo 3", "PREZZO3"},
                  {e->EditTempoTotPers, "Totale Top", "TEMPOTOTPRESTAZPERS"}};
    QVariantMap prezzi;
    for (const auto& n : numeri) {
        const QString testo = n.campo->text();
        if (testo.isEmpty()) {
            prezzi.insert(QString::fromLatin1(n.colonna), QVariant());
            continue;
        }
        const QString numero = Numero(testo);
        if (numero.isEmpty())
            return avviso(n.campo, QString::fromLatin1(n.nome));
        prezzi.insert(QString::fromLatin1(n.colonna), numero);
    }
    const auto testoONull = [](const QString& t) {
        return t.isEmpty() ? QVariant() : QVariant(ConAccentoAcuto(t));
    };
    v.insert(QStringLiteral("CODICE"), codice);
    v.insert(QStringLiteral("GRUPPOPRESTAZIONE"), testoONull(e->EditGruppo->text()));
    v.insert(QStringLiteral("NOMEPRESTAZIONE"), testoONull(e->EditNome->text()));
    v.insert(QStringLiteral("NUMEROSEDUTE"),
             sedute.isEmpty() ? QVariant() : QVariant(numeroSedute));
    // Not editable here: written back as read.
    v.insert(QStringLiteral("NUMEROOPERAZIONI"), numeroOperazioni_);
    v.insert(QStringLiteral("TEMPOTOTPRESTAZ"), tempoTotPrestaz_);
    v.insert(QStringLiteral("DATAULTIMOAGGIORNAMENTO"), QDate::currentDate());
    v.insert(QStringLiteral("ORD"), testoONull(e->EditOrd->text()));
    v.insert(QStringLiteral("SIMBOLO"), testoONull(e->EditSimbolo->text()));
    v.insert(prezzi);
    return true;
}

QString TCodifichePrestazioniForm::SpiegaErrore(const QString& errore)
{
    if (errore.contains(QStringLiteral("UQ_G_PRESTAZ_CODICE"), Qt::CaseInsensitive))
        return QStringLiteral("Attenzione: il codice inserito è già stato usato da un altro "
                              "operatore");
    return {};
}

void TCodifichePrestazioniForm::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                            QHash<QString, QVariant>& valori,
                                                            QString& sommario)
{
    FrameCodifichePrestazioniRicerche1->AggiungiSQLCriteriDiRicerca(sql, valori, sommario);
}

void TCodifichePrestazioniForm::AnnullaCriteriDiRicerca()
{
    FrameCodifichePrestazioniRicerche1->AnnullaCriteriDiRicerca();
}

void TCodifichePrestazioniForm::AbilitaVista(bool abilita)
{
    FrameCodifichePrestazioniEdit1_1->AbilitaControlli(abilita);
}

void TCodifichePrestazioniForm::AbilitaEdit(bool abilita)
{
    FrameCodifichePrestazioniEdit2_1->AbilitaControlli(abilita);
}

void TCodifichePrestazioniForm::AbilitaRicerche(bool abilita)
{
    FrameCodifichePrestazioniRicerche1->AbilitaControlli(abilita);
}

} // namespace services
