/*
 * Shows the current document in a read-only header frame and collects the search criteria in a
 * second frame. Both need Inizializza after construction: it supplies the data source, reads the
 * settings and builds the decoders. Mostra then copies the current row into the fields. Writing a
 * code into a field also starts its decoder, which clears the old description and looks up the new
 * one 400 ms after the last change, so scrolling quickly through a list costs one lookup per code
 * where it stops. The criteria travel the other way, from the fields into the SQL of the list.
 */
#include "documents/windows/frame_fatture.h"

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/ui/widget_nominati.h"
#include "documents/engine/serie.h"
#include "documents/windows/ricerche_documenti.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

// Formats one column of the current row as text. A missing column, a closed dataset and no current
// row all give an empty text, so the frames can call Mostra on an empty list, or on a query
// lacking some columns, and simply end up blank.
QString TestoCorrente(const core::TDataSet& q, const char* campo)
{
    const int i = q.IndiceCampo(QString::fromLatin1(campo));
    if (i < 0 || !q.Aperto() || q.RigaCorrente() < 0)
        return {};
    return core::TestoValore(q.ValoreIn(q.RigaCorrente(), i), q.Campo(i));
}

// Ticked means exactly "1" after trimming. "0", an empty text or a missing column all leave the
// box unticked.
bool Spuntato(const core::TDataSet& q, const char* campo)
{
    return TestoCorrente(q, campo).trimmed() == QLatin1String("1");
}

// Settings read through here count as on only when their text is exactly "1". The accounting
// switch in Inizializza does not fit this helper, as it is read with GetV and compared with "Si".
bool Impostazione(core::TTabXForm& c, const QString& nome)
{
    return c.ValoreTabX(nome) == QLatin1String("1");
}

// The description of `codice` by its place in the paired lists; empty when not there.
QString Descrizione(const QPair<QStringList, QStringList>& elenco, const QString& codice)
{
    // The two lists are parallel: the code at position 2 of the first has its description at
    // position 2 of the second. If the second list is shorter, value gives an empty text instead
    // of failing.
    const qsizetype i = elenco.first.indexOf(codice);
    return i < 0 ? QString() : elenco.second.value(i);
}

// Indexed by the series number, so the order must follow series 0 to 4. For series 1 the first
// classification setting becomes "ClassFT1" plus "PreFatt", that is "ClassFT1PreFatt".
const char* const kSuffissiClassificazione[] = {"Fatture", "PreFatt", "Fattur2", "Fattur3",
                                                "FtProf"};

} // namespace

// ---- Delayed decoding ------------------------------------------------------------------------

TDecodificaRitardata::TDecodificaRitardata(QLineEdit* codice, QList<QLineEdit*> decodificati,
                                           std::function<QStringList(const QString&)> decodifica,
                                           QObject* padre)
    : QObject(padre), codice_(codice), decodificati_(std::move(decodificati)),
      decodifica_(std::move(decodifica))
{
    // A child of this object, as this object is of its frame, so nothing here needs deleting by
    // hand.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(400);
    // textChanged fires for setText as well as for typing, so showing another row decodes by the
    // same road as the keyboard. It does not fire when the text stays the same: two rows with one
    // client keep the decoded texts and cost no second lookup.
    Collega(codice_, &QLineEdit::textChanged, this, [this] {
        // Cleared at once, so a description of the previous code is not read beside the new one
        // during the wait. Starting the timer again drops the earlier wait: three keys 100 ms
        // apart give one lookup, 400 ms after the third.
        for (QLineEdit* e : decodificati_)
            e->clear();
        Timer->start();
    });
    Collega(Timer, &QTimer::timeout, this, [this] { Esegui(); });
}

void TDecodificaRitardata::Esegui()
{
    // Esegui can also be called ahead of time by DecodificaSubito; stopping the timer keeps the
    // same code from being looked up again.
    Timer->stop();
    const QString codice = codice_->text();
    // An emptied code needs no lookup, since the change that emptied it has already cleared the
    // decoded fields.
    if (codice.isEmpty() || !decodifica_)
        return;
    const QStringList testi = decodifica_(codice);
    // Riempi, when set, replaces the plain filling below. It is meant for targets that are not
    // line edits, which the decodificati_ list cannot hold.
    if (Riempi) {
        Riempi(testi);
        return;
    }
    // Texts are matched to fields by position. A code that is not found may give a short or empty
    // list, and value then writes empty texts.
    for (qsizetype i = 0; i < decodificati_.size(); ++i)
        decodificati_[i]->setText(testi.value(i));
}

// ---- View frame ------------------------------------------------------------------------------

