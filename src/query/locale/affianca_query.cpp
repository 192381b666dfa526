/*
 * Adds to a query definition a further segment that repeats the first one over substitute tables,
 * to be joined side by side or appended. Free functions read and rewrite the definition's rows,
 * and the dialog lets the user swap tables, mark common fields and pick a mode. Opening the dialog
 * fills tabelle_ and two grids from the first segment; row r of the table grid is entry r of
 * tabelle_, so each substitution changes both. Confirming gathers the marked fields and the mode
 * and hands them with tabelle_ to AggiungiSegmentoAffiancato, which appends the new rows or
 * refuses before touching the definition.
 */
#include "query/locale/affianca_query.h"

#include "core/ui/viste.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/finestre/dialoghi_avanzati.h"
#include "query/finestre/selezione_query.h"
#include "query/locale/motore_locale.h"
#include "query/locale/risposte_collegate.h"
#include "query/modello/operazioni.h"
#include "query/storico/deposito_locale.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace query {

// Captions of the mode buttons. Their order must match TestiModiAffiancamento, because the button
// id serves as an index into both lists.
QStringList ModiAffiancamento()
{
    return {QStringLiteral("Cuci con buchi"), QStringLiteral("Cuci senza buchi"),
            QStringLiteral("Appendi")};
}

// The texts stored in a segment's lock row. ModoAffiancamento recognises a mode by exact
// comparison with them, so changing one makes definitions already written with it read as having
// no mode.
QStringList TestiModiAffiancamento()
{
    return {QStringLiteral("AFFIANCA CON BUCHI"), QStringLiteral("AFFIANCA SENZA BUCHI"),
            QStringLiteral("APPENDI")};
}

namespace {

// The rows of the first segment: up to and including the first lock row.
int FinePrimoSegmento(const TDefinizione& d)
{
    // The answer is a count, one past the lock row: with the first lock at index 4 it is 5, so
    // callers looping with i < fine still see the lock row itself.
    for (int i = 0; i < d.size(); ++i)
        if (d[i].Mostra == RigaBlocco)
            return i + 1;
    // Without a lock row the whole definition counts as the first segment; an empty one gives 0
    // and the callers' loops do nothing.
    return static_cast<int>(d.size());
}

} // namespace

// Lists the tables a new segment has to replace, the main one first and then the linked ones in
// row order. AggiungiSegmentoAffiancato walks the same rows in the same order, so the list must
// not be sorted or thinned out in between.
QVector<TTabellaAffiancata> TabelleDaAffiancare(const TDefinizione& d, const QString& tabella,
                                                const QString& percorso)
{
    // The main table has an empty letter, and ScegliQuerySostituente tells it from the linked ones
    // by that.
    QVector<TTabellaAffiancata> t{{tabella, QString(), percorso}};
    const int fine = FinePrimoSegmento(d);
    for (int i = 0; i < fine; ++i) {
        const TRigaDefinizione& r = d[i];
        if (r.Mostra != RigaTabellaCollegata)
            continue;
        // A linked row's name carries table and letter together: "CLIENTI.DB = B" has " =" at
        // position 10, giving the table "CLIENTI.DB" and the letter "B".
        const qsizetype uguale = r.Nome.indexOf(QStringLiteral(" ="));
        t.append({uguale < 0 ? r.Nome : r.Nome.left(uguale), r.Nome.right(1), r.Condizione});
    }
    return t;
}

// Pairs each shown or common field of the first segment with true when it is already marked as
// common, which lets the dialog show the marks left by an earlier segment.
QVector<std::pair<QString, bool>> CampiDaAffiancare(const TDefinizione& d)
{
    QVector<std::pair<QString, bool>> c;
    const int fine = FinePrimoSegmento(d);
    for (int i = 0; i < fine; ++i)
        if (d[i].Mostra == RigaCampoMostrato || d[i].Mostra == RigaCampoMostratoVariante ||
            d[i].Mostra == RigaCampoComune)
            c.append({d[i].Nome, d[i].Mostra == RigaCampoComune});
    return c;
}

