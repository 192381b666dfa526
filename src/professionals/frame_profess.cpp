/*
 * Builds the three widgets of the professionals' register and moves one record between them and
 * the caller as a QVariantMap keyed by column name. The view and edit frames get most of their
 * fields from the same table, core::kCampiProfess, so both lay them out alike and keep them in
 * Campi and Timbri under the column name. Mostra and SettaPerEditazione read a row into the
 * widgets, and Memorizza checks the edited fields and writes them back under the same keys. A
 * stamp flag travels under its field's column name with a "T" in front. The search frame holds no
 * record: it only turns two typed criteria into additions to the caller's query.
 */
#include "professionals/frame_profess.h"

#include "core/errori/guardia.h"
#include "core/print/campi_profess.h"
#include "core/text/codice_fiscale.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "professionals/componenti_professionisti.h"
#include "professionals/dati_prof_app.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using core::Collega;

namespace professionals {

namespace {

// NULL becomes an empty text rather than a zero, so a missing rate stays distinct from a rate of
// 0. LeggiPercentuale does the reverse and turns an empty text back into NULL.
QString TestoPercentuale(const QVariant& v)
{
    return v.isNull() ? QString() : core::FormattaNumero(v.toDouble(), QStringLiteral("0.##"));
}

// The data fields of both frames, two columns of them: caption, field, stamp flag.
void CostruisciCampi(QWidget* frame, QGridLayout* g, bool soloLettura,
                     QHash<QString, QLineEdit*>& campi, QHash<QString, QCheckBox*>& timbri,
                     QList<QPushButton*>& didascalie)
{
    // Counts only the fields actually placed. Table entries without a caption are skipped before
    // the increment, so they leave no gap in the grid.
    int i = 0;
    for (const core::TCampoProfess& c : core::kCampiProfess) {
        if (!c.didascalia)
            continue;
        const QString colonna = QLatin1String(c.nome);
        // Row 0 is left to the code. Two fields share each row: i=0 gives row 1, columns 0 and 1;
        // i=1 gives row 1, columns 3 and 4; i=2 starts row 2 at column 0 again.
        const int riga = 1 + i / 2;
        const int base = (i % 2) * 3;
        ++i;
        // The object name is a contract: the constructor of TFrameProfessEdit2 finds this button
        // again as "Button" plus the same table entry's oggetto. Changing the pattern here alone
        // would leave the captions without their click.
        auto* b = core::Didascalia(QString::fromUtf8(c.didascalia),
                                   QStringLiteral("Button") + QLatin1String(c.oggetto), frame);
        didascalie << b;
        auto* e = core::Campo(QStringLiteral("Edit") + QLatin1String(c.oggetto), frame,
                              {.solaLettura = soloLettura, .lunghezza = c.caratteri});
        // The key is the column name, while the object names come from oggetto. The loops that
        // load and store a record rely on this key matching the column in the row.
        campi.insert(colonna, e);
        g->addWidget(b, riga, base);
        auto* riga2 = new QHBoxLayout;
        riga2->addWidget(e, 1);
        if (c.spunta) {
            auto* t = new QCheckBox(QStringLiteral("T"), frame);
            t->setObjectName(QStringLiteral("CheckBox") + QLatin1String(c.spunta));
            t->setToolTip(QStringLiteral("Stampato nel timbro del professionista"));
            // The box stays enabled but takes neither mouse nor keyboard, so the user cannot
            // change it while setChecked in Mostra still can. Disabling it would also grey it out.
            if (soloLettura) {
                t->setAttribute(Qt::WA_TransparentForMouseEvents);
                t->setFocusPolicy(Qt::NoFocus);
            }
            // Keyed by the field's own column and not by the name of the flag. Whoever reads or
            // writes the flag adds the "T": column PI, for instance, would have its flag under
            // "TPI".
            timbri.insert(colonna, t);
            riga2->addWidget(t);
        }
        g->addLayout(riga2, riga, base + 1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFrameProfessEdit1::TFrameProfessEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfessEdit1"));
    auto* l = new QVBoxLayout(this);
    auto* comandi = new QHBoxLayout;
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", this);
    ButtonStampa = core::Pulsante(QStringLiteral("&Stampa"), "ButtonStampa", this);
    CheckBoxEditRep = new QCheckBox(QStringLiteral("Edit rep."), this);
    CheckBoxEditRep->setObjectName(QStringLiteral("CheckBoxEditRep"));
    ButtonProfiloContab =
        core::Pulsante(QStringLiteral("Pr&ofilo contab."), "ButtonProfiloContab", this);
    ButtonProfiloAgenda =
        core::Pulsante(QStringLiteral("Pro&filo agenda"), "ButtonProfiloAgenda", this);
    ButtonPrestazioni = core::Pulsante(QStringLiteral("&Prestazioni"), "ButtonPrestazioni", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    ButtonRefresh = core::Pulsante(QString(), "ButtonRefresh", this);
    ButtonRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonRefresh->setToolTip(QStringLiteral("Aggiorna"));
    // The list type is spelled out because the bar mixes QPushButton and QCheckBox pointers, from
    // which no common type can be deduced. The order here is the order on the bar.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonStampa, CheckBoxEditRep,
             ButtonProfiloContab, ButtonProfiloAgenda, ButtonPrestazioni, ButtonRefresh,
             ButtonChiudi})
        comandi->addWidget(w);
    comandi->addStretch(1);
    l->addLayout(comandi);

    auto* g = new QGridLayout;
    ButtonCodice = core::Pulsante(QStringLiteral("&Codice"), "ButtonCodice", this);
    g->addWidget(ButtonCodice, 0, 0);
    auto* codice = core::Campo(QStringLiteral("EditCodice"), this, {.solaLettura = true});
    // Kept in Campi like the other fields, so Mostra fills the code in its general loop. The edit
    // frame deliberately differs here and keeps its code outside the map.
    Campi.insert(QStringLiteral("CODICE"), codice);
    g->addWidget(codice, 0, 1);
    QList<QPushButton*> didascalie;
    CostruisciCampi(this, g, true, Campi, Timbri, didascalie);
    // First free row after the generated fields. Five of them fill rows 1 to 3 and give 4, so
    // extending the table pushes the fixed fields down instead of overlapping them.
    const int ultima = g->rowCount();
    // Adds a read-only field under its column name. The name also decides how Mostra formats the
    // value: DATANASCITA as a date, a name starting with PERC as a percentage, the others as plain
    // text.
    const auto aggiungi = [&](const char* didascalia, const char* colonna, const char* nome,
                              int riga, int base) {
        g->addWidget(new QLabel(QString::fromUtf8(didascalia), this), riga, base);
        auto* e = core::Campo(QLatin1String(nome), this, {.solaLettura = true});
        Campi.insert(QLatin1String(colonna), e);
        g->addWidget(e, riga, base + 1);
    };
    // Under the birthplace, never over it.
    aggiungi("Nato il", "DATANASCITA", "EditDataNascita", ultima, 0);
    aggiungi("% Ritenuta", "PERCRITENUTA", "EditPercRitenuta", ultima, 3);
    aggiungi("% Contr. Prev.", "PERCCONTRIBUTOPREV", "EditPercContributoPrev", ultima + 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Note"), this), ultima + 2, 0);
    MemoNote = core::Memo("MemoNote", this, {.solaLettura = true, .altezzaMassima = 48});
    g->addWidget(MemoNote, ultima + 2, 1, 1, 4);
    l->addLayout(g);
    // The captions of the view frame do nothing: only "&Codice" searches.
    for (QPushButton* b : didascalie)
        b->setEnabled(false);
}

// Keeps the flag for later and sets the button from that flag alone. AbilitaControlli combines it
// with the other conditions, so it should run after this method.
void TFrameProfessEdit1::Inizializza(bool contabilitaAttiva)
{
    contabilitaAttiva_ = contabilitaAttiva;
    ButtonProfiloContab->setEnabled(contabilitaAttiva);
}

// Two levels of enabling. With abilita true in consultation mode, modifica is false: the commands,
// searching and printing included, go off, while "Chiudi", "Codice" and the refresh stay on. With
// abilita false every button handled here is off.
void TFrameProfessEdit1::AbilitaControlli(bool abilita)
{
    const bool modifica = abilita && !consultazione_;
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonStampa, ButtonPrestazioni})
        b->setEnabled(modifica);
    // The accounting profile only with the accounting link active; both profiles change data.
    ButtonProfiloContab->setEnabled(modifica && contabilitaAttiva_);
    ButtonProfiloAgenda->setEnabled(modifica);
    ButtonChiudi->setEnabled(abilita);
    ButtonCodice->setEnabled(abilita);
    ButtonRefresh->setEnabled(abilita);
}

// Switches the frame to consultation mode; nothing in this class switches it back.
void TFrameProfessEdit1::SettaPerConsultazione()
{
    consultazione_ = true;
    // The last value given to AbilitaControlli is not stored, so it is read back from
    // ButtonChiudi, which follows it directly. The flag above must already be set, or the commands
    // would be enabled again.
    AbilitaControlli(ButtonChiudi->isEnabled());
    ButtonRefresh->hide();
    CheckBoxEditRep->hide();
}

// Hiding is enough to make this last: AbilitaControlli only changes the enabled state and never
// shows the button again.
void TFrameProfessEdit1::DisabilitaRefresh()
{
    ButtonRefresh->hide();
}

// A column absent from the row reads as a null value and gives an empty field, so passing an empty
// map clears the whole frame, stamp flags and notes included.
void TFrameProfessEdit1::Mostra(const QVariantMap& riga)
{
    for (auto it = Campi.cbegin(); it != Campi.cend(); ++it) {
        const QVariant v = riga.value(it.key());
        QString t;
        if (it.key() == QStringLiteral("DATANASCITA"))
            t = v.isNull() ? QString() : core::TestoData(v.toDate());
        else if (it.key().startsWith(QStringLiteral("PERC")))
            t = TestoPercentuale(v);
        else
            t = v.toString();
        it.value()->setText(t);
        // setText leaves the cursor at the end, which would scroll a long text to its tail; going
        // back to 0 shows its beginning.
        it.value()->setCursorPosition(0);
    }
    // Only the text "1" ticks the box. NULL, a missing column and "0" all leave it clear.
    for (auto it = Timbri.cbegin(); it != Timbri.cend(); ++it)
        it.value()->setChecked(riga.value(QStringLiteral("T") + it.key()).toString() ==
                               QStringLiteral("1"));
    MemoNote->setPlainText(riga.value(QStringLiteral("NOTE")).toString());
}

// ---------------------------------------------------------------------------------------------

TFrameProfessEdit2::TFrameProfessEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfessEdit2"));
    auto* l = new QVBoxLayout(this);
    // The two button pointers are filled by this call. It has to come before anything that uses
    // them, such as AbilitaControlli or the check on leaving the fiscal code.
    l->addLayout(ComandiMemorizzaAnnulla(this, ButtonMemorizza, ButtonAnnulla));

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    // Held outside Campi, unlike in the view frame, so the loop in Memorizza does not put CODICE
    // among the values to store.
    EditCodice = core::Statico(QStringLiteral("EditCodice"), this);
    g->addWidget(EditCodice, 0, 1);
    QList<QPushButton*> didascalie;
    CostruisciCampi(this, g, false, Campi, Timbri, didascalie);
    const int ultima = g->rowCount();
    auto* bData = core::Didascalia(QStringLiteral("Nato il"), "ButtonDataNascita", this);
    EditDataNascita = new core::TEditData(this);
    EditDataNascita->setObjectName(QStringLiteral("EditDataNascita"));
    // Under the birthplace, never over it.
    g->addWidget(bData, ultima, 0);
    g->addWidget(EditDataNascita, ultima, 1);
    auto* bRit = core::Didascalia(QStringLiteral("% Ritenuta"), "ButtonPercRitenuta", this);
    EditPercRitenuta = core::Campo(QStringLiteral("EditPercRitenuta"), this);
    auto* bPrev =
        core::Didascalia(QStringLiteral("% Contr. Prev."), "ButtonPercContributoPrev", this);
    EditPercContributoPrev = core::Campo(QStringLiteral("EditPercContributoPrev"), this);
    g->addWidget(bRit, ultima, 3);
    g->addWidget(EditPercRitenuta, ultima, 4);
    g->addWidget(bPrev, ultima + 1, 0);
    g->addWidget(EditPercContributoPrev, ultima + 1, 1);
    auto* bNote = core::Didascalia(QStringLiteral("Note"), "ButtonNote", this);
    MemoNote = core::Memo("MemoNote", this, {.altezzaMassima = 48});
    ButtonNoteHelp = core::Pulsante(QStringLiteral("?"), "ButtonNoteHelp", this);
    g->addWidget(bNote, ultima + 2, 0);
    g->addWidget(MemoNote, ultima + 2, 1, 1, 4);
    g->addWidget(ButtonNoteHelp, ultima + 2, 5);
    l->addLayout(g);
    didascalie << bData << bRit << bPrev << bNote;
    // Each caption puts the focus into its field.
    for (const core::TCampoProfess& c : core::kCampiProfess) {
        // The same filter as in CostruisciCampi. It guarantees that the lookup in Campi below
        // finds a field, so the pointer captured by the click is not null.
        if (!c.didascalia)
            continue;
        QLineEdit* e = Campi.value(QLatin1String(c.nome));
        if (auto* b = findChild<QPushButton*>(QStringLiteral("Button") + QLatin1String(c.oggetto)))
            Collega(b, &QPushButton::clicked, this, [e] { e->setFocus(); });
    }
    Collega(bData, &QPushButton::clicked, this, [this] { EditDataNascita->setFocus(); });
    Collega(bRit, &QPushButton::clicked, this, [this] { EditPercRitenuta->setFocus(); });
    Collega(bPrev, &QPushButton::clicked, this, [this] { EditPercContributoPrev->setFocus(); });
    Collega(bNote, &QPushButton::clicked, this, [this] { MemoNote->setFocus(); });
    Collega(ButtonNoteHelp, &QPushButton::clicked, this, &TFrameProfessEdit2::ButtonNoteHelpClick);
    // editingFinished comes on Enter as well as on loss of focus. PI and CF must stay in the table
    // with a caption, since otherwise Campi would return a null pointer here and in the checks
    // below.
    Collega(Campi.value(QStringLiteral("PI")), &QLineEdit::editingFinished, this,
            [this] { EditPiExit(); });
    // The state of the store button stands for "a record is being edited". While it is disabled,
    // leaving the fiscal code raises no warning.
    Collega(Campi.value(QStringLiteral("CF")), &QLineEdit::editingFinished, this,
            [this] { EditCfExit(ButtonMemorizza->isEnabled()); });
}

// ButtonMemorizza has a second role: its enabled state also switches the fiscal code check on
// exit. Disabling it silences that check too.
void TFrameProfessEdit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
}