TFrameFattureEdit1::TFrameFattureEdit1(QWidget* parent) : TConGuardia<QFrame>(parent)
{
    // The layout is a grid of three columns: the document's own data across the top, then client,
    // professional and flags side by side, then classifications, basic-mode panel and totals, and
    // last the buttons. The text fields are read-only; which parts are visible depends on settings
    // read later by Inizializza and on the row.
    setObjectName(QStringLiteral("FrameFattureEdit1_1"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(2);

    // Row 0: date, number, professional's number, ID.
    auto* r0 = new QHBoxLayout;
    r0->addWidget(core::Etichetta(QStringLiteral("     Data / Numero"), this));
    r0->addWidget(EditData =
                      core::Campo("EditData", this, {.solaLettura = true, .larghezza = 90}));
    r0->addWidget(EditNumero =
                      core::Campo("EditNumero", this, {.solaLettura = true, .larghezza = 110}));
    r0->addWidget(LabelNFTProf = core::Etichetta(QStringLiteral("N. Ft. Prof."), this));
    r0->addWidget(EditNFTProf =
                      core::Campo("EditNFTProf", this, {.solaLettura = true, .larghezza = 90}));
    r0->addWidget(core::Etichetta(QStringLiteral("ID"), this));
    r0->addWidget(EditID = core::Campo("EditID", this, {.solaLettura = true, .larghezza = 70}));
    r0->addWidget(LabelTipoFatt = core::Etichetta(QStringLiteral("Tipo fatt.:"), this));
    r0->addWidget(EditTipoFatt =
                      core::Campo("EditTipoFatt", this, {.solaLettura = true, .larghezza = 90}));
    r0->addWidget(core::Etichetta(QStringLiteral("Tipo IVA:"), this));
    r0->addWidget(EditTipoIva =
                      core::Campo("EditTipoIva", this, {.solaLettura = true, .larghezza = 30}));
    r0->addStretch();
    g->addLayout(r0, 0, 0, 1, 3);

    // Client.
    auto* cliente = new QGridLayout;
    cliente->addWidget(core::Etichetta(QStringLiteral("Cliente "), this), 0, 0);
    cliente->addWidget(EditCodiceCliente = core::Campo("EditCodiceCliente", this,
                                                       {.solaLettura = true, .larghezza = 90}),
                       0, 1);
    // The client's name goes into a memo, not a line edit, so that a long one can take more than
    // one line. For this reason it cannot be among the decoder's ordinary targets and is handled
    // apart in Inizializza.
    MemoRagSocCliente = new core::TMemoTesto(this);
    MemoRagSocCliente->setObjectName(QStringLiteral("MemoRagSocCliente"));
    MemoRagSocCliente->setReadOnly(true);
    MemoRagSocCliente->setMaximumHeight(40);
    cliente->addWidget(MemoRagSocCliente, 0, 2, 1, 3);
    cliente->addWidget(EditIndirizzo = core::Campo("EditIndirizzo", this, {.solaLettura = true}),
                       1, 2, 1, 3);
    cliente->addWidget(
        EditCap = core::Campo("EditCap", this, {.solaLettura = true, .larghezza = 60}), 2, 2);
    cliente->addWidget(EditCitta = core::Campo("EditCitta", this, {.solaLettura = true}), 2, 3);
    cliente->addWidget(
        EditProvincia = core::Campo("EditProvincia", this, {.solaLettura = true, .larghezza = 40}),
        2, 4);
    cliente->addWidget(core::Etichetta(QStringLiteral("P.I.:"), this), 3, 1);
    cliente->addWidget(EditPI = core::Campo("EditPI", this, {.solaLettura = true}), 3, 2);
    cliente->addWidget(core::Etichetta(QStringLiteral("C.F.:"), this), 3, 3);
    cliente->addWidget(EditCF = core::Campo("EditCF", this, {.solaLettura = true}), 3, 4);
    g->addLayout(cliente, 1, 0);

    // Professional and service.
    auto* prof = new QGridLayout;
    prof->addWidget(core::Etichetta(QStringLiteral("Profess."), this), 0, 0);
    prof->addWidget(EditCodiceProfessionista = core::Campo("EditCodiceProfessionista", this,
                                                           {.solaLettura = true, .larghezza = 90}),
                    0, 1);
    prof->addWidget(EditTitolo =
                        core::Campo("EditTitolo", this, {.solaLettura = true, .larghezza = 60}),
                    0, 2);
    prof->addWidget(EditIscrom =
                        core::Campo("EditIscrom", this, {.solaLettura = true, .larghezza = 90}),
                    0, 3);
    // The object name differs from the member's name here. Code that finds the field by its object
    // name must ask for MemoRagSocProfessionista.
    prof->addWidget(EditRagSocProfessionista =
                        core::Campo("MemoRagSocProfessionista", this, {.solaLettura = true}),
                    1, 1, 1, 3);
    prof->addWidget(EditSpecialita = core::Campo("EditSpecialita", this, {.solaLettura = true}), 2,
                    1, 1, 3);
    prof->addWidget(core::Etichetta(QStringLiteral("Prestaz."), this), 3, 0);
    prof->addWidget(EditCodicePrestazione = core::Campo("EditCodicePrestazione", this,
                                                        {.solaLettura = true, .larghezza = 90}),
                    3, 1);
    prof->addWidget(EditDescrizione1 =
                        core::Campo("EditDescrizione1", this, {.solaLettura = true}),
                    3, 2, 1, 2);
    prof->addWidget(EditDescrizione2 =
                        core::Campo("EditDescrizione2", this, {.solaLettura = true}),
                    4, 2, 1, 2);
    g->addLayout(prof, 1, 1);

    // Flags, payment, consent.
    auto* flag = new QGridLayout;
    // The boxes are disabled against the user but not against code: Mostra still sets their ticks
    // from the row.
    flag->addWidget(CheckMedicinaLavoro = core::Disattivato(core::Casella(
                        QStringLiteral("Medicina lavoro"), "CheckMedicinaLavoro", this)),
                    0, 0);
    flag->addWidget(CheckStampato = core::Disattivato(
                        core::Casella(QStringLiteral("Stampato"), "CheckStampato", this)),
                    0, 1);
    flag->addWidget(CheckContabilizzato = core::Disattivato(core::Casella(
                        QStringLiteral("Contabilizzato"), "CheckContabilizzato", this)),
                    1, 1);
    flag->addWidget(CheckFlagSegnalaz = core::Disattivato(core::Casella(
                        QStringLiteral("Flag segnalaz."), "CheckFlagSegnalaz", this)),
                    1, 0);
    flag->addWidget(CheckBolloVirtuale = core::Disattivato(core::Casella(
                        QStringLiteral("Bollo assolto virt."), "CheckBolloVirtuale", this)),
                    2, 0);
    flag->addWidget(CheckInibizioneBollo = core::Disattivato(core::Casella(
                        QStringLiteral("Inibizione bollo"), "CheckInibizioneBollo", this)),
                    2, 1);
    flag->addWidget(CheckEscludiSpese = core::Disattivato(core::Casella(
                        QStringLiteral("Escludi spese amm."), "CheckEscludiSpese", this)),
                    3, 0);
    RadioGroupPagamento = new QGroupBox(QStringLiteral(" Pagamento "), this);
    RadioGroupPagamento->setObjectName(QStringLiteral("RadioGroupPagamento"));
    auto* lp = new QHBoxLayout(RadioGroupPagamento);
    const QString pagamenti[] = {QStringLiteral("Cassa"), QStringLiteral("Elettr."),
                                 QStringLiteral("Differito"), QStringLiteral("Altro")};
    for (int i = 0; i < 4; ++i) {
        RadioPagamento[i] = new QRadioButton(pagamenti[i], RadioGroupPagamento);
        // The position in the array is the stored payment code, so 0 is Cassa and 3 is Altro.
        // Reordering the captions would change what Mostra shows for existing documents.
        RadioPagamento[i]->setEnabled(false);
        lp->addWidget(RadioPagamento[i]);
    }
    flag->addWidget(RadioGroupPagamento, 4, 0, 1, 2);
    // The label and its field sit in a panel of their own so that one setVisible call hides both
    // when the payment does not need a collection reference.
    PanelRifIncasso = new QWidget(this);
    PanelRifIncasso->setObjectName(QStringLiteral("PanelRifIncasso"));
    auto* lr = new QHBoxLayout(PanelRifIncasso);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(core::Etichetta(QStringLiteral("Rif. per incasso"), PanelRifIncasso));
    lr->addWidget(EditRifIncasso =
                      core::Campo("EditRifIncasso", PanelRifIncasso, {.solaLettura = true}));
    flag->addWidget(PanelRifIncasso, 5, 0, 1, 2);
    RadioGroupConsenso730 = new QGroupBox(
        QStringLiteral(" Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione "
                       "730 "),
        this);
    RadioGroupConsenso730->setObjectName(QStringLiteral("RadioGroupConsenso730"));
    auto* lc = new QHBoxLayout(RadioGroupConsenso730);
    const QString consensi[] = {QStringLiteral("Da decidere"), QStringLiteral("Acconsento"),
                                QStringLiteral("Non acconsento")};
    for (int i = 0; i < 3; ++i) {
        // As with the payments, the index is the stored value: 0 undecided, 1 consent given, 2
        // consent refused.
        RadioConsenso730[i] = new QRadioButton(consensi[i], RadioGroupConsenso730);
        RadioConsenso730[i]->setEnabled(false);
        lc->addWidget(RadioConsenso730[i]);
    }
    flag->addWidget(RadioGroupConsenso730, 6, 0, 1, 2);
    g->addLayout(flag, 1, 2);

    // Classifications and the basic-mode panel.
    auto* classi = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        LabelClass[i] = core::Etichetta(QStringLiteral("Class. %1").arg(i + 1), this);
        // Created without a name because the object name depends on the index; it is set on the
        // next line, counting from 1, so index 0 becomes EditClassFT1.
        EditClass[i] = core::Campo("", this, {.solaLettura = true, .larghezza = 90});
        EditClass[i]->setObjectName(QStringLiteral("EditClassFT%1").arg(i + 1));
        EditDescrClass[i] = core::Campo("", this, {.solaLettura = true});
        EditDescrClass[i]->setObjectName(QStringLiteral("EditDescrClassFT%1").arg(i + 1));
        classi->addWidget(LabelClass[i], i, 0);
        classi->addWidget(EditClass[i], i, 1);
        classi->addWidget(EditDescrClass[i], i, 2);
    }
    g->addLayout(classi, 2, 0);
    PanelBasic = new QWidget(this);
    PanelBasic->setObjectName(QStringLiteral("PanelBasic"));
    auto* lb = new QGridLayout(PanelBasic);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(core::Etichetta(QStringLiteral("Tot. Prezzo base"), PanelBasic), 0, 0);
    lb->addWidget(EditTotPrezzoBase = core::Campo("EditTotPrezzoBase", PanelBasic,
                                                  {.solaLettura = true, .larghezza = 90}),
                  0, 1);
    lb->addWidget(core::Etichetta(QStringLiteral("Stato documeto"), PanelBasic), 0, 2);
    lb->addWidget(EditStatoDocumento = core::Campo("EditStatoDocumento", PanelBasic,
                                                   {.solaLettura = true, .larghezza = 90}),
                  0, 3);
    lb->addWidget(core::Etichetta(QStringLiteral("Durata piano"), PanelBasic), 1, 0);
    lb->addWidget(EditDurataPiano = core::Campo("EditDurataPiano", PanelBasic,
                                                {.solaLettura = true, .larghezza = 90}),
                  1, 1);
    lb->addWidget(core::Etichetta(QStringLiteral("Periodicità controlli"), PanelBasic), 1, 2);
    lb->addWidget(EditPeriodControlli = core::Campo("EditPeriodControlli", PanelBasic,
                                                    {.solaLettura = true, .larghezza = 90}),
                  1, 3);
    lb->addWidget(core::Etichetta(QStringLiteral("Note"), PanelBasic), 2, 0);
    lb->addWidget(EditNote = core::Campo("EditNote", PanelBasic, {.solaLettura = true}), 2, 1, 1,
                  3);
    g->addWidget(PanelBasic, 2, 1);

    // The three totals panels share one place.
    auto* totali = new QWidget(this);
    totali->setObjectName(QStringLiteral("PanelTotali"));
    auto* lt = new QVBoxLayout(totali);
    lt->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        PanelTotali[i] = new QWidget(totali);
        PanelTotali[i]->setObjectName(QStringLiteral("PanelTotali%1").arg(i));
        lt->addWidget(PanelTotali[i]);
    }
    lt->addStretch();
    {
        auto* l = new QGridLayout(PanelTotali[0]);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(core::Etichetta(QStringLiteral("Bollo"), PanelTotali[0]), 0, 0);
        l->addWidget(EditBollo0 = core::Campo("EditBollo0", PanelTotali[0],
                                              {.solaLettura = true, .larghezza = 90}),
                     0, 1);
        l->addWidget(core::Etichetta(QStringLiteral("Spese amm."), PanelTotali[0]), 1, 0);
        l->addWidget(EditSpese0 = core::Campo("EditSpese0", PanelTotali[0],
                                              {.solaLettura = true, .larghezza = 90}),
                     1, 1);
        l->addWidget(core::Etichetta(QStringLiteral("Tot. Importi"), PanelTotali[0]), 2, 0);
        l->addWidget(EditTotImporti0 = core::Campo("EditTotImporti0", PanelTotali[0],
                                                   {.solaLettura = true, .larghezza = 90}),
                     2, 1);
    }
    {
        auto* l = new QGridLayout(PanelTotali[1]);
        l->setContentsMargins(0, 0, 0, 0);
        // Each pair holds a caption and the address of the member to fill, so the loop below both
        // creates the field and stores it. The names in nomi are matched by position: the two
        // arrays must keep the same length and order.
        const std::pair<const char*, QLineEdit**> righe[] = {{"Tot. Importi", &EditTotImporti1},
                                                             {"Spese amm.", &EditSpese1},
                                                             {"% IVA", &EditPercIva1},
                                                             {"Importo IVA", &EditImportoIva1},
                                                             {"Bollo", &EditBollo1},
                                                             {"Tot. Fattura", &EditTotFattura1}};
        const char* nomi[] = {"EditTotImporti1", "EditSpese1", "EditPercIva1",
                              "EditImportoIva1", "EditBollo1", "EditTotFattura1"};
        int r = 0;
        for (const auto& [testo, campo] : righe) {
            l->addWidget(core::Etichetta(QString::fromUtf8(testo), PanelTotali[1]), r, 0);
            l->addWidget(*campo = core::Campo(nomi[r], PanelTotali[1],
                                              {.solaLettura = true, .larghezza = 90}),
                         r, 1);
            ++r;
        }
    }
    {
        auto* l = new QGridLayout(PanelTotali[2]);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(core::Etichetta(QStringLiteral("Spese amm."), PanelTotali[2]), 0, 0);
        l->addWidget(EditSpese2 = core::Campo("EditSpese2", PanelTotali[2],
                                              {.solaLettura = true, .larghezza = 90}),
                     0, 1);
        l->addWidget(core::Etichetta(QStringLiteral("% IVA"), PanelTotali[2]), 1, 0);
        l->addWidget(core::Etichetta(QStringLiteral("Imponibile"), PanelTotali[2]), 1, 1);
        l->addWidget(core::Etichetta(QStringLiteral("Imposta"), PanelTotali[2]), 1, 2);
        for (int i = 0; i < 3; ++i) {
            // One row for each VAT rate. The grid row is i + 2 because rows 0 and 1 hold the
            // expenses and the headings, so the three rates take rows 2 to 4 and the stamp duty
            // follows in row 5.
            l->addWidget(EditAliquota[i] = core::Campo("", PanelTotali[2],
                                                       {.solaLettura = true, .larghezza = 60}),
                         i + 2, 0);
            EditAliquota[i]->setObjectName(QStringLiteral("EditAliquota%1").arg(i + 1));
            l->addWidget(EditImponibile[i] = core::Campo("", PanelTotali[2],
                                                         {.solaLettura = true, .larghezza = 90}),
                         i + 2, 1);
            EditImponibile[i]->setObjectName(QStringLiteral("EditImponibile%1").arg(i + 1));
            l->addWidget(EditImposta[i] = core::Campo("", PanelTotali[2],
                                                      {.solaLettura = true, .larghezza = 90}),
                         i + 2, 2);
            EditImposta[i]->setObjectName(QStringLiteral("EditImposta%1").arg(i + 1));
        }
        l->addWidget(core::Etichetta(QStringLiteral("Bollo"), PanelTotali[2]), 5, 0);
        l->addWidget(EditBollo2 = core::Campo("EditBollo2", PanelTotali[2],
                                              {.solaLettura = true, .larghezza = 90}),
                     5, 1);
        l->addWidget(core::Etichetta(QStringLiteral("Tot. Fattura"), PanelTotali[2]), 6, 0);
        l->addWidget(EditTotFattura2 = core::Campo("EditTotFattura2", PanelTotali[2],
                                                   {.solaLettura = true, .larghezza = 90}),
                     6, 1);
    }
    g->addWidget(totali, 2, 2);

    // The buttons.
    auto* bottoni = new QGridLayout;
    int n = 0;
    // Takes the member by reference and fills it. The counter n sets the place, nine buttons to a
    // row: ButtonChiudi with n 8 ends the first row, ButtonTesto with n 9 goes to row 1, column 0.
    // Changing the order of the calls moves the buttons on the screen.
    const auto aggiungi = [&](QPushButton*& b, const char* nome, const char* testo) {
        b = core::Pulsante(QString::fromUtf8(testo), nome, this, core::Invio::Escluso);
        bottoni->addWidget(b, n / 9, n % 9);
        ++n;
    };
    aggiungi(ButtonNuovo, "ButtonNuovo", "&Nuovo");
    aggiungi(ButtonNuovoPers, "ButtonNuovoPers", "Nuovo &Pers.");
    aggiungi(ButtonEdit, "ButtonEdit", "Edit &X");
    aggiungi(ButtonElimina, "ButtonElimina", "&Elimina");
    aggiungi(ButtonRicerche, "ButtonRicerche", "&Ricerche");
    aggiungi(ButtonVisualizza, "ButtonVisualizza", "&Visualizza");
    aggiungi(ButtonStampa, "ButtonStampa", "&Stampa");
    aggiungi(ButtonPreFatture, "ButtonPreFatture", "Pre&-Fatt.");
    aggiungi(ButtonChiudi, "ButtonChiudi", "Ch&iudi");
    aggiungi(ButtonTesto, "ButtonTesto", "&Testo");
    aggiungi(ButtonGeneroReferto, "ButtonGeneroReferto", "&Genera referto");
    aggiungi(ButtonRipartizioni, "ButtonRipartizioni", "Riparti&zioni");
    aggiungi(ButtonScadenze, "ButtonScadenze", "Sca&denze");
    aggiungi(ButtonMappaDentale, "ButtonMappaDentale", "Mappa dentale");
    aggiungi(ButtonConsultaCliente, "ButtonConsultaCliente", "&2. Consulta cl.");
    aggiungi(ButtonConsultaProfessionista, "ButtonConsultaProfessionista", "&4. Consulta pr.");
    aggiungi(ButtonRitornaVelmo, "ButtonRitornaVelmo", "Ritorna");
    aggiungi(ButtonAggiorna, "ButtonAggiorna", "");
    ButtonAggiorna->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    // Starts hidden, and nothing in this frame shows it again: making it visible is left to the
    // user of the frame.
    ButtonRitornaVelmo->hide();
    g->addLayout(bottoni, 3, 0, 1, 3);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 2);
}