// Shortens a folder to the text kept in the definition: relative to the data folder, "##" plus the
// rest under the temporary folder, or the full path. With data in C:/dati, C:/dati/A becomes "A/"
// and C:/dati itself becomes an empty text; with C:/tmp as temporary folder, C:/tmp/X becomes
// "##X/".
QString TestoCartella(const QString& cartella, const QString& dati, const QString& temporanea)
{
    // The closing slash on all three paths makes the prefix test stop at whole folder names:
    // C:/dati2/ does not start with C:/dati/.
    QString c = QDir::cleanPath(cartella) + QLatin1Char('/');
    const QString d = QDir::cleanPath(dati) + QLatin1Char('/');
    const QString t = QDir::cleanPath(temporanea) + QLatin1Char('/');
    // An empty data folder would have become "/" above and match any path starting with a slash,
    // hence the test on the original argument. The data folder is tried first, so a temporary
    // folder lying inside it is written relative to the data.
    if (!dati.isEmpty() && c.startsWith(d, Qt::CaseInsensitive))
        return c.mid(d.size());
    if (!temporanea.isEmpty() && c.startsWith(t, Qt::CaseInsensitive))
        return QStringLiteral("##") + c.mid(t.size());
    return c;
}

// Appends a copy of the first segment with the tables replaced and the mode in its lock row. Both
// refusals come before any change, so on false the definition is as it was. `errore` is set only
// for missing common fields; an empty table list is refused without a text.
bool AggiungiSegmentoAffiancato(TDefinizione& d, const QVector<TTabellaAffiancata>& tabelle,
                                const QStringList& comuni, const QString& modo, QString& errore)
{
    if (comuni.isEmpty()) {
        errore =
            QStringLiteral("Selezionare almeno un campo che sia comune per poter proseguire!");
        return false;
    }
    if (tabelle.isEmpty())
        return false;
    const int fine = FinePrimoSegmento(d);
    // The marks go into the first segment itself before it is copied, so the old and the new
    // segment agree on the common fields.
    for (int i = 0; i < fine; ++i)
        if (RigaCampo(d[i].Mostra) && comuni.contains(d[i].Nome))
            d[i].Mostra = RigaCampoComune;
    // All rows of the new segment share one number, one above that of the last row. A first
    // segment of three rows numbered 1 yields four rows numbered 2: the head row and three copies.
    const int numero = d.isEmpty() ? 1 : d.last().Numero + 1;
    TDefinizione nuove;
    // The main table has no row of its own in the first segment, so the new one opens with a head
    // row naming it, without a letter.
    nuove.append(
        {numero, tabelle[0].NomeTabella, RigaTabellaCollegata, tabelle[0].PercorsoTabella});
    // Entry 0 has gone into the head row; the linked rows take the following entries in turn.
    int prossima = 1;
    for (int i = 0; i < fine; ++i) {
        TRigaDefinizione r = d[i];
        r.Numero = numero;
        if (r.Mostra == RigaTabellaCollegata && prossima < tabelle.size()) {
            const TTabellaAffiancata& t = tabelle[prossima++];
            // Rebuilds the "table = letter" form that TabelleDaAffiancare splits. The letter is
            // the one read from the original row, whichever table was substituted.
            r.Nome = t.NomeTabella + QStringLiteral(" = ") + t.Lettera;
            r.Condizione = t.PercorsoTabella;
        } else if (r.Mostra == RigaBlocco) {
            r.Condizione = modo;
        }
        nuove.append(r);
    }
    // Joined on only after the loop, which reads its rows from d.
    d += nuove;
    return true;
}