// Empties every field for a new record and shows the given code. The pending warning is reset, so
// a VAT number typed as fiscal code is reported again for this record.
void TFrameProfessEdit2::SettaPerInserimento(const QString& codice)
{
    avvisoCfPendente_ = false;
    EditCodice->setText(codice);
    for (QLineEdit* e : std::as_const(Campi))
        e->clear();
    for (QCheckBox* c : std::as_const(Timbri))
        c->setChecked(false);
    EditDataNascita->clear();
    EditPercRitenuta->clear();
    EditPercContributoPrev->clear();
    MemoNote->clear();
}

// Loads a row for editing and starts the fiscal code warning afresh. Setting texts from code does
// not emit editingFinished, so loading a record runs none of the exit checks.
void TFrameProfessEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    avvisoCfPendente_ = false;
    EditCodice->setText(riga.value(QStringLiteral("CODICE")).toString());
    for (auto it = Campi.cbegin(); it != Campi.cend(); ++it) {
        it.value()->setText(riga.value(it.key()).toString());
        it.value()->setCursorPosition(0);
    }
    for (auto it = Timbri.cbegin(); it != Timbri.cend(); ++it)
        it.value()->setChecked(riga.value(QStringLiteral("T") + it.key()).toString() ==
                               QStringLiteral("1"));
    const QVariant data = riga.value(QStringLiteral("DATANASCITA"));
    EditDataNascita->setText(data.isNull() ? QString() : core::TestoData(data.toDate()));
    EditPercRitenuta->setText(TestoPercentuale(riga.value(QStringLiteral("PERCRITENUTA"))));
    EditPercContributoPrev->setText(
        TestoPercentuale(riga.value(QStringLiteral("PERCCONTRIBUTOPREV"))));
    MemoNote->setPlainText(riga.value(QStringLiteral("NOTE")).toString());
}