void TFrameFattureEdit1::Inizializza(TDatiDocumenti* dati)
{
    // Must be set before a decoder fires, since their functions reach the data through it. The
    // rest of this method fixes what does not change from row to row: the options, the captions,
    // the visible parts and the decoders.
    dati_ = dati;
    core::TTabXForm& c = dati->contesto();
    const Serie& s = dati->serie();
    // The series number is used as an index without a check, so it must lie between 0 and 4.
    const QString suffisso = QString::fromLatin1(kSuffissiClassificazione[s.numero]);
    opzioni_.rifIncasso = Impostazione(c, QStringLiteral("AbilitaRifIncasso"));
    for (int n = 0; n < 3; ++n)
        opzioni_.classificazione[n] =
            Impostazione(c, QStringLiteral("ClassFT%1").arg(n + 1) + suffisso);
    // Each of these two options needs both its setting and its series: basic mode exists in series
    // 1 only, the link with therapy plans in series 0 only. Elsewhere the setting has no effect,
    // even when it is on.
    opzioni_.basic = s.numero == 1 && Impostazione(c, QStringLiteral("ModalitaOpBasic"));
    opzioni_.pianoTerapie =
        s.numero == 0 && Impostazione(c, QStringLiteral("CollegamentoFtTerapie"));
    // RegoleRiga reads this for each document; while it is false the stamps, the payment and the
    // due dates stay hidden.
    contabilita_ = c.GetV(QStringLiteral("AttivaContabilita")) == QLatin1String("Si");

    LabelNFTProf->setVisible(s.numeroProfessionista);
    EditNFTProf->setVisible(s.numeroProfessionista);
    ButtonPreFatture->setVisible(s.numero == 0 &&
                                 Impostazione(c, QStringLiteral("AttivaLineaPreFatture")));
    if (s.numero == 1 && Impostazione(c, QStringLiteral("PrefatturePreventivi")))
        LabelTipoFatt->setText(QStringLiteral("Tipo prev."));
    PanelBasic->setVisible(opzioni_.basic);
    ButtonMappaDentale->setVisible(opzioni_.basic);
    RadioGroupConsenso730->setVisible(Impostazione(c, QStringLiteral("AbilitaConsenso730")));
    // The list is read once and only if the option is on. Mostra checks the same option before
    // searching it.
    if (opzioni_.rifIncasso)
        rifIncassi_ = dati->RiferimentiIncasso();
    for (int n = 0; n < 3; ++n) {
        const bool si = opzioni_.classificazione[n];
        const QString titolo = c.ValoreTabX(QStringLiteral("TitoloClassFT%1").arg(n + 1));
        // An empty title keeps the caption given by the constructor, such as "Class. 1".
        if (!titolo.isEmpty())
            LabelClass[n]->setText(titolo);
        LabelClass[n]->setVisible(si);
        EditClass[n]->setVisible(si);
        EditDescrClass[n]->setVisible(si);
        // The pairs of codes and descriptions are loaded once here, so showing a row takes no
        // query for its classifications. Those switched off keep empty lists, and Mostra skips
        // them.
        if (si)
            classi_[n] = dati->Classificazioni(n + 1);
    }

    // Built here and not in the constructor because it needs dati_. Until then a change of the
    // client's code decodes nothing.
    DecodificaCliente = new TDecodificaRitardata(
        EditCodiceCliente, {EditIndirizzo, EditCap, EditCitta, EditProvincia, EditPI, EditCF},
        [this](const QString& codice) { return dati_->DecodificaCliente(codice); }, this);
    // The client's name is a memo: filled beside the other texts.
    Collega(EditCodiceCliente, &QLineEdit::textChanged, this,
            [this] { MemoRagSocCliente->clear(); });
    // The decoded list starts with the name and goes on with address, postcode, town, province,
    // VAT number and tax code. The name goes to the memo and the text at i + 1 to field i, so text
    // 1 reaches EditIndirizzo and text 6 EditCF. Without this function the plain filling would put
    // the name into the address field.
    DecodificaCliente->Riempi = [this](const QStringList& t) {
        MemoRagSocCliente->setPlainText(t.value(0));
        QLineEdit* campi[] = {EditIndirizzo, EditCap, EditCitta, EditProvincia, EditPI, EditCF};
        for (int i = 0; i < 6; ++i)
            campi[i]->setText(t.value(i + 1));
    };
    // The fields must stand in the order in which DecodificaProfessionista returns its texts:
    // name, title, registration, speciality.
    DecodificaProfessionista = new TDecodificaRitardata(
        EditCodiceProfessionista,
        {EditRagSocProfessionista, EditTitolo, EditIscrom, EditSpecialita},
        [this](const QString& codice) { return dati_->DecodificaProfessionista(codice); }, this);
    DecodificaPrestazione = new TDecodificaRitardata(
        EditCodicePrestazione, {EditDescrizione1, EditDescrizione2},
        [this](const QString& codice) {
            // The professional's code is read when the decoder runs, not when the service's code
            // changed. Mostra writes the professional first, and by the time the timer fires both
            // codes come from the same row.
            return dati_->DecodificaPrestazione(EditCodiceProfessionista->text(), codice);
        },
        this);
}