// Answers the mode of the last segment, or an empty text when the definition does not end with a
// lock row or that row's condition is none of the three mode texts.
QString ModoAffiancamento(const TDefinizione& d)
{
    if (d.isEmpty() || d.last().Mostra != RigaBlocco)
        return {};
    return TestiModiAffiancamento().contains(d.last().Condizione) ? d.last().Condizione
                                                                  : QString();
}

// Cuts the definition after the last lock row but one. With fewer than two lock rows nothing is
// removed, so the first segment survives repeated calls.
void EliminaUltimoSegmento(TDefinizione& d)
{
    const int blocchi = BlocchiIn(d);
    if (blocchi < 2)
        return;
    // The lock row but one: the next segment's head row follows it.
    int visti = 0;
    // The counter moves on lock rows only, since the first test skips the others. With three
    // blocks the cut falls at the second lock row, and i + 1 keeps that row.
    for (int i = 0; i < d.size(); ++i) {
        if (d[i].Mostra != RigaBlocco || ++visti != blocchi - 1)
            continue;
        d.resize(i + 1);
        return;
    }
}

// --- the dialog ---------------------------------------------------------------------------------

TAffiancQForm::TAffiancQForm(TDefinizione& definizione, bool& affiancata, const QString& ditta,
                             const QString& cartellaTemporanea, const QString& cartellaDati,
                             const QString& cartellaTabella, const QString& tabella,
                             QWidget* parent)
    : TDialogoQuery(QStringLiteral("Elaborazione Affiancamento Query - Ditta: ") + ditta, parent),
      def_(definizione), affiancata_(affiancata), temp_(os::nativePath(cartellaTemporanea)),
      dati_(os::nativePath(cartellaDati)), ditta_(ditta)
{
    setObjectName(QStringLiteral("AffiancQForm"));
    resize(640, 420);
    // Relies on def_, dati_ and temp_ being set by the initialiser list. The table's folder is
    // shortened here so that the main table is kept in the same form as the linked ones read from
    // the definition.
    tabelle_ = TabelleDaAffiancare(def_, tabella,
                                   TestoCartella(os::nativePath(cartellaTabella), dati_, temp_));

    auto* modi = new QGroupBox(QStringLiteral("Modalità di affiancamento"), this);
    auto* lm = new QVBoxLayout(modi);
    RadioGroupModo = new QButtonGroup(this);
    const QStringList nomi = ModiAffiancamento();
    for (int i = 0; i < nomi.size(); ++i) {
        auto* r = new QRadioButton(nomi[i], modi);
        r->setObjectName(QStringLiteral("RadioModo%1").arg(i));
        // The id is the position in the list of modes; ButtonAggiornaClick uses it to pick the
        // stored text.
        RadioGroupModo->addButton(r, i);
        lm->addWidget(r);
    }
    RadioGroupModo->button(0)->setChecked(true);

    DBGridTabelle = core::Vista<QTableWidget>(static_cast<int>(tabelle_.size()), 3, this);
    DBGridTabelle->setObjectName(QStringLiteral("DBGridTabelle"));
    DBGridTabelle->setHorizontalHeaderLabels(
        {QStringLiteral("Tabella"), QStringLiteral("L"), QStringLiteral("Percorso")});
    DBGridTabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridTabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridTabelle->setToolTip(QStringLiteral("F4: Selezione tabella sostituente"));
    DBGridTabelle->setColumnWidth(1, 24);
    DBGridTabelle->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < tabelle_.size(); ++i) {
        DBGridTabelle->setItem(i, 0, new QTableWidgetItem(tabelle_[i].NomeTabella));
        DBGridTabelle->setItem(i, 1, new QTableWidgetItem(tabelle_[i].Lettera));
        DBGridTabelle->setItem(i, 2, new QTableWidgetItem(tabelle_[i].PercorsoTabella));
    }
    const auto campi = CampiDaAffiancare(def_);
    // The fields to mark: a typed letter goes to the field it begins.
    DBGridCampi = core::VistaDiScelta<QTableWidget>(static_cast<int>(campi.size()), 2, this);
    DBGridCampi->setObjectName(QStringLiteral("DBGridCampi"));
    DBGridCampi->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("S")});
    DBGridCampi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridCampi->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridCampi->horizontalHeader()->setStretchLastSection(true);
    // Column S is the only place where the marks are held: CambiaSelezione flips the "1" or "0"
    // and ButtonAggiornaClick reads it back.
    for (int i = 0; i < campi.size(); ++i) {
        DBGridCampi->setItem(i, 0, new QTableWidgetItem(campi[i].first));
        DBGridCampi->setItem(
            i, 1,
            new QTableWidgetItem(campi[i].second ? QStringLiteral("1") : QStringLiteral("0")));
    }
    // A segment written before fixes the mode and the common fields.
    if (affiancata_) {
        // An unrecognised mode gives -1, and the first button then stays checked.
        const int modo =
            static_cast<int>(TestiModiAffiancamento().indexOf(ModoAffiancamento(def_)));
        if (modo >= 0)
            RadioGroupModo->button(modo)->setChecked(true);
        modi->setEnabled(false);
        // Disabling the grid does not clear it: the marks shown are still read on confirmation and
        // go into the further segment too.
        DBGridCampi->setEnabled(false);
    }

    ButtonAggiorna = new QPushButton(QStringLiteral("&Aggiorna e chiudi"), this);
    ButtonAggiorna->setObjectName(QStringLiteral("ButtonAggiorna"));
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla e ch&iudi"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonHelp = new QPushButton(QStringLiteral("F1: Help tipo cuci "), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));

    auto* griglie = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(new QLabel(QStringLiteral("TABELLE QUERY:"), this));
    sinistra->addWidget(DBGridTabelle);
    sinistra->addWidget(new QLabel(QStringLiteral("F4: Selezione tabella sostituente"), this));
    LabelF5 = new QLabel(QStringLiteral("F5: Selezione query che genera tabella ") +
                             QStringLiteral("sostituente"),
                         this);
    LabelF5->setObjectName(QStringLiteral("LabelF5"));
    // Stays hidden until ImpostaCodiceQuery gives a code other than 0, as F5 does nothing before
    // that.
    LabelF5->hide();
    sinistra->addWidget(LabelF5);
    auto* destra = new QVBoxLayout;
    destra->addWidget(new QLabel(QStringLiteral("CAMPI COMUNI:"), this));
    destra->addWidget(DBGridCampi);
    destra->addWidget(new QLabel(QStringLiteral("F3: sel./desel. campi comuni "), this));
    destra->addWidget(new QLabel(QStringLiteral("con query principale"), this));
    griglie->addLayout(sinistra, 3);
    griglie->addLayout(destra, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonHelp);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonAggiorna);
    pulsanti->addWidget(ButtonAnnulla);
    auto* principale = new QVBoxLayout(this);
    principale->addWidget(modi);
    principale->addLayout(griglie, 1);
    principale->addLayout(pulsanti);

    DBGridTabelle->installEventFilter(this);
    DBGridCampi->installEventFilter(this);
    core::Collega(DBGridTabelle, &QTableWidget::cellDoubleClicked, this,
                  [this] { ScegliTabellaSostituente(); });
    core::Collega(DBGridCampi, &QTableWidget::cellDoubleClicked, this,
                  [this] { CambiaSelezione(); });
    core::Collega(ButtonAggiorna, &QPushButton::clicked, this,
                  &TAffiancQForm::ButtonAggiornaClick);
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    core::Collega(ButtonHelp, &QPushButton::clicked, this, &TAffiancQForm::MostraHelp);
}