namespace {

// A fiscal code, or failing that a VAT number (a company's fiscal code).
bool CfValido(const QString& cf, QString& messaggio)
{
    // The caller's message comes from this first check. When both fail, the user therefore reads
    // about the fiscal code, because the text of the VAT check goes into comeIva and is dropped.
    if (core::ControllaCodiceFiscale(cf, true, messaggio))
        return true;
    QString comeIva;
    return core::ControllaPartitaIva(cf, comeIva);
}

// A blank text is valid and gives NULL. An unreadable one returns false and leaves valore as it
// was, so the caller must look at the result before using it.
bool LeggiPercentuale(const QString& testo, QVariant& valore)
{
    if (testo.trimmed().isEmpty()) {
        valore = QVariant();
        return true;
    }
    core::TRegoleNumero regole;
    regole.CifreIntere = 13;
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(testo, regole);
    if (!n.Valido)
        return false;
    valore = n.Valore;
    return true;
}

} // namespace

// All the checks come before the first insert, so after a false the caller's map is unchanged. On
// success the entries under these keys are replaced and others already in the map are kept.
bool TFrameProfessEdit2::Memorizza(QVariantMap& valori)
{
    const QString data = EditDataNascita->text();
    // Starts as an invalid date and stays so when the field is blank. That is what becomes NULL
    // further down.
    QDate nascita;
    if (!data.trimmed().isEmpty()) {
        const core::DataLetta letta = core::LeggiData(data);
        if (!letta.ok()) {
            core::AvvisoSulCampo(
                EditDataNascita,
                QStringLiteral("Attenzione: specificare una data nascita valida"));
            return false;
        }
        nascita = letta.data;
    }
    QString messaggio;
    QLineEdit* pi = Campi.value(QStringLiteral("PI"));
    if (!pi->text().isEmpty() && !core::ControllaPartitaIva(pi->text(), messaggio)) {
        core::AvvisoSulCampo(pi, messaggio);
        return false;
    }
    QLineEdit* cf = Campi.value(QStringLiteral("CF"));
    // A VAT number passes here without a word. The notice about it belongs to EditCfExit, so
    // storing is never blocked by it.
    if (!cf->text().isEmpty() && !CfValido(cf->text(), messaggio)) {
        core::AvvisoSulCampo(cf, messaggio);
        return false;
    }
    QVariant ritenuta, previdenza;
    if (!LeggiPercentuale(EditPercRitenuta->text(), ritenuta)) {
        core::AvvisoSulCampo(
            EditPercRitenuta,
            QStringLiteral("Attenzione: specificare una percentuale ritenuta valida"));
        return false;
    }
    if (!LeggiPercentuale(EditPercContributoPrev->text(), previdenza)) {
        core::AvvisoSulCampo(
            EditPercContributoPrev,
            QStringLiteral("Attenzione: specificare una percentuale contributo previdenziale "
                           "valida"));
        return false;
    }
    for (auto it = Campi.cbegin(); it != Campi.cend(); ++it)
        valori.insert(it.key(), core::TestoDaMemorizzare(it.value()->text()));
    // Written as the texts "1" and "0", the form that Mostra and SettaPerEditazione compare
    // against when they read the row back.
    for (auto it = Timbri.cbegin(); it != Timbri.cend(); ++it)
        valori.insert(QStringLiteral("T") + it.key(),
                      it.value()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    valori.insert(QStringLiteral("DATANASCITA"),
                  nascita.isValid() ? QVariant(nascita) : QVariant());
    valori.insert(QStringLiteral("NOTE"), core::TestoDaMemorizzare(MemoNote->toPlainText()));
    valori.insert(QStringLiteral("PERCRITENUTA"), ritenuta);
    valori.insert(QStringLiteral("PERCCONTRIBUTOPREV"), previdenza);
    return true;
}

// The same rule as in Memorizza, applied as soon as the field is left: empty passes, a wrong
// number is reported. Memorizza repeats the check because it does not rely on this one having run.
bool TFrameProfessEdit2::EditPiExit()
{
    QLineEdit* pi = Campi.value(QStringLiteral("PI"));
    QString messaggio;
    if (pi->text().isEmpty() || core::ControllaPartitaIva(pi->text(), messaggio))
        return true;
    core::AvvisoSulCampo(pi, messaggio);
    return false;
}

// Three outcomes. A proper fiscal code, an empty field or a frame not in editing lets the user go
// on; a VAT number is reported once and then accepted; anything else is reported at every exit.
bool TFrameProfessEdit2::EditCfExit(bool inModifica)
{
    QLineEdit* cf = Campi.value(QStringLiteral("CF"));
    if (cf->text().isEmpty() || !inModifica)
        return true;
    QString messaggio;
    if (core::ControllaCodiceFiscale(cf->text(), true, messaggio))
        return true;
    // A separate text, so that messaggio still holds the fiscal code's error for the warning at
    // the end.
    QString comeIva;
    if (core::ControllaPartitaIva(cf->text(), comeIva)) {
        // Warned once: the next exit goes on.
        if (avvisoCfPendente_)
            return true;
        // First exit with a VAT number: flag raised, warning, false. Second exit: true. Raising it
        // before the warning means that an exit signalled while the warning is shown does not warn
        // again. It stays up until another record is loaded or begun.
        avvisoCfPendente_ = true;
        core::AvvisoSulCampo(
            cf, QStringLiteral(
                    "Attenzione: il codice fiscale è una partita iva (tab per proseguire)"));
        return false;
    }
    core::AvvisoSulCampo(cf, messaggio);
    return false;
}

// Only explains the tags. This frame stores the notes as free text and does not interpret them.
void TFrameProfessEdit2::ButtonNoteHelpClick()
{
    ui::prompts().information(QStringLiteral(
        "Legenda tag riconosciuti \r\r- <FATTURA EMESSA DAL PROFESSIONISTA>: In fase di "
        "fatturazione dall'agenda con questo tag è possibile generare una fattura "
        "professionista anziché una fattura normale (come previsto di default dal "
        "programma)\r\r- <NCOPIEFT n>: Nelle fatture del professionista, premendo Stampa verrà "
        "proposta la stampa di n copie"));
}

// ---------------------------------------------------------------------------------------------

TFrameProfessRicerche::TFrameProfessRicerche(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfessRicerche"));
    auto* g = new QGridLayout(this);
    // Read-only also means no focus here, so Tab goes past the two fields of the current record
    // and reaches only the criteria and the buttons.
    const auto campo = [this](const char* nome, int lunghezza, bool soloLettura) {
        return core::Campo(
            QLatin1String(nome), this,
            {.solaLettura = soloLettura, .senzaFuoco = soloLettura, .lunghezza = lunghezza});
    };
    EditCodice = campo("EditCodice", 10, false);
    EditRagSoc = campo("EditRagSoc", 64, false);
    EditCodiceCorr = campo("EditCodiceCorr", 10, true);
    EditRagSocCorr = campo("EditRagSocCorr", 64, true);
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(EditCodiceCorr, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Rag. Soc."), this), 1, 0);
    g->addWidget(EditRagSoc, 1, 1);
    g->addWidget(EditRagSocCorr, 1, 2);
    auto* comandi = new QHBoxLayout;
    ButtonAttivaSelez =
        core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSelez", this);
    ButtonAnnullaSelez =
        core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSelez", this);
    ButtonRitorna = core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    for (QPushButton* b : {ButtonAttivaSelez, ButtonAnnullaSelez, ButtonRitorna, ButtonChiudi})
        comandi->addWidget(b);
    comandi->addStretch(1);
    g->addLayout(comandi, 2, 0, 1, 3);
    // Enter in either criterion applies the selection.
    for (QLineEdit* e : {EditCodice, EditRagSoc})
        Collega(e, &QLineEdit::returnPressed, this, [this] { ButtonAttivaSelez->click(); });
}

// Hands over pairs of column and typed text, just as typed; the shared helper extends the caller's
// three containers. The frame itself is not changed, so the same criteria can be applied again.
void TFrameProfessRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario) const
{
    AggiungiCriteriContiene({{QStringLiteral("CODICE"), EditCodice->text()},
                             {QStringLiteral("RAGSOC"), EditRagSoc->text()}},
                            sql, valori, sommario);
}

// Empties the two criteria and nothing else: the current record stays shown, and no new selection
// starts from here.
void TFrameProfessRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditRagSoc->clear();
}

// Also governs Enter in the criteria, which works through a click on ButtonAttivaSelez: a disabled
// button ignores click(), so no selection can start that way while the bar is off.
void TFrameProfessRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSelez, ButtonAnnullaSelez, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

// Shows the current record beside the criteria for comparison. These two fields never enter the
// search, which reads only EditCodice and EditRagSoc.
void TFrameProfessRicerche::MostraCorrente(const QString& codice, const QString& ragSoc)
{
    EditCodiceCorr->setText(codice);
    EditRagSocCorr->setText(ragSoc);
}

} // namespace professionals