// Completes the pending lookups without waiting for the 400 ms, for a caller that needs the
// descriptions right after a row change. Only decoders with a running timer work, so fields
// already decoded are not read again; before Inizializza the pointers are tested and nothing
// happens.
void TFrameFattureEdit1::DecodificaSubito()
{
    for (TDecodificaRitardata* d :
         {DecodificaCliente, DecodificaProfessionista, DecodificaPrestazione})
        if (d && d->Timer->isActive())
            d->Esegui();
}

// Covers the buttons in the list alone. ButtonPreFatture, ButtonRitornaVelmo and ButtonAggiorna
// keep whatever state they have.
void TFrameFattureEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonNuovo, ButtonNuovoPers, ButtonEdit, ButtonElimina, ButtonRicerche,
          ButtonVisualizza, ButtonStampa, ButtonChiudi, ButtonTesto, ButtonGeneroReferto,
          ButtonRipartizioni, ButtonScadenze, ButtonMappaDentale, ButtonConsultaCliente,
          ButtonConsultaProfessionista})
        b->setEnabled(abilita);
}

// Fills the frame from the current row in one pass. The order matters in two places: the
// professional before the service, and the boxes before RegoleRiga, which reads one of them. With
// no current row every text read is empty, the boxes are unticked and no radio button is chosen.
void TFrameFattureEdit1::Mostra(const core::TDataSet& q)
{
    EditData->setText(TestoCorrente(q, "DATAFATTURA"));
    EditNumero->setText(TestoCorrente(q, "NFATTURA"));
    EditNFTProf->setText(TestoCorrente(q, "NFTPROF"));
    EditID->setText(TestoCorrente(q, "ID"));
    EditCodiceCliente->setText(TestoCorrente(q, "CODICECLIENTE"));
    EditCodiceProfessionista->setText(TestoCorrente(q, "CODICEPROFESSIONISTA"));
    EditCodicePrestazione->setText(TestoCorrente(q, "CODICEPRESTAZIONE"));
    // Some column names do not tell what they feed: FLAG2 is the occupational medicine box,
    // PUNTEGGIO the accounted box, FLAG3 the reporting flag and, further down, FLAG1 the stamp
    // duty.
    CheckMedicinaLavoro->setChecked(Spuntato(q, "FLAG2"));
    CheckStampato->setChecked(Spuntato(q, "STAMPATO"));
    CheckContabilizzato->setChecked(Spuntato(q, "PUNTEGGIO"));
    CheckFlagSegnalaz->setChecked(Spuntato(q, "FLAG3"));
    CheckBolloVirtuale->setChecked(Spuntato(q, "BOLLOVIRTUALE"));
    CheckInibizioneBollo->setChecked(Spuntato(q, "INIBIZIONEBOLLO"));
    CheckEscludiSpese->setChecked(Spuntato(q, "ESCLUSIONESPESEAMMINISTRATIVE"));
    const QString pagamento = TestoCorrente(q, "PAGAMENTO").trimmed();
    for (int i = 0; i < 4; ++i) {
        // Qt refuses to uncheck the chosen button of an exclusive group. With the rule suspended,
        // a payment of "2" leaves only Differito on, and an empty payment leaves none on instead
        // of the previous row's choice.
        RadioPagamento[i]->setAutoExclusive(false);
        RadioPagamento[i]->setChecked(pagamento == QString::number(i));
        RadioPagamento[i]->setAutoExclusive(true);
    }
    // The reference belongs to payment 3, Altro. For the other payments the panel is hidden,
    // though its text is still set just below.
    PanelRifIncasso->setVisible(opzioni_.rifIncasso && pagamento == QLatin1String("3"));
    EditRifIncasso->setText(opzioni_.rifIncasso
                                ? Descrizione(rifIncassi_, TestoCorrente(q, "RIFINCASSO"))
                                : QString());
    const QString consenso = TestoCorrente(q, "CONSENSO730").trimmed();
    for (int i = 0; i < 3; ++i) {
        // Suspended for the same reason as for the payments: a document without a stored consent
        // must show no choice at all.
        RadioConsenso730[i]->setAutoExclusive(false);
        RadioConsenso730[i]->setChecked(consenso == QString::number(i));
        RadioConsenso730[i]->setAutoExclusive(true);
    }
    EditTipoFatt->setText(TestoCorrente(q, "TIPOFATT"));
    EditTipoIva->setText(TestoCorrente(q, "TIPOIVA"));
    for (int n = 0; n < 3; ++n) {
        if (!opzioni_.classificazione[n])
            continue;
        // Builds the column name from the index, CLASSFT1 for n 0 up to CLASSFT3 for n 2. It is
        // kept in a variable because constData points into it.
        const QByteArray campo = "CLASSFT" + QByteArray::number(n + 1);
        const QString codice = TestoCorrente(q, campo.constData());
        EditClass[n]->setText(codice);
        // A code no longer in the list keeps showing as a code, with an empty description beside
        // it.
        EditDescrClass[n]->setText(Descrizione(classi_[n], codice));
    }
    if (opzioni_.basic) {
        EditTotPrezzoBase->setText(TestoCorrente(q, "TOTALEPREZZOBASE"));
        EditStatoDocumento->setText(TestoCorrente(q, "STATODOCUMENTO"));
        EditDurataPiano->setText(TestoCorrente(q, "DURATAPIANO"));
        EditPeriodControlli->setText(TestoCorrente(q, "PERIODCONTROLLI"));
        EditNote->setText(TestoCorrente(q, "NOTE"));
    }
    // Each totals panel has its own fields, so one value is written to every panel that shows it.
    // Which of them is seen is decided afterwards by MostraTotali, and the hidden copies do no
    // harm.
    EditBollo0->setText(TestoCorrente(q, "FLAG1"));
    EditBollo1->setText(EditBollo0->text());
    EditBollo2->setText(EditBollo0->text());
    EditSpese0->setText(TestoCorrente(q, "SPESEAMMINISTRATIVE"));
    EditSpese1->setText(EditSpese0->text());
    EditSpese2->setText(EditSpese0->text());
    EditTotImporti0->setText(TestoCorrente(q, "TOTALEIMPORTI"));
    EditTotImporti1->setText(EditTotImporti0->text());
    EditPercIva1->setText(TestoCorrente(q, "PERCIVA"));
    EditImportoIva1->setText(TestoCorrente(q, "IMPORTOIVA"));
    EditTotFattura1->setText(TestoCorrente(q, "TOTALEFATTURA"));
    EditTotFattura2->setText(EditTotFattura1->text());
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // The joined name is a temporary that lives until the end of the statement, long enough
        // for TestoCorrente to read it. Index 0 reads ALIQUOTA1, IMPONIBILE1 and IMPOSTA1.
        EditAliquota[i]->setText(TestoCorrente(q, ("ALIQUOTA" + n).constData()));
        EditImponibile[i]->setText(TestoCorrente(q, ("IMPONIBILE" + n).constData()));
        EditImposta[i]->setText(TestoCorrente(q, ("IMPOSTA" + n).constData()));
    }
    const int i = q.IndiceCampo(QStringLiteral("TIPOIVA"));
    // The raw value is passed, not its formatted text. With no row or no such column an invalid
    // QVariant goes in, and MostraTotali then shows panel 0.
    MostraTotali(i >= 0 && q.Aperto() && q.RigaCorrente() >= 0 ? q.ValoreIn(q.RigaCorrente(), i)
                                                               : QVariant());
    const QString id = EditID->text();
    // The visibility rules run again when another document comes up, and at each call while there
    // is none. Showing the same ID again refreshes the values but leaves the visible parts as they
    // are.
    if (id != idMostrato_ || id.isEmpty()) {
        idMostrato_ = id;
        RegoleRiga(q);
    }
}