// Answers the function keys of the two grids: F1 on either, F4 and F5 on the tables, F3 on the
// fields. Returning true keeps the grid from handling the key as well; everything else goes to the
// base class.
bool TAffiancQForm::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(e)->key();
        if (tasto == Qt::Key_F1) {
            MostraHelp();
            return true;
        }
        if (o == DBGridTabelle && tasto == Qt::Key_F4) {
            ScegliTabellaSostituente();
            return true;
        }
        if (o == DBGridTabelle && tasto == Qt::Key_F5) {
            ScegliQuerySostituente();
            return true;
        }
        if (o == DBGridCampi && tasto == Qt::Key_F3) {
            CambiaSelezione();
            return true;
        }
    }
    return TDialogoQuery::FiltroEventi(o, e);
}

void TAffiancQForm::MostraHelp()
{
    THelpCuciForm h(this);
    h.exec();
}

void TAffiancQForm::CambiaSelezione()
{
    const int r = DBGridCampi->currentRow();
    // There is no current row in an empty grid, and a disabled one has its common fields fixed by
    // an earlier segment.
    if (r < 0 || !DBGridCampi->isEnabled())
        return;
    QTableWidgetItem* s = DBGridCampi->item(r, 1);
    s->setText(s->text() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// Goes the opposite way to TestoCartella: tabelle_ holds the shortened text, while opening and
// comparing tables need the real folder.
QString TAffiancQForm::Cartella(const QString& testo) const
{
    return CartellaDaTestoLocale(testo, dati_, temp_);
}

// Replaces the current row's table with a file the user picks, provided it is another table with
// the same fields. Any refusal leaves both the entry and the grid unchanged.
void TAffiancQForm::ScegliTabellaSostituente()
{
    const int r = DBGridTabelle->currentRow();
    if (r < 0)
        return;
    // A reference, so the assignments at the end change the list that ButtonAggiornaClick passes
    // on.
    TTabellaAffiancata& t = tabelle_[r];
    const QString attuale = Cartella(t.PercorsoTabella);
    const QString scelto = ui::prompts().openFile(QStringLiteral("Selezione tabella sostituente"),
                                                  os::joinPath(attuale, QStringLiteral("*.db")),
                                                  QStringLiteral("Tabelle (*.db)"));
    // The prompt starts from the pattern "*.db", so getting that pattern back counts as no choice,
    // just like an empty answer.
    const QFileInfo f(scelto);
    if (scelto.isEmpty() || f.fileName().isEmpty() ||
        f.fileName().compare(QLatin1String("*.db"), Qt::CaseInsensitive) == 0)
        return;
    // Name and folder must both match, ignoring case, to be the same table; a table of the same
    // name in another folder is a valid substitute.
    if (f.fileName().compare(t.NomeTabella, Qt::CaseInsensitive) == 0 &&
        QDir::cleanPath(f.absolutePath()).compare(QDir::cleanPath(attuale), Qt::CaseInsensitive) ==
            0) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: La tabella selezionata è la stessa tabella presente nella query"));
        return;
    }
    bool compatibili = false;
    try {
        localtables::Table a(attuale, t.NomeTabella), b(f.absolutePath(), f.fileName());
        a.open();
        b.open();
        // Starting from equal field counts keeps the loop within both lists. Fields are compared
        // position by position, so the same fields in another order are refused, and the loop ends
        // at the first difference.
        compatibili = a.fields().size() == b.fields().size();
        for (int i = 0; compatibili && i < a.fields().size(); ++i) {
            const auto &x = a.fields()[i], &y = b.fields()[i];
            compatibili = x.name == y.name && x.type == y.type && x.size == y.size;
        }
    } catch (const localtables::Error&) {
        // A table that cannot be opened is treated as incompatible, and the user gets the same
        // warning.
        compatibili = false;
    }
    if (!compatibili) {
        ui::prompts().warning(QStringLiteral("Impossibile operare: la tabella selezionata non e "
                                             "compatibile con la tabella da sostituire"));
        return;
    }
    // The letter is left alone, since the query's other rows can go on referring to the table by
    // it.
    t.NomeTabella = f.fileName();
    t.PercorsoTabella = TestoCartella(f.absolutePath(), dati_, temp_);
    DBGridTabelle->item(r, 0)->setText(t.NomeTabella);
    DBGridTabelle->item(r, 2)->setText(t.PercorsoTabella);
}

// Sets the code used to offer queries for F5; 0 turns the key off and hides its hint.
void TAffiancQForm::ImpostaCodiceQuery(int codice2)
{
    codice2_ = codice2;
    LabelF5->setVisible(codice2 != 0);
}

// Puts the answer of another stored query in place of the main table. The answer is looked up
// among the linked answers, produced if its file is not there, and accepted only if its layout
// matches that of the table it replaces.
void TAffiancQForm::ScegliQuerySostituente()
{
    const int r = DBGridTabelle->currentRow();
    // Only the main table, the one with an empty letter, can be replaced by a query's answer.
    if (codice2_ == 0 || r < 0 || !tabelle_[r].Lettera.isEmpty())
        return;
    TRQueryForm scelta(codice2_, dati_, ditta_, this);
    scelta.exec();
    if (scelta.Esito != 1)
        return;
    const QString nome = NomeRispostaCollegata(scelta.Codice);
    if (nome.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il codice della query scelta supera 9999, "
                           "la sua risposta non può essere collegata"));
        return;
    }
    const QString collegate = CartellaQueryCollegate(temp_);
    // An answer file already present is used as it is, without running the query again.
    if (!QFileInfo::exists(os::joinPath(collegate, nome))) {
        // A stored query never run before is run now, with the steps stored after it.
        QString errore;
        const TArchivioStorico storico(std::make_shared<TDepositoLocale>(dati_));
        if (!OttieniUltimaRispostaLocale(
                storico, scelta.Codice, dati_,
                os::joinPath(temp_, QStringLiteral("QUERY/RISPTMP/QCATEN")), temp_, collegate,
                errore)) {
            ui::prompts().error(QStringLiteral("Errore di esecuzione query collegate\n") + errore);
            return;
        }
    }
    TTabellaAffiancata& t = tabelle_[r];
    // Compared with the table now in the row, so this must come before the entry is overwritten
    // below.
    if (!TFunzQuerForm::ConfrontaTracciati(collegate, nome, Cartella(t.PercorsoTabella),
                                           t.NomeTabella)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione le tabelle da affiancare non sono compatibili"));
        return;
    }
    // For a query's answer the entry holds a fixed name, and the path text is no folder but the
    // first four characters of the answer's name, a space and the query's title: "0012" and
    // "Vendite" give "0012 Vendite".
    t.NomeTabella = QStringLiteral("XXXXXXXX.XXX");
    t.PercorsoTabella = nome.left(4) + QLatin1Char(' ') + scelta.Titolo;
    DBGridTabelle->item(r, 0)->setText(t.NomeTabella);
    DBGridTabelle->item(r, 2)->setText(t.PercorsoTabella);
}

// Collects the choices and writes the new segment. On refusal the dialog stays open with
// everything as chosen, so the user can mark a field and try again.
void TAffiancQForm::ButtonAggiornaClick()
{
    QStringList comuni;
    for (int i = 0; i < DBGridCampi->rowCount(); ++i)
        if (DBGridCampi->item(i, 1)->text() == QLatin1String("1"))
            comuni << DBGridCampi->item(i, 0)->text();
    // checkedId is -1 when no button is checked; qMax turns that into the first mode and keeps the
    // index valid.
    const int modo = qMax(0, RadioGroupModo->checkedId());
    QString errore;
    if (!AggiungiSegmentoAffiancato(def_, tabelle_, comuni, TestiModiAffiancamento()[modo],
                                    errore)) {
        // A refusal without a text closes nothing and shows nothing.
        if (!errore.isEmpty())
            ui::prompts().warning(errore);
        return;
    }
    // The flag and Esito are set before accept() ends the dialog, so they are in place when exec()
    // returns to the caller.
    affiancata_ = true;
    Esito = 1;
    accept();
}

} // namespace query