// Decides which accounting parts fit the document. For "STD UNO" with the medicine box ticked the
// due dates button is shown and the payments are not; with the box unticked it is the reverse.
// Both cases show the printed and accounted boxes. Another type shows none of the four.
void TFrameFattureEdit1::RegoleRiga(const core::TDataSet& q)
{
    // Hidden first, so that leaving early with accounting off, or coming from a document that
    // showed them, does not leave parts of the previous state visible.
    ButtonScadenze->hide();
    CheckStampato->hide();
    CheckContabilizzato->hide();
    RadioGroupPagamento->hide();
    if (!contabilita_)
        return;
    const QString tipo = TestoCorrente(q, "TIPOFATT").trimmed();
    const bool standard = tipo == QLatin1String("STD UNO") || tipo == QLatin1String("STD MOLTI");
    // Read from the box and not from the row, so Mostra must have set it before calling here.
    const bool medicina = CheckMedicinaLavoro->isChecked();
    ButtonScadenze->setVisible(medicina && standard);
    CheckStampato->setVisible(standard);
    CheckContabilizzato->setVisible(standard);
    RadioGroupPagamento->setVisible(!medicina && standard);
}

void TFrameFattureEdit1::MostraTotali(const QVariant& tipoIva)
{
    for (QWidget* p : PanelTotali)
        p->hide();
    bool numero = false;
    // Trimmed before conversion, so " 2 " counts as 2. An empty or invalid value fails the
    // conversion and becomes 0.
    int tipo = tipoIva.toString().trimmed().toInt(&numero);
    if (!numero)
        tipo = 0; // a text that is no number counts as 0
    // Also keeps the index inside the array. A value such as 3 or -1 shows no totals panel at all.
    if (tipo >= 0 && tipo <= 2)
        PanelTotali[tipo]->show();
}

// ---- Search frame ----------------------------------------------------------------------------

TFrameFattureRicerche::TFrameFattureRicerche(QWidget* parent) : TConGuardia<QFrame>(parent)
{
    // Columns 1 and 2 hold the criteria the user types, columns 3 and 4 the same data of the
    // current row for reading. The two groups have separate fields, so moving through the list
    // does not alter the criteria.
    setObjectName(QStringLiteral("FrameFattureRicerche1"));
    auto* g = new QGridLayout(this);
    // Creates a criterion field whose events pass through FiltroEventi. The date and the name are
    // of other classes, so they install the filter themselves below; a new criterion needs it too
    // if it is to start the selection from the keyboard.
    const auto criterio = [this](const char* nome) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nome));
        e->installEventFilter(this);
        return e;
    };
    ButtonDataNum = core::Pulsante(QStringLiteral("&1. Data / Num."), "ButtonDataNum", this,
                                   core::Invio::Escluso);
    ButtonCodiceCliente = core::Pulsante(QStringLiteral("&2. Cod. Cliente"), "ButtonCodiceCliente",
                                         this, core::Invio::Escluso);
    ButtonCodiceProfessionista =
        core::Pulsante(QStringLiteral("&3. Cod. Profess."), "ButtonCodiceProfessionista", this,
                       core::Invio::Escluso);
    ButtonCodicePrestazione =
        core::Pulsante(QStringLiteral("&4. Cod. Prestaz."), "ButtonCodicePrestazione", this,
                       core::Invio::Escluso);
    EditData = new core::TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->installEventFilter(this);
    EditNumero = criterio("EditNumero");
    EditCodiceCliente = criterio("EditCodiceCliente");
    MemoRagSoc = new core::TMemoTesto(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setMaximumHeight(28);
    // No wrapping, a low height and Tab moving the focus make the memo behave like a one-line
    // criterion.
    MemoRagSoc->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoRagSoc->setTabChangesFocus(true);
    MemoRagSoc->installEventFilter(this);
    EditCodiceProfessionista = criterio("EditCodiceProfessionista");
    EditCodicePrestazione = criterio("EditCodicePrestazione");
    EditRagSocProfessionista =
        core::Campo("EditRagSocProfessionista", this, {.solaLettura = true});
    EditDescrizionePrestazione =
        core::Campo("EditDescrizionePrestazione", this, {.solaLettura = true});
    EditData2 = core::Campo("EditData2", this, {.solaLettura = true, .larghezza = 90});
    EditNumero2 = core::Campo("EditNumero2", this, {.solaLettura = true, .larghezza = 110});
    EditCodiceCliente2 =
        core::Campo("EditCodiceCliente2", this, {.solaLettura = true, .larghezza = 90});
    EditRagSocCliente2 = core::Campo("EditRagSocCliente2", this, {.solaLettura = true});
    EditCodiceProfessionista2 =
        core::Campo("EditCodiceProfessionista2", this, {.solaLettura = true, .larghezza = 90});
    EditRagSocProfessionista2 =
        core::Campo("EditRagSocProfessionista2", this, {.solaLettura = true});
    EditCodicePrestazione2 =
        core::Campo("EditCodicePrestazione2", this, {.solaLettura = true, .larghezza = 90});
    EditDescrizionePrestazione2 =
        core::Campo("EditDescrizionePrestazione2", this, {.solaLettura = true});

    g->addWidget(ButtonDataNum, 0, 0);
    g->addWidget(EditData, 0, 1);
    g->addWidget(EditNumero, 0, 2);
    g->addWidget(EditData2, 0, 3);
    g->addWidget(EditNumero2, 0, 4);
    g->addWidget(ButtonCodiceCliente, 1, 0);
    g->addWidget(EditCodiceCliente, 1, 1);
    g->addWidget(MemoRagSoc, 1, 2);
    g->addWidget(EditCodiceCliente2, 1, 3);
    g->addWidget(EditRagSocCliente2, 1, 4);
    g->addWidget(ButtonCodiceProfessionista, 2, 0);
    g->addWidget(EditCodiceProfessionista, 2, 1);
    g->addWidget(EditRagSocProfessionista, 2, 2);
    g->addWidget(EditCodiceProfessionista2, 2, 3);
    g->addWidget(EditRagSocProfessionista2, 2, 4);
    g->addWidget(ButtonCodicePrestazione, 3, 0);
    g->addWidget(EditCodicePrestazione, 3, 1);
    g->addWidget(EditDescrizionePrestazione, 3, 2);
    g->addWidget(EditCodicePrestazione2, 3, 3);
    g->addWidget(EditDescrizionePrestazione2, 3, 4);
    auto* bottoni = new QHBoxLayout;
    ButtonAttivaSel = core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSel", this,
                                     core::Invio::Escluso);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSel", this,
                                      core::Invio::Escluso);
    ButtonRitorna =
        core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this, core::Invio::Escluso);
    ButtonChiudi =
        core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this, core::Invio::Escluso);
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        bottoni->addWidget(b);
    bottoni->addStretch();
    g->addLayout(bottoni, 4, 0, 1, 5);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    // Has no lookup behind it: it only brings the cursor to the date. The selection, return and
    // close buttons get no handler here and are left to the user of the frame.
    Collega(ButtonDataNum, &QPushButton::clicked, this, [this] { EditData->setFocus(); });
    Collega(ButtonCodiceCliente, &QPushButton::clicked, this, [this] { CercaCliente(); });
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this,
            [this] { CercaProfessionista(); });
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this, [this] { CercaPrestazione(); });
}

void TFrameFattureRicerche::Inizializza(TDatiDocumenti* dati, const QString& professionista)
{
    dati_ = dati;
    // Must be set before ImpostaProfessionista, which writes the field only when this flag is on.
    serieProfessionista_ = dati->serie().numeroProfessionista;
    if (serieProfessionista_) {
        ButtonCodiceProfessionista->setText(QStringLiteral("Profess."));
        // In such a series the professional is fixed, so the field is shown but cannot be edited
        // or focused, and its background is that of the window. It still takes part in the
        // criteria as an ordinary value.
        EditCodiceProfessionista->setReadOnly(true);
        EditCodiceProfessionista->setFocusPolicy(Qt::NoFocus);
        EditCodiceProfessionista->setStyleSheet(
            QStringLiteral("background-color: palette(window);"));
        ImpostaProfessionista(professionista);
    }
    // The first text, the name, is all this frame shows; mid(0, 1) drops the rest, and an empty
    // answer stays an empty list.
    DecodificaProfessionista = new TDecodificaRitardata(
        EditCodiceProfessionista, {EditRagSocProfessionista},
        [this](const QString& c) { return dati_->DecodificaProfessionista(c).mid(0, 1); }, this);
    DecodificaPrestazione = new TDecodificaRitardata(
        EditCodicePrestazione, {EditDescrizionePrestazione},
        [this](const QString& c) {
            // The criterion's service is decoded with the criterion's professional, while
            // DecodificaPrestazione2 uses the professional of the current row. Mixing the two
            // fields would describe the service by the wrong professional.
            return dati_->DecodificaPrestazione(EditCodiceProfessionista->text(), c).mid(0, 1);
        },
        this);
    DecodificaCliente2 = new TDecodificaRitardata(
        EditCodiceCliente2, {EditRagSocCliente2},
        [this](const QString& c) { return dati_->DecodificaCliente(c).mid(0, 1); }, this);
    DecodificaProfessionista2 = new TDecodificaRitardata(
        EditCodiceProfessionista2, {EditRagSocProfessionista2},
        [this](const QString& c) { return dati_->DecodificaProfessionista(c).mid(0, 1); }, this);
    DecodificaPrestazione2 = new TDecodificaRitardata(
        EditCodicePrestazione2, {EditDescrizionePrestazione2},
        [this](const QString& c) {
            return dati_->DecodificaPrestazione(EditCodiceProfessionista2->text(), c).mid(0, 1);
        },
        this);
}

void TFrameFattureRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonDataNum, ButtonCodiceCliente, ButtonCodicePrestazione,
                           ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
    // Where the professional is fixed his button is left alone; CercaProfessionista returns at
    // once there in case it is pressed.
    if (!serieProfessionista_)
        ButtonCodiceProfessionista->setEnabled(abilita);
}

void TFrameFattureRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario) const
{
    // Gathers the fields as typed, without checking them; AggiungiCriteri turns them into
    // conditions, values and summary for the header table of the series. The fixed client goes in
    // beside the field's text, so the two can be told apart there.
    TCriteriDocumenti c;
    c.data = EditData->text();
    c.numero = EditNumero->text();
    c.codiceCliente = EditCodiceCliente->text();
    c.clienteFisso = clienteFisso_;
    c.ragioneSociale = MemoRagSoc->toPlainText();
    c.professionista = EditCodiceProfessionista->text();
    c.prestazione = EditCodicePrestazione->text();
    AggiungiCriteri(dati_->serie().testata, c, sql, valori, sommario);
}

void TFrameFattureRicerche::AnnullaCriteriDiRicerca()
{
    EditData->clear();
    EditNumero->clear();
    MemoRagSoc->clear();
    EditCodicePrestazione->clear();
    // Going back to no criteria does not mean emptying everything. With a fixed client "C1" the
    // field returns to "C1"; without one clienteFisso_ is empty and so is the field. The
    // professional follows the same idea in his own series.
    EditCodiceCliente->setText(clienteFisso_);
    EditCodiceProfessionista->setText(serieProfessionista_ ? professionista_ : QString());
}

void TFrameFattureRicerche::ImpostaClienteDaVelmo(const QString& codice)
{
    // Kept apart from the field because three places rely on it: the criteria, their reset and
    // CercaCliente, which refuses to look up another client while it is not empty.
    clienteFisso_ = codice;
    EditCodiceCliente->setText(codice);
    EditCodiceCliente->setEnabled(false);
}

void TFrameFattureRicerche::ImpostaProfessionista(const QString& codice)
{
    // Remembered in all series but written to the field only where the professional is fixed, so
    // elsewhere the user's own criterion is not overwritten.
    professionista_ = codice;
    if (serieProfessionista_)
        EditCodiceProfessionista->setText(codice);
}

// Fills the reading side alone. The changed codes start the second group of decoders, which add
// the names after their delay; the professional is written before the service that is decoded with
// him.
void TFrameFattureRicerche::Mostra(const core::TDataSet& q)
{
    EditData2->setText(TestoCorrente(q, "DATAFATTURA"));
    EditNumero2->setText(TestoCorrente(q, "NFATTURA"));
    EditCodiceCliente2->setText(TestoCorrente(q, "CODICECLIENTE"));
    EditCodiceProfessionista2->setText(TestoCorrente(q, "CODICEPROFESSIONISTA"));
    EditCodicePrestazione2->setText(TestoCorrente(q, "CODICEPRESTAZIONE"));
}

void TFrameFattureRicerche::CercaCliente()
{
    if (!clienteFisso_.isEmpty())
        return;
    core::TRichiestaQor r = RichiestaDocumenti("CLIENTI", 0, 0);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    r.PosizionaSu(QStringLiteral("CODICE"), core::ConAccentoAcuto(EditCodiceCliente->text()));
    const QString codice = CercaDocumenti(*dati_, this, r);
    // An empty answer means that nothing was chosen, and the criterion typed before stays as it
    // was.
    if (codice.isEmpty())
        return;
    // Setting the code does not start the selection; the focus returns to the field so that the
    // user can go on from there.
    EditCodiceCliente->setText(codice);
    EditCodiceCliente->setFocus();
}

void TFrameFattureRicerche::CercaProfessionista()
{
    if (serieProfessionista_)
        return;
    core::TRichiestaQor r = RichiestaDocumenti("PROFESS", 61, 62);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // Positioned always, also on an empty code.
    r.PosizionaCampo = {
        {QStringLiteral("CODICE"), core::ConAccentoAcuto(EditCodiceProfessionista->text())}};
    const QString codice = CercaDocumenti(*dati_, this, r);
    if (codice.isEmpty())
        return;
    // Goes through setText on purpose or not alike: the change starts the decoder, so the chosen
    // professional's name appears without being asked for here.
    EditCodiceProfessionista->setText(codice);
    EditCodiceProfessionista->setFocus();
}

void TFrameFattureRicerche::CercaPrestazione()
{
    // Both fields are handed over, not just their texts, so the lookup can read the professional
    // and work on the service field directly.
    CercaPrestazioneDocumenti(*dati_, EditCodiceProfessionista, EditCodicePrestazione);
}

bool TFrameFattureRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    // The order counts: if InvioPremePulsante claims the event, the base filter is skipped and the
    // field does not receive the key. Other events go on to the base class as usual.
    return core::InvioPremePulsante(e, ButtonAttivaSel) ||
           core::TConGuardia<QFrame>::FiltroEventi(o, e);
}

} // namespace documents
