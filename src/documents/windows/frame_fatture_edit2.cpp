/*
 * Builds the edit page of one document header, fills it from a database row and writes it back.
 * Inizializza comes first, because it stores the data object and the settings that the other
 * methods rely on; then SettaPerInserimento or SettaPerEditazione loads a row and keeps the
 * starting values in Ricordati. While the operator types, code fields are decoded through short
 * timers, and leaving a totals field refreshes a preview of the amounts. Memorizza runs Controlla,
 * gathers the values with Colonne and hands both the header and the follow-up steps of PassiMotore
 * to MemorizzaTestata. Ricordati is the link between loading and saving: changes, renumbering and
 * the previews are all measured against it.
 */
#include "documents/windows/frame_fatture_edit2.h"

#include "core/context/formati.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/importi.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/motore_record.h"
#include "core/windows/posto_tastiera.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/engine/testata.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/cambio_data_num_doc_form.h"
#include "documents/windows/r_class_ft_form.h"
#include "documents/windows/ricerche_documenti.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

// Indexed by the series number, so the order of the entries is part of the configuration contract
// and the number must lie between 0 and 4. Inizializza joins the class number and this suffix into
// a setting name: class 1 of series 0 reads "ClassFT1Fatture", class 3 of series 1 reads
// "ClassFT3PreFatt".
const char* const kSuffissiClassificazione[] = {"Fatture", "PreFatt", "Fattur2", "Fattur3",
                                                "FtProf"};

// Reads a column as text without surrounding blanks, so that a code padded in its column still
// matches the entries of the code lists searched with indexOf.
QString Testo(const QVariantMap& riga, const char* colonna)
{
    return core::TestoValore(riga.value(QLatin1String(colonna))).trimmed();
}

// The flag is compared as text after trimming: exactly "1" is set, and any other content leaves
// the box unchecked.
bool Uno(const QVariantMap& riga, const char* colonna)
{
    return Testo(riga, colonna) == QLatin1String("1");
}

// Money and rates in a field the user edits: decimal comma, no thousands dots.
QString Digitabile(const QVariantMap& riga, const char* colonna)
{
    // A null column gives an empty field and not a zero. Colonne turns an empty field back into a
    // null, so a value nobody entered survives loading and saving unchanged.
    const QVariant v = riga.value(QLatin1String(colonna));
    if (v.isNull() || !v.isValid())
        return {};
    return core::TestoNumeroDigitabile(v.toDouble(), 2);
}

// Money shown read-only: "1.234,50".
QString Mostrato(double valore)
{
    // Amounts in this form carry thousands dots, which is why anything that reads them back from a
    // field has to go through LeggiCampo.
    return core::FormattaNumero(valore, QStringLiteral(",0.00"));
}

QString Mostrato(const QVariantMap& riga, const char* colonna)
{
    // As with the editable amounts, null shows as empty, so that it stays distinct from a real
    // 0,00.
    const QVariant v = riga.value(QLatin1String(colonna));
    if (v.isNull() || !v.isValid())
        return {};
    return Mostrato(v.toDouble());
}

// A field's amount through the one reading of amounts; the money a field shows with its
// thousands dots ("1.234,50") reads as what it shows.
core::TNumeroDigitato LeggiCampo(const QString& testo)
{
    // Matches groups of exactly three digits after each dot, with an optional decimal part after a
    // comma. "1.234,50" and "1.234" match and lose their dots, giving "1234,50" and "1234"; "12.5"
    // and "1234.567" do not match and go to LeggiImporto as typed.
    static const QRegularExpression migliaia(
        QStringLiteral("^\\s*-?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
    QString t = testo;
    if (migliaia.match(t).hasMatch())
        t.remove(QLatin1Char('.'));
    return core::LeggiImporto(t);
}

// The same for the previews: what does not read counts as 0.
double ValoreCampo(const QLineEdit* e)
{
    // Nothing is reported here, because a preview runs whenever a field is left; Controlla is
    // where an unreadable amount stops the save.
    const core::TNumeroDigitato n = LeggiCampo(e->text());
    return n.Valido ? n.Valore : 0;
}

bool Intero(const QString& testo)
{
    // Accepts blanks around the number and a sign. Text that is empty, has decimals or exceeds the
    // range of int is refused, so callers that allow an empty field test for that first.
    bool ok = false;
    testo.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---- Radio groups ----------------------------------------------------------------------------

TGruppoScelte::TGruppoScelte(const QString& titolo, const QStringList& voci, QWidget* padre)
    : TConGuardia<QGroupBox>(padre)
{
    setTitle(titolo);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < voci.size(); ++i) {
        auto* r = new QRadioButton(voci.at(i), this);
        // Qt does not let the checked button of an auto-exclusive group be unchecked, and
        // Scegli(-1) must be able to leave the whole group without a choice. Exclusivity is
        // therefore kept by Scegli alone.
        r->setAutoExclusive(false);
        voci_ << r;
        l->addWidget(r);
        // The clicked signal comes from the operator and not from setChecked, so a call to Scegli
        // from code emits no SceltaCambiata and the loading methods have to call
        // RadioPagamentoClick themselves. Calling Scegli here also puts the mark back when a click
        // on the already checked button has just removed it.
        Collega(r, &QRadioButton::clicked, this, [this, i] {
            Scegli(i);
            emit SceltaCambiata(i);
        });
    }
    l->addStretch();
}

// Returns the zero-based position of the checked button, or -1 when there is no choice. The
// position is itself the value stored in the database, so the order of the captions passed to the
// constructor must not change.
int TGruppoScelte::IndiceScelto() const
{
    for (int i = 0; i < voci_.size(); ++i)
        if (voci_.at(i)->isChecked())
            return i;
    return -1;
}

void TGruppoScelte::Scegli(int indice)
{
    // An index outside the list, -1 included, matches no button and so clears the group.
    for (int i = 0; i < voci_.size(); ++i)
        voci_.at(i)->setChecked(i == indice);
}

// Hands the buttons out as plain widgets, in display order, so that the frame can place them one
// by one in its tab order.
QList<QWidget*> TGruppoScelte::Voci() const
{
    QList<QWidget*> v;
    for (QRadioButton* r : voci_)
        v << r;
    return v;
}

// ---- The frame -------------------------------------------------------------------------------

TFrameFattureEdit2::TFrameFattureEdit2(QWidget* parent) : TConGuardia<QFrame>(parent)
{
    // The controls of all modes are built here once, with the optional ones hidden. Inizializza
    // and the Mostra methods later change visibility, so members can be used without null checks
    // whatever the series.
    setObjectName(QStringLiteral("FrameFattureEdit2_1"));
    auto* principale = new QHBoxLayout(this);
    principale->setContentsMargins(4, 4, 4, 4);
    auto* sinistra = new QGridLayout;
    auto* destra = new QVBoxLayout;
    principale->addLayout(sinistra, 3);
    principale->addLayout(destra, 2);

    // Date, number, ID.
    ButtonDataDocumento = core::Pulsante(QStringLiteral("     &Data / Numero"),
                                         "ButtonDataDocumento", this, core::Invio::Escluso);
    // Date and number are read-only on the page: they change through the dialog of
    // ButtonDataDocumentoClick, which checks the pair before it closes.
    EditDataDocumento = core::Campo("EditDataDocumento", this,
                                    {.solaLettura = true, .senzaFuoco = true, .larghezza = 90});
    EditNDocumento = core::Campo("EditNDocumento", this,
                                 {.solaLettura = true, .senzaFuoco = true, .larghezza = 120});
    LabelNFTProf = new QLabel(QStringLiteral("N. Ft. Prof."), this);
    EditNFTProf = core::Campo("EditNFTProf", this,
                              {.solaLettura = true, .senzaFuoco = true, .larghezza = 120});
    EditID =
        core::Campo("EditID", this, {.solaLettura = true, .senzaFuoco = true, .larghezza = 80});
    auto* riga0 = new QHBoxLayout;
    riga0->addWidget(EditDataDocumento);
    riga0->addWidget(EditNDocumento);
    riga0->addWidget(LabelNFTProf);
    riga0->addWidget(EditNFTProf);
    riga0->addWidget(new QLabel(QStringLiteral("ID"), this));
    riga0->addWidget(EditID);
    riga0->addStretch();
    sinistra->addWidget(ButtonDataDocumento, 0, 0);
    sinistra->addLayout(riga0, 0, 1, 1, 2);
    // Shown again by Inizializza for the series in which the professional is fixed and has a
    // number of his own.
    LabelNFTProf->hide();
    EditNFTProf->hide();

    // Client.
    ButtonCodiceCliente = core::Pulsante(QStringLiteral("&1. Cliente "), "ButtonCodiceCliente",
                                         this, core::Invio::Escluso);
    ButtonEditaCliente = core::Pulsante(QStringLiteral("&2. Edita cl."), "ButtonEditaCliente",
                                        this, core::Invio::Escluso);
    // Of the client's fields just the code can be typed. The others are filled by
    // TimerClienteTimer and emptied as soon as the code changes.
    EditCodiceCliente = core::Campo("EditCodiceCliente", this, {.larghezza = 110});
    MemoRagSocCliente =
        core::Memo("MemoRagSocCliente", this,
                   {.solaLettura = true, .senzaFuoco = true, .altezzaMassima = 44});
    EditIndirizzo = core::Campo("EditIndirizzo", this, {.solaLettura = true, .senzaFuoco = true});
    EditCap =
        core::Campo("EditCap", this, {.solaLettura = true, .senzaFuoco = true, .larghezza = 60});
    EditCitta = core::Campo("EditCitta", this, {.solaLettura = true, .senzaFuoco = true});
    EditProvincia = core::Campo("EditProvincia", this,
                                {.solaLettura = true, .senzaFuoco = true, .larghezza = 40});
    EditPI =
        core::Campo("EditPI", this, {.solaLettura = true, .senzaFuoco = true, .larghezza = 130});
    EditCF =
        core::Campo("EditCF", this, {.solaLettura = true, .senzaFuoco = true, .larghezza = 150});
    sinistra->addWidget(ButtonCodiceCliente, 1, 0);
    auto* cliente = new QGridLayout;
    cliente->addWidget(EditCodiceCliente, 0, 0);
    cliente->addWidget(ButtonEditaCliente, 0, 1);
    cliente->addWidget(MemoRagSocCliente, 1, 0, 1, 4);
    cliente->addWidget(EditIndirizzo, 2, 0, 1, 4);
    auto* citta = new QHBoxLayout;
    citta->addWidget(EditCap);
    citta->addWidget(EditCitta);
    citta->addWidget(EditProvincia);
    cliente->addLayout(citta, 3, 0, 1, 4);
    auto* fiscali = new QHBoxLayout;
    fiscali->addWidget(new QLabel(QStringLiteral("P.I.:"), this));
    fiscali->addWidget(EditPI);
    fiscali->addWidget(new QLabel(QStringLiteral("C.F.:"), this));
    fiscali->addWidget(EditCF);
    fiscali->addStretch();
    cliente->addLayout(fiscali, 4, 0, 1, 4);
    cliente->setColumnStretch(3, 1);
    sinistra->addLayout(cliente, 1, 1, 1, 2);

    // Professional.
    ButtonCodiceProfessionista = core::Pulsante(
        QStringLiteral("&3. Profess."), "ButtonCodiceProfessionista", this, core::Invio::Escluso);
    ButtonEditaProfessionista = core::Pulsante(
        QStringLiteral("&4. Edita pr."), "ButtonEditaProfessionista", this, core::Invio::Escluso);
    // Same scheme as the client: the code is typed, and the fields around it are the result of
    // decoding it. Inizializza makes this one read-only too when the professional is fixed.
    EditCodiceProfessionista = core::Campo("EditCodiceProfessionista", this, {.larghezza = 110});
    EditTitolo = core::Campo("EditTitolo", this,
                             {.solaLettura = true, .senzaFuoco = true, .larghezza = 80});
    EditIscrom = core::Campo("EditIscrom", this,
                             {.solaLettura = true, .senzaFuoco = true, .larghezza = 120});
    MemoRagSocProfessionista =
        core::Memo("MemoRagSocProfessionista", this,
                   {.solaLettura = true, .senzaFuoco = true, .altezzaMassima = 44});
    EditSpecialita =
        core::Campo("EditSpecialita", this, {.solaLettura = true, .senzaFuoco = true});
    sinistra->addWidget(ButtonCodiceProfessionista, 2, 0);
    auto* prof = new QGridLayout;
    prof->addWidget(EditCodiceProfessionista, 0, 0);
    prof->addWidget(ButtonEditaProfessionista, 0, 1);
    prof->addWidget(EditTitolo, 0, 2);
    prof->addWidget(EditIscrom, 0, 3);
    prof->addWidget(MemoRagSocProfessionista, 1, 0, 1, 4);
    prof->addWidget(EditSpecialita, 2, 0, 1, 4);
    prof->setColumnStretch(3, 1);
    sinistra->addLayout(prof, 2, 1, 1, 2);

    // Service.
    ButtonCodicePrestazione = core::Pulsante(
        QStringLiteral("&5. Prestaz."), "ButtonCodicePrestazione", this, core::Invio::Escluso);
    EditCodicePrestazione = core::Campo("EditCodicePrestazione", this, {.larghezza = 110});
    EditDescrizione1 =
        core::Campo("EditDescrizione1", this, {.solaLettura = true, .senzaFuoco = true});
    EditDescrizione2 =
        core::Campo("EditDescrizione2", this, {.solaLettura = true, .senzaFuoco = true});
    sinistra->addWidget(ButtonCodicePrestazione, 3, 0);
    auto* prest = new QGridLayout;
    prest->addWidget(EditCodicePrestazione, 0, 0);
    prest->addWidget(EditDescrizione1, 1, 0, 1, 2);
    prest->addWidget(EditDescrizione2, 2, 0, 1, 2);
    prest->setColumnStretch(1, 1);
    sinistra->addLayout(prest, 3, 1, 1, 2);

    // Kind of document and VAT type.
    EditTipoFatt = core::Campo("EditTipoFatt", this,
                               {.solaLettura = true, .senzaFuoco = true, .larghezza = 100});
    EditTipoIva = core::Campo("EditTipoIva", this,
                              {.solaLettura = true, .senzaFuoco = true, .larghezza = 40});
    auto* tipi = new QHBoxLayout;
    tipi->addWidget(new QLabel(QStringLiteral("Tipo fatt.:"), this));
    tipi->addWidget(EditTipoFatt);
    tipi->addWidget(new QLabel(QStringLiteral("Tipo IVA:"), this));
    tipi->addWidget(EditTipoIva);
    tipi->addStretch();
    sinistra->addLayout(tipi, 4, 1, 1, 2);

    // Flags.
    CheckMedicinaLavoro =
        core::Casella(QStringLiteral("Medicina lavoro"), "CheckMedicinaLavoro", this);
    CheckContabilizzato =
        core::Casella(QStringLiteral("Contabilizzato"), "CheckContabilizzato", this);
    CheckSegnalazione = core::Casella(QStringLiteral("Flag segnalaz."), "CheckSegnalazione", this);
    CheckBolloVirtuale =
        core::Casella(QStringLiteral("Bollo assolto virt."), "CheckBolloVirtuale", this);
    CheckInibizioneBollo =
        core::Casella(QStringLiteral("Inibizione bollo"), "CheckInibizioneBollo", this);
    CheckEscludiSpeseAmm =
        core::Casella(QStringLiteral("Escludi spese amm."), "CheckEscludiSpeseAmm", this);
    auto* pannelloStampato = new QWidget(this);
    pannelloStampato->setObjectName(QStringLiteral("PanelStampato"));
    auto* ls = new QHBoxLayout(pannelloStampato);
    ls->setContentsMargins(0, 0, 0, 0);
    CheckStampato = core::Casella(QStringLiteral("Stampato"), "CheckStampato", pannelloStampato);
    ls->addWidget(CheckStampato);
    // Disabling the parent panel keeps the operator from changing the box, while code can still
    // set it on loading and its toggled signal still arrives.
    pannelloStampato->setEnabled(false);
    auto* caselle = new QGridLayout;
    caselle->addWidget(CheckMedicinaLavoro, 0, 0);
    caselle->addWidget(CheckContabilizzato, 0, 1);
    caselle->addWidget(CheckSegnalazione, 0, 2);
    caselle->addWidget(pannelloStampato, 0, 3);
    caselle->addWidget(CheckBolloVirtuale, 1, 0);
    caselle->addWidget(CheckInibizioneBollo, 1, 1);
    caselle->addWidget(CheckEscludiSpeseAmm, 1, 2);
    sinistra->addLayout(caselle, 5, 0, 1, 3);
    sinistra->setColumnStretch(2, 1);
    sinistra->setRowStretch(6, 1);

    // Totals, one panel per VAT type.
    PanelTipoIva = new QWidget(this);
    PanelTipoIva->setObjectName(QStringLiteral("PanelTipoIva"));
    auto* lt = new QVBoxLayout(PanelTipoIva);
    lt->setContentsMargins(0, 0, 0, 0);
    // Each panel starts hidden in the same layout, so the one that MostraPannelloIva shows takes
    // the place at the top.
    const auto pannello = [this, lt](const char* nome) {
        auto* p = new QWidget(PanelTipoIva);
        p->setObjectName(QLatin1String(nome));
        lt->addWidget(p, 0, Qt::AlignTop);
        p->hide();
        return p;
    };
    PanelT0 = pannello("PanelT0");
    {
        auto* g = new QGridLayout(PanelT0);
        g->setContentsMargins(0, 0, 0, 0);
        // Neither field of this panel triggers a preview. They are in the event filter for the
        // decimal comma, and their total stays as loaded until the engine computes it at saving.
        EditValBolloT0 = core::Campo("EditValBolloT0", PanelT0, {.larghezza = 90});
        EditSpeseAmmT0 = core::Campo("EditSpeseAmmT0", PanelT0, {.larghezza = 90});
        EditTotaleImportiT0 =
            core::Campo("EditTotaleImportiT0", PanelT0,
                        {.solaLettura = true, .senzaFuoco = true, .larghezza = 110});
        g->addWidget(core::Didascalia(QStringLiteral("Bollo"), "ButtonValBolloT0", PanelT0,
                                      EditValBolloT0, core::Invio::Escluso),
                     0, 0);
        g->addWidget(EditValBolloT0, 1, 0);
        g->addWidget(core::Didascalia(QStringLiteral("Spese amm."), "ButtonSpeseAmmT0", PanelT0,
                                      EditSpeseAmmT0, core::Invio::Escluso),
                     0, 1);
        g->addWidget(EditSpeseAmmT0, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Tot. Importi"), PanelT0), 0, 2);
        g->addWidget(EditTotaleImportiT0, 1, 2);
        g->setColumnStretch(3, 1);
    }
    PanelT1 = pannello("PanelT1");
    {
        auto* g = new QGridLayout(PanelT1);
        g->setContentsMargins(0, 0, 0, 0);
        EditTotImportiT1 =
            core::Campo("EditTotImportiT1", PanelT1,
                        {.solaLettura = true, .senzaFuoco = true, .larghezza = 110});
        EditSpeseAmmT1 = core::Campo("EditSpeseAmmT1", PanelT1, {.larghezza = 90});
        // The rate can be edited for this VAT type, unlike the three rates of the last panel, so
        // Controlla validates it together with the stamp and the costs.
        EditAliquotaT1 = core::Campo("EditAliquotaT1", PanelT1, {.larghezza = 60});
        EditImportoIVAT1 =
            core::Campo("EditImportoIVAT1", PanelT1,
                        {.solaLettura = true, .senzaFuoco = true, .larghezza = 100});
        EditValBolloT1 = core::Campo("EditValBolloT1", PanelT1, {.larghezza = 90});
        EditTotaleFatturaT1 =
            core::Campo("EditTotaleFatturaT1", PanelT1,
                        {.solaLettura = true, .senzaFuoco = true, .larghezza = 110});
        g->addWidget(new QLabel(QStringLiteral("Tot. Importi"), PanelT1), 0, 0);
        g->addWidget(EditTotImportiT1, 1, 0);
        g->addWidget(core::Didascalia(QStringLiteral("Spese amm."), "ButtonSpeseAmmT1", PanelT1,
                                      EditSpeseAmmT1, core::Invio::Escluso),
                     0, 1);
        g->addWidget(EditSpeseAmmT1, 1, 1);
        g->addWidget(core::Didascalia(QStringLiteral("% IVA"), "ButtonAliquotaT1", PanelT1,
                                      EditAliquotaT1, core::Invio::Escluso),
                     0, 2);
        g->addWidget(EditAliquotaT1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Importo IVA"), PanelT1), 2, 0);
        g->addWidget(EditImportoIVAT1, 3, 0);
        g->addWidget(core::Didascalia(QStringLiteral("Bollo"), "ButtonValBolloT1", PanelT1,
                                      EditValBolloT1, core::Invio::Escluso),
                     2, 1);
        g->addWidget(EditValBolloT1, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Tot. Fattura"), PanelT1), 2, 2);
        g->addWidget(EditTotaleFatturaT1, 3, 2);
        g->setColumnStretch(3, 1);
    }
    PanelT2 = pannello("PanelT2");
    {
        auto* g = new QGridLayout(PanelT2);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel(QStringLiteral("% IVA"), PanelT2), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Imponibile"), PanelT2), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Imposta"), PanelT2), 0, 2);
        // The arrays count from 0 while object names, captions and database columns count from 1:
        // EditAliquota[0] is "EditAliquota1" and holds the column ALIQUOTA1.
        for (int k = 0; k < 3; ++k) {
            EditAliquota[k] =
                core::Campo(QStringLiteral("EditAliquota%1").arg(k + 1).toLatin1(), PanelT2,
                            {.solaLettura = true, .senzaFuoco = true, .larghezza = 60});
            EditImponibile[k] =
                core::Campo(QStringLiteral("EditImponibile%1").arg(k + 1).toLatin1(), PanelT2,
                            {.solaLettura = true, .senzaFuoco = true, .larghezza = 110});
            EditImposta[k] =
                core::Campo(QStringLiteral("EditImposta%1").arg(k + 1).toLatin1(), PanelT2,
                            {.solaLettura = true, .senzaFuoco = true, .larghezza = 100});
            g->addWidget(EditAliquota[k], k + 1, 0);
            g->addWidget(EditImponibile[k], k + 1, 1);
            g->addWidget(EditImposta[k], k + 1, 2);
        }
        EditSpeseAmmT2 = core::Campo("EditSpeseAmmT2", PanelT2, {.larghezza = 90});
        EditValBolloT2 = core::Campo("EditValBolloT2", PanelT2, {.larghezza = 90});
        EditTotaleFatturaT2 =
            core::Campo("EditTotaleFatturaT2", PanelT2,
                        {.solaLettura = true, .senzaFuoco = true, .larghezza = 110});
        g->addWidget(core::Didascalia(QStringLiteral("Spese amm."), "ButtonSpeseAmmT2", PanelT2,
                                      EditSpeseAmmT2, core::Invio::Escluso),
                     4, 0);
        g->addWidget(core::Didascalia(QStringLiteral("Bollo"), "ButtonValBolloT2", PanelT2,
                                      EditValBolloT2, core::Invio::Escluso),
                     4, 1);
        g->addWidget(new QLabel(QStringLiteral("Tot. Fattura"), PanelT2), 4, 2);
        g->addWidget(EditSpeseAmmT2, 5, 0);
        g->addWidget(EditValBolloT2, 5, 1);
        g->addWidget(EditTotaleFatturaT2, 5, 2);
        g->setColumnStretch(3, 1);
    }
    destra->addWidget(PanelTipoIva);

    // Payment, its reference, the 730 consent.
    RadioPagamento = new TGruppoScelte(QStringLiteral(" Pagamento "),
                                       {QStringLiteral("Cassa"), QStringLiteral("Elettr."),
                                        QStringLiteral("Differito"), QStringLiteral("Altro")},
                                       this);
    // The position in this group is the value of the column PAGAMENTO: 0 Cassa, 1 Elettr., 2
    // Differito, 3 Altro. The tests against 3 in RadioPagamentoClick, Controlla and Colonne mean
    // "Altro" and depend on this order.
    RadioPagamento->setObjectName(QStringLiteral("RadioPagamento"));
    destra->addWidget(RadioPagamento);
    PanelRifIncasso = new QWidget(this);
    PanelRifIncasso->setObjectName(QStringLiteral("PanelRifIncasso"));
    {
        auto* l = new QHBoxLayout(PanelRifIncasso);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Rif. per incasso"), PanelRifIncasso));
        ComboRifIncasso = new QComboBox(PanelRifIncasso);
        ComboRifIncasso->setObjectName(QStringLiteral("ComboRifIncasso"));
        l->addWidget(ComboRifIncasso, 1);
    }
    // RadioPagamentoClick brings the panel back when the payment is "Altro" and collection
    // references are enabled.
    PanelRifIncasso->hide();
    destra->addWidget(PanelRifIncasso);
    // The position is the value of the column CONSENSO730: 0 undecided, 1 consent, 2 refusal, with
    // no button checked for null. The names listed in TimerClienteTimer follow the same order.
    RadioConsenso730 = new TGruppoScelte(
        QStringLiteral(
            " Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione 730 "),
        {QStringLiteral("Da decidere"), QStringLiteral("Acconsento"),
         QStringLiteral("Non acconsento")},
        this);
    RadioConsenso730->setObjectName(QStringLiteral("RadioConsenso730"));
    LabelAvvisoConsenso730 = new QLabel(RadioConsenso730);
    LabelAvvisoConsenso730->setObjectName(QStringLiteral("LabelAvvisoConsenso730"));
    // The cast relies on the TGruppoScelte constructor installing a QHBoxLayout. The label is
    // added after the stretch, so it sits at the right end of the group.
    static_cast<QHBoxLayout*>(RadioConsenso730->layout())->addWidget(LabelAvvisoConsenso730);
    RadioConsenso730->hide();
    destra->addWidget(RadioConsenso730);

    // Classifications.
    auto* classi = new QGridLayout;
    for (int k = 0; k < 3; ++k) {
        ButtonClassFT[k] = core::Pulsante(QStringLiteral("Class. %1").arg(k + 1),
                                          QStringLiteral("ButtonClassFT%1").arg(k + 1).toLatin1(),
                                          this, core::Invio::Escluso);
        ComboClassFT[k] = new QComboBox(this);
        ComboClassFT[k]->setObjectName(QStringLiteral("ComboClassFT%1").arg(k + 1));
        classi->addWidget(ButtonClassFT[k], k, 0);
        classi->addWidget(ComboClassFT[k], k, 1);
        ButtonClassFT[k]->hide();
        ComboClassFT[k]->hide();
        // The index is captured by value, so each button keeps its own class number after the loop
        // has moved on.
        Collega(ButtonClassFT[k], &QPushButton::clicked, this,
                [this, k] { ButtonClassFTClick(k); });
    }
    classi->setColumnStretch(1, 1);
    destra->addLayout(classi);

    // The quote's panel (basic mode).
    PanelBasic = new QWidget(this);
    PanelBasic->setObjectName(QStringLiteral("PanelBasic"));
    {
        auto* g = new QGridLayout(PanelBasic);
        g->setContentsMargins(0, 0, 0, 0);
        EditTotPrezzoBase = core::Campo("EditTotPrezzoBase", PanelBasic, {.larghezza = 110});
        ComboStatoDocumento = new QComboBox(PanelBasic);
        ComboStatoDocumento->setObjectName(QStringLiteral("ComboStatoDocumento"));
        // These texts are stored as they are: Colonne writes the current text and
        // SettaPerEditazione looks it up with an exact match. Rewording an entry would leave
        // documents saved with the old wording without a selection.
        ComboStatoDocumento->addItems({QStringLiteral("PRESENTATO"), QStringLiteral("ACCETTATO"),
                                       QStringLiteral("RIFIUTATO")});
        EditDurataPiano = core::Campo("EditDurataPiano", PanelBasic, {.larghezza = 60});
        EditPeriodControlli = core::Campo("EditPeriodControlli", PanelBasic, {.larghezza = 60});
        MemoNote = core::Memo("MemoNote", PanelBasic, {.altezzaMassima = 60});
        g->addWidget(core::Didascalia(QStringLiteral("Tot. Prezzo base"), "ButtonTotPrezzoBase",
                                      PanelBasic, EditTotPrezzoBase, core::Invio::Escluso),
                     0, 0);
        g->addWidget(EditTotPrezzoBase, 1, 0);
        g->addWidget(core::Didascalia(QStringLiteral("Stato documeto"), "ButtonStatoDocumento",
                                      PanelBasic, ComboStatoDocumento, core::Invio::Escluso),
                     0, 1);
        g->addWidget(ComboStatoDocumento, 1, 1);
        g->addWidget(core::Didascalia(QStringLiteral("Durata piano"), "ButtonDurataPiano",
                                      PanelBasic, EditDurataPiano, core::Invio::Escluso),
                     0, 2);
        g->addWidget(EditDurataPiano, 1, 2);
        g->addWidget(core::Didascalia(QStringLiteral("Periodicità controlli"),
                                      "ButtonPeriodControlli", PanelBasic, EditPeriodControlli,
                                      core::Invio::Escluso),
                     0, 3);
        g->addWidget(EditPeriodControlli, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Note"), PanelBasic), 2, 0);
        g->addWidget(MemoNote, 3, 0, 1, 4);
    }
    PanelBasic->hide();
    destra->addWidget(PanelBasic);
    destra->addStretch();

    // The buttons the window handles.
    auto* bottoni = new QHBoxLayout;
    // The button pointer is taken by reference because the lambda fills the member itself. No
    // click handler is connected here; the window that hosts the frame does that.
    const auto aggiungi = [&](QPushButton*& b, const char* nome, const char* testo) {
        b = core::Pulsante(QString::fromUtf8(testo), nome, this, core::Invio::Escluso);
        bottoni->addWidget(b);
    };
    aggiungi(ButtonMemorizza, "ButtonMemorizza", "&Memorizza");
    aggiungi(ButtonAnnulla, "ButtonAnnulla", "&Annulla");
    aggiungi(ButtonTesto, "ButtonTesto", "&Testo");
    aggiungi(ButtonGeneroReferto, "ButtonGeneroReferto", "&Genera referto");
    aggiungi(ButtonRipartizioni, "ButtonRipartizioni", "Riparti&zioni");
    aggiungi(ButtonScadenze, "ButtonScadenze", "Sca&denze");
    aggiungi(ButtonMappaDentale, "ButtonMappaDentale", "Mappa dentale");
    ButtonMappaDentale->hide();
    // Scadenze depends on the document kind and is shown by MostraNascondiControlli, while the
    // dental map button follows the basic mode in Inizializza.
    ButtonScadenze->hide();
    bottoni->addStretch();
    destra->addLayout(bottoni);

    // Timers of the decodings.
    const auto timer = [this](QTimer*& t, const char* nome) {
        // Single shot with 400 ms: every change of a code restarts the count, so the database is
        // asked once typing pauses and not at each key.
        t = new QTimer(this);
        t->setObjectName(QLatin1String(nome));
        t->setSingleShot(true);
        t->setInterval(400);
    };
    timer(TimerCliente, "TimerCliente");
    timer(TimerProfessionista, "TimerProfessionista");
    timer(TimerPrestazione, "TimerPrestazione");
    Collega(TimerCliente, &QTimer::timeout, this, &TFrameFattureEdit2::TimerClienteTimer);
    Collega(TimerProfessionista, &QTimer::timeout, this,
            &TFrameFattureEdit2::TimerProfessionistaTimer);
    Collega(TimerPrestazione, &QTimer::timeout, this, &TFrameFattureEdit2::TimerPrestazioneTimer);
    // The old client's data goes at once, so a name is not left beside a code it does not belong
    // to during the wait. The textChanged signal also fires for setText, so loading a row or
    // choosing from a lookup starts the decoding as typing does; setting an identical text does
    // not fire it.
    Collega(EditCodiceCliente, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit* e : {EditIndirizzo, EditCap, EditCitta, EditProvincia, EditPI, EditCF})
            e->clear();
        MemoRagSocCliente->clear();
        LabelAvvisoConsenso730->clear();
        TimerCliente->start();
    });
    // Same pattern as the client: clear what was decoded, then start the timer.
    Collega(EditCodiceProfessionista, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit* e : {EditTitolo, EditIscrom, EditSpecialita})
            e->clear();
        MemoRagSocProfessionista->clear();
        TimerProfessionista->start();
    });
    Collega(EditCodicePrestazione, &QLineEdit::textChanged, this, [this] {
        EditDescrizione1->clear();
        EditDescrizione2->clear();
        TimerPrestazione->start();
    });

    Collega(ButtonCodiceCliente, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonCodiceClienteClick);
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonCodiceProfessionistaClick);
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonCodicePrestazioneClick);
    Collega(ButtonEditaCliente, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonEditaClienteClick);
    Collega(ButtonEditaProfessionista, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonEditaProfessionistaClick);
    Collega(ButtonDataDocumento, &QPushButton::clicked, this,
            &TFrameFattureEdit2::ButtonDataDocumentoClick);
    Collega(RadioPagamento, &TGruppoScelte::SceltaCambiata, this,
            [this](int) { RadioPagamentoClick(); });
    // The toggled signal fires just when the state really changes, so the loading methods call
    // MostraNascondiControlli once more at their end to cover a box that stayed as it was.
    Collega(CheckMedicinaLavoro, &QCheckBox::toggled, this,
            [this](bool) { MostraNascondiControlli(); });
    Collega(CheckStampato, &QCheckBox::toggled, this, [this](bool) { MostraNascondiControlli(); });
    // The field acts as the switch for the totals panels: writing the VAT type into it during
    // loading is enough to bring up the right panel.
    Collega(EditTipoIva, &QLineEdit::textChanged, this, [this] { MostraPannelloIva(); });

    // Leaving a code warns; leaving a totals field previews the totals; a typed point in a
    // money field is the decimal comma.
    for (QLineEdit* e : {EditCodiceCliente, EditCodiceProfessionista, EditCodicePrestazione,
                         EditValBolloT0, EditSpeseAmmT0, EditAliquotaT1, EditSpeseAmmT1,
                         EditValBolloT1, EditValBolloT2, EditSpeseAmmT2})
        e->installEventFilter(this);

    // Tab order of the editable controls. In each totals panel the stamp comes last, so that
    // Tab from the service code reaches the costs before the stamp the engine proposes.
    QList<QWidget*> ordine{EditCodiceCliente, EditCodiceProfessionista, EditCodicePrestazione,
                           EditSpeseAmmT0,    EditValBolloT0,           EditSpeseAmmT1,
                           EditAliquotaT1,    EditValBolloT1,           EditSpeseAmmT2,
                           EditValBolloT2};
    // Fields of all totals panels and modes are in one chain, since Qt passes over hidden and
    // disabled widgets when Tab is pressed.
    ordine << RadioPagamento->Voci() << ComboRifIncasso << RadioConsenso730->Voci()
           << ComboClassFT[0] << ComboClassFT[1] << ComboClassFT[2] << EditTotPrezzoBase
           << ComboStatoDocumento << EditDurataPiano << EditPeriodControlli << MemoNote
           << CheckMedicinaLavoro << CheckContabilizzato << CheckSegnalazione << CheckBolloVirtuale
           << CheckInibizioneBollo << CheckEscludiSpeseAmm;
    // Qt builds the chain from consecutive pairs, so they must be given in order: first with
    // second, then second with third.
    for (int i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine.at(i - 1), ordine.at(i));
}

// Reads the settings of the series and prepares the page for it. The two pointers are kept and not
// owned, so they must outlive their use by the frame; dati must not be null, while uso may be, and
// the code that uses it tests for that. Call this before loading a row, because the combos filled
// here are searched by code during loading.
void TFrameFattureEdit2::Inizializza(TDatiDocumenti* dati, bool basic,
                                     const core::TUsoDataModuleKestrumF* uso)
{
    dati_ = dati;
    uso_ = uso;
    core::TTabXForm& c = dati->contesto();
    const Serie& s = dati->serie();
    const auto si = [&c](const QString& nome) { return c.ValoreTabX(nome) == QLatin1String("1"); };
    // A class appears only if its setting for this series is "1". The result is kept in classe_,
    // so that loading and Colonne skip the classes that are switched off and leave their columns
    // alone.
    for (int k = 0; k < 3; ++k)
        classe_[k] = si(QStringLiteral("ClassFT%1%2")
                            .arg(k + 1)
                            .arg(QLatin1String(kSuffissiClassificazione[s.numero])));
    // Asking for basic mode has an effect just in series 1; in the other series the flag stays
    // false and the panel stays hidden.
    basic_ = s.numero == 1 && basic;
    // This setting comes through GetV and is compared with "Si", unlike the ones read through
    // ValoreTabX, which use "1".
    contabilita_ = c.GetV(QStringLiteral("AttivaContabilita")) == QLatin1String("Si");

    ProfessionistaFisso = s.numeroProfessionista;
    // In these series the professional belongs to the document and is not chosen here: the code
    // turns read-only and leaves the tab order, and the caption loses its shortcut.
    // ButtonCodiceProfessionistaClick and AbilitaControlli test the same flag.
    if (ProfessionistaFisso) {
        LabelNFTProf->show();
        EditNFTProf->show();
        ButtonCodiceProfessionista->setText(QStringLiteral("Profess."));
        EditCodiceProfessionista->setReadOnly(true);
        EditCodiceProfessionista->setFocusPolicy(Qt::NoFocus);
        EditCodiceProfessionista->setBackgroundRole(QPalette::Window);
        CheckSegnalazione->hide();
        RadioPagamento->hide();
    }
    PanelBasic->setVisible(basic_);
    ButtonMappaDentale->setVisible(basic_);

    consenso_ = si(QStringLiteral("AbilitaConsenso730"));
    RadioConsenso730->setVisible(consenso_);

    rifIncasso_ = si(QStringLiteral("AbilitaRifIncasso"));
    // Texts and codes are emptied together, so a repeated call does not append a second copy of
    // the list.
    ComboRifIncasso->clear();
    ComboCodRifIncasso.clear();
    if (rifIncasso_) {
        // The first list holds the codes and the second the texts shown. A combo index is used
        // directly as an index into ComboCodRifIncasso, so both must keep the same order and
        // length.
        const auto elenco = dati->RiferimentiIncasso();
        ComboCodRifIncasso = elenco.first;
        ComboRifIncasso->addItems(elenco.second);
        rifNoBollo_ = c.ValoreTabX(QStringLiteral("RifIncassoDefNoBollo"));
        rifBollo_ = c.ValoreTabX(QStringLiteral("RifIncassoDefBollo"));
    }
    // Texts and codes are reset for disabled classes as well, so none keeps entries from an
    // earlier call.
    for (int k = 0; k < 3; ++k) {
        ButtonClassFT[k]->setVisible(classe_[k]);
        ComboClassFT[k]->setVisible(classe_[k]);
        ComboClassFT[k]->clear();
        ComboClassFTCodice[k].clear();
        if (!classe_[k])
            continue;
        // An empty title in the settings keeps the caption given by the constructor, for example
        // "Class. 1".
        const QString titolo = c.ValoreTabX(QStringLiteral("TitoloClassFT%1").arg(k + 1));
        if (!titolo.isEmpty())
            ButtonClassFT[k]->setText(titolo);
        const auto elenco = dati->Classificazioni(k + 1);
        for (int i = 0; i < elenco.first.size(); ++i) {
            ComboClassFTCodice[k] << elenco.first.at(i);
            // Entry 0 is shown blank and means no classification, but its code is still added to
            // the list so that combo index and code index agree. Colonne treats an index of 0 or
            // less as null.
            ComboClassFT[k]->addItem(i == 0 ? QString()
                                            : core::AllineaASinistra(elenco.first.at(i), 10) +
                                                  QStringLiteral(" - ") + elenco.second.at(i));
        }
    }
}

// Switches the command buttons as a group. The two buttons of the professional are left as they
// are when he is fixed.
void TFrameFattureEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonMemorizza, ButtonAnnulla, ButtonTesto, ButtonGeneroReferto, ButtonRipartizioni,
          ButtonScadenze, ButtonDataDocumento, ButtonCodiceCliente, ButtonEditaCliente,
          ButtonMappaDentale, ButtonCodicePrestazione})
        b->setEnabled(abilita);
    if (!ProfessionistaFisso) {
        ButtonCodiceProfessionista->setEnabled(abilita);
        ButtonEditaProfessionista->setEnabled(abilita);
    }
}

// ---- Loading ---------------------------------------------------------------------------------

void TFrameFattureEdit2::Svuota()
{
    // Clears by widget type through all nested panels, so a field added later is emptied without
    // touching this method. Clearing the codes may start their timers, which do no harm because
    // decoding an empty client or professional code ends at once.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        m->clear();
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    // An index of -1 leaves no choice at all, which differs from the first option, whose value is
    // 0.
    RadioPagamento->Scegli(-1);
    RadioConsenso730->Scegli(-1);
    ComboRifIncasso->setCurrentIndex(-1);
    for (QComboBox* c : ComboClassFT)
        c->setCurrentIndex(-1);
    ComboStatoDocumento->setCurrentIndex(-1);
    LabelAvvisoConsenso730->clear();
    // The remembered values go too, so nothing of the previous document can enter the comparisons
    // of the next save. The loading methods therefore clear first and fill Ricordati afterwards.
    Ricordati = {};
}

// Prepares a new document from a row that already carries date, number, types and ID. Client and
// service are left empty for the operator, and the payment and in some cases the professional are
// proposed from the settings.
void TFrameFattureEdit2::SettaPerInserimento(const QVariantMap& riga)
{
    core::TTabXForm& c = dati_->contesto();
    Svuota();
    EditDataDocumento->setText(Testo(riga, "DATAFATTURA"));
    EditNDocumento->setText(Testo(riga, "NFATTURA"));
    // The text is taken back from the field and not from the row, so that Memorizza later compares
    // two texts that went through the same conversion.
    Ricordati.data = EditDataDocumento->text();
    Ricordati.numero = EditNDocumento->text();
    EditTipoFatt->setText(Testo(riga, "TIPOFATT"));
    EditTipoIva->setText(Testo(riga, "TIPOIVA"));
    CheckMedicinaLavoro->setChecked(Uno(riga, "FLAG2"));
    CheckBolloVirtuale->setChecked(Uno(riga, "BOLLOVIRTUALE"));
    if (ProfessionistaFisso) {
        EditNFTProf->setText(Testo(riga, "NFTPROF"));
        EditCodiceProfessionista->setText(Testo(riga, "CODICEPROFESSIONISTA"));
    }
    // A new quote starts as the first entry, PRESENTATO.
    if (basic_)
        ComboStatoDocumento->setCurrentIndex(0);
    bool ok = false;
    // A missing or non-numeric setting falls back to 0, Cassa. A number outside 0 to 3 would leave
    // the group without a choice, which Colonne stores as 0.
    const int pagamento = c.ValoreTabX(QStringLiteral("PagamentoDefaultFatture")).toInt(&ok);
    RadioPagamento->Scegli(ok ? pagamento : 0);
    // Needed because Scegli emits no signal: without this call the panel of the collection
    // reference would not follow the proposed payment.
    RadioPagamentoClick();
    // In series 1 with the basic setting on, the default professional is written into the field,
    // which also starts his decoding.
    if (dati_->serie().numero == 1 &&
        c.ValoreTabX(QStringLiteral("ModalitaOpBasic")) == QLatin1String("1"))
        EditCodiceProfessionista->setText(c.ValoreTabX(QStringLiteral("DottoreDefaultBasic")));
    EditID->setText(Testo(riga, "ID"));
    // Taken after the defaults, so the proposed professional counts as the starting value and not
    // as a change.
    Ricordati.professionista = EditCodiceProfessionista->text();
    Ricordati.nftprof = EditNFTProf->text();
    MostraNascondiControlli();
}

// Loads an existing document. The order matters in places: Svuota first, the ID before
// CalcolaImponibile1, which reads it from the field, and the VAT type before the amounts that
// depend on it.
void TFrameFattureEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    Svuota();
    if (consenso_) {
        // Null means the question was not answered and shows no button, while 0 shows "Da
        // decidere".
        const QVariant v = riga.value(QStringLiteral("CONSENSO730"));
        RadioConsenso730->Scegli(v.isNull() ? -1 : v.toInt());
    }
    // Kept as a QVariant so that null stays distinct from 0: Controlla warns about a changed
    // consent only if one had been stored.
    Ricordati.consenso730 = riga.value(QStringLiteral("CONSENSO730"));
    EditDataDocumento->setText(Testo(riga, "DATAFATTURA"));
    EditNDocumento->setText(Testo(riga, "NFATTURA"));
    Ricordati.data = EditDataDocumento->text();
    Ricordati.numero = EditNDocumento->text();
    if (ProfessionistaFisso)
        EditNFTProf->setText(Testo(riga, "NFTPROF"));
    EditID->setText(Testo(riga, "ID"));
    // Writing the codes starts the decoding timers, which fire later from the event loop. By then
    // the whole row is on the page, including the consent that TimerClienteTimer looks at.
    EditCodiceCliente->setText(Testo(riga, "CODICECLIENTE"));
    EditCodiceProfessionista->setText(Testo(riga, "CODICEPROFESSIONISTA"));
    EditCodicePrestazione->setText(Testo(riga, "CODICEPRESTAZIONE"));
    CheckMedicinaLavoro->setChecked(Uno(riga, "FLAG2"));
    CheckStampato->setChecked(riga.value(QStringLiteral("STAMPATO")).toInt() == 1);
    // The column names do not follow the captions: PUNTEGGIO holds "Contabilizzato", FLAG2
    // "Medicina lavoro", FLAG3 "Flag segnalaz." and FLAG1 the stamp amount. Colonne writes the
    // same pairs, so the two methods must change together.
    CheckContabilizzato->setChecked(Uno(riga, "PUNTEGGIO"));
    CheckBolloVirtuale->setChecked(Uno(riga, "BOLLOVIRTUALE"));
    CheckInibizioneBollo->setChecked(Uno(riga, "INIBIZIONEBOLLO"));
    CheckEscludiSpeseAmm->setChecked(Uno(riga, "ESCLUSIONESPESEAMMINISTRATIVE"));
    int pagamento = 0;
    // With a fixed professional these two columns are not read: the flag stays off and the payment
    // is 0.
    if (!ProfessionistaFisso) {
        CheckSegnalazione->setChecked(Uno(riga, "FLAG3"));
        pagamento = riga.value(QStringLiteral("PAGAMENTO")).toInt();
    }
    RadioPagamento->Scegli(pagamento);
    ComboRifIncasso->setCurrentIndex(-1);
    if (rifIncasso_) {
        // A code that is no longer in the list gives -1 and therefore shows no selection, just
        // like an empty one.
        const qsizetype i = ComboCodRifIncasso.indexOf(Testo(riga, "RIFINCASSO"));
        ComboRifIncasso->setCurrentIndex(Testo(riga, "RIFINCASSO").isEmpty() ? -1 : int(i));
    }
    RadioPagamentoClick();
    Ricordati.segnalazione = CheckSegnalazione->isChecked();
    EditTipoFatt->setText(Testo(riga, "TIPOFATT"));
    // This shows the matching totals panel through MostraPannelloIva. Svuota has emptied the field
    // before, so the signal fires even when two documents of the same type are loaded one after
    // the other.
    EditTipoIva->setText(Testo(riga, "TIPOIVA"));
    const QString tipo = EditTipoIva->text();
    // Just the fields of the document's own panel are filled; those of the other two stay empty
    // after Svuota. PropostaRifIncasso relies on this when it looks at all three stamp fields.
    if (tipo == QLatin1String("0")) {
        EditValBolloT0->setText(Digitabile(riga, "FLAG1"));
        EditSpeseAmmT0->setText(Digitabile(riga, "SPESEAMMINISTRATIVE"));
        EditTotaleImportiT0->setText(Mostrato(riga, "TOTALEIMPORTI"));
        Ricordati.bollo = EditValBolloT0->text();
        Ricordati.spese = EditSpeseAmmT0->text();
    } else if (tipo == QLatin1String("1")) {
        EditTotImportiT1->setText(Mostrato(riga, "TOTALEIMPORTI"));
        EditAliquotaT1->setText(Digitabile(riga, "PERCIVA"));
        EditImportoIVAT1->setText(Mostrato(riga, "IMPORTOIVA"));
        EditValBolloT1->setText(Digitabile(riga, "FLAG1"));
        EditSpeseAmmT1->setText(Digitabile(riga, "SPESEAMMINISTRATIVE"));
        EditTotaleFatturaT1->setText(Mostrato(riga, "TOTALEFATTURA"));
        Ricordati.bollo = EditValBolloT1->text();
        Ricordati.spese = EditSpeseAmmT1->text();
    } else if (tipo == QLatin1String("2")) {
        for (int k = 0; k < 3; ++k) {
            // Builds the column names ALIQUOTA1 to ALIQUOTA3 and their companions. The temporary
            // joined text lives until the end of the whole expression, so the pointer passed on is
            // valid during the call.
            const QByteArray n = QByteArray::number(k + 1);
            EditAliquota[k]->setText(Digitabile(riga, ("ALIQUOTA" + n).constData()));
            EditImponibile[k]->setText(Mostrato(riga, ("IMPONIBILE" + n).constData()));
            EditImposta[k]->setText(Mostrato(riga, ("IMPOSTA" + n).constData()));
        }
        EditValBolloT2->setText(Digitabile(riga, "FLAG1"));
        EditSpeseAmmT2->setText(Digitabile(riga, "SPESEAMMINISTRATIVE"));
        EditTotaleFatturaT2->setText(Mostrato(riga, "TOTALEFATTURA"));
        Ricordati.bollo = EditValBolloT2->text();
        Ricordati.spese = EditSpeseAmmT2->text();
    }
    // The figures the previews start from. They are kept as numbers and not reread from the page,
    // so repeated previews begin at the same base and do not add the costs twice.
    Ricordati.totaleImporti = riga.value(QStringLiteral("TOTALEIMPORTI")).toDouble();
    Ricordati.imponibile1 = CalcolaImponibile1();
    for (int k = 0; k < 3; ++k) {
        if (!classe_[k])
            continue;
        const QString codice = Testo(riga, QStringLiteral("CLASSFT%1").arg(k + 1).toLatin1());
        // An empty code or one missing from the list gives -1. The test for empty comes first
        // because an empty code must not be searched among the entries.
        const qsizetype i = codice.isEmpty() ? -1 : ComboClassFTCodice[k].indexOf(codice);
        ComboClassFT[k]->setCurrentIndex(int(i));
    }
    if (basic_) {
        EditTotPrezzoBase->setText(Digitabile(riga, "TOTALEPREZZOBASE"));
        // The match is exact, so a text outside the three entries shows no selection.
        ComboStatoDocumento->setCurrentIndex(
            ComboStatoDocumento->findText(Testo(riga, "STATODOCUMENTO"), Qt::MatchExactly));
        EditDurataPiano->setText(Testo(riga, "DURATAPIANO"));
        EditPeriodControlli->setText(Testo(riga, "PERIODCONTROLLI"));
        MemoNote->setPlainText(riga.value(QStringLiteral("NOTE")).toString());
    }
    // Taken at the end from the fields. Controlla compares the professional with this value to
    // protect a document that already has the professional's number.
    Ricordati.professionista = EditCodiceProfessionista->text();
    Ricordati.nftprof = EditNFTProf->text();
    MostraNascondiControlli();
}

// Starts from everything hidden and shows controls only with bookkeeping active and a kind of "STD
// UNO" or "STD MOLTI". Scadenze and the payment exclude each other: with "Medicina lavoro" checked
// the due dates button appears, without it the payment group does.
void TFrameFattureEdit2::MostraNascondiControlli()
{
    ButtonScadenze->hide();
    CheckContabilizzato->hide();
    RadioPagamento->hide();
    const QString tipo = EditTipoFatt->text();
    if (contabilita_ && (tipo == QLatin1String("STD UNO") || tipo == QLatin1String("STD MOLTI"))) {
        ButtonScadenze->setVisible(CheckMedicinaLavoro->isChecked());
        CheckContabilizzato->show();
        RadioPagamento->setVisible(!CheckMedicinaLavoro->isChecked());
    }
}

// Shows at most one panel. Text that is not a number counts as type 0 and shows the first panel,
// while a number outside 0 to 2 shows none.
void TFrameFattureEdit2::MostraPannelloIva()
{
    PanelT0->hide();
    PanelT1->hide();
    PanelT2->hide();
    bool ok = false;
    int tipo = EditTipoIva->text().toInt(&ok);
    if (!ok)
        tipo = 0;
    if (tipo == 0)
        PanelT0->show();
    else if (tipo == 1)
        PanelT1->show();
    else if (tipo == 2)
        PanelT2->show();
}

// Chooses between the two default references of the settings, depending on whether the document
// has a stamp. All three stamp fields can be examined without asking for the VAT type, because
// those of the unused panels are empty.
QString TFrameFattureEdit2::PropostaRifIncasso() const
{
    bool bollo = false;
    for (QLineEdit* e : {EditValBolloT0, EditValBolloT1, EditValBolloT2})
        if (!e->text().isEmpty() && e->text() != QLatin1String("0"))
            bollo = true;
    return bollo ? rifBollo_ : rifNoBollo_;
}

void TFrameFattureEdit2::RadioPagamentoClick()
{
    // Hidden first, so each way out of the method leaves the panel closed unless the payment is
    // option 3, "Altro", and references are enabled.
    PanelRifIncasso->hide();
    if (!rifIncasso_ || RadioPagamento->IndiceScelto() != 3)
        return;
    PanelRifIncasso->show();
    // The default is proposed only where nothing is selected, so a reference loaded or chosen
    // earlier is kept. A default missing from the list gives -1 and leaves the combo empty.
    if (ComboRifIncasso->currentIndex() < 0)
        ComboRifIncasso->setCurrentIndex(int(ComboCodRifIncasso.indexOf(PropostaRifIncasso())));
}

// The ID comes from the page, so EditID must be filled before the call. Without a data object the
// base is 0.
double TFrameFattureEdit2::CalcolaImponibile1()
{
    return dati_ ? dati_->ImponibilePrimaAliquota(EditID->text()) : 0;
}

bool TFrameFattureEdit2::VerificaRegolaritaDataNumeroDoc(const QString& data,
                                                         const QString& numero, const QString& id)
{
    // An empty answer means that date and number are free. The document's own ID goes along with
    // the query, and a clash is reported here, so callers need no message of their own. Both
    // Controlla and the date dialog use it.
    const QDate d = core::StrToDate(data);
    if (DocumentoConDataNumero(dati_->contesto(), dati_->serie(), d, numero, id).isEmpty())
        return true;
    ui::prompts().warning(QStringLiteral("Attenzione: esiste già un documento n° ") + numero +
                          QStringLiteral(" in data ") + data);
    return false;
}

// ---- Save ------------------------------------------------------------------------------------

bool TFrameFattureEdit2::Controlla(int modo, QString& bollo, QString& spese)
{
    // Runs the checks in order and stops at the first that fails, after telling the operator and
    // naming the field to return to. The outputs bollo and spese are filled once the amounts have
    // passed, so they are usable only when the result is true.
    core::TTabXForm& c = dati_->contesto();
    // Returns false in each case, so a check can show its message and leave in one statement.
    const auto rifiuta = [](QWidget* fuoco, const QString& messaggio) {
        core::AvvisoSulCampo(fuoco, messaggio);
        return false;
    };
    const QString cliente = EditCodiceCliente->text();
    if (cliente.isEmpty())
        return rifiuta(EditCodiceCliente,
                       QStringLiteral("Attenzione: è necessario specificare un cliente"));
    // The data module is optional. Without it the client counts as existing when his code can be
    // decoded.
    core::TDataModuleKestrumF* dm = uso_ ? uso_->DataModule() : nullptr;
    const bool esiste = dm ? dm->VerificaEsistenzaCliente(core::ConAccentoAcuto(cliente))
                           : !dati_->DecodificaCliente(cliente).isEmpty();
    if (!esiste)
        return rifiuta(EditCodiceCliente,
                       QStringLiteral("Attenzione: il cliente inserito è inesistente"));
    // Saving can be asked with the cursor still in the field, before leaving it has completed the
    // code, so the completion is repeated here. What is checked below is then what Colonne stores.
    CompletaProfessionista();
    const QString prof = core::ConAccentoAcuto(EditCodiceProfessionista->text());
    if (!prof.isEmpty() && !VerificaEsistenzaProfess(c, prof))
        return rifiuta(
            EditCodiceProfessionista,
            QStringLiteral("Attenzione: impostato un codice professionista inesistente"));
    // A service is looked up under its professional, so the check needs both codes. Either may be
    // empty, since neither is mandatory here.
    const QString prest = core::ConAccentoAcuto(EditCodicePrestazione->text());
    if (!prof.isEmpty() && !prest.isEmpty() && !VerificaEsistenzaPrestaz(c, prof, prest))
        return rifiuta(EditCodicePrestazione,
                       QStringLiteral("Attenzione: impostato un codice prestazione inesistente"));
    // A professional's invoice keeps the number he gave it: another professional cannot take
    // it over with his.
    if (ProfessionistaFisso && !Ricordati.nftprof.isEmpty() &&
        EditCodiceProfessionista->text() != Ricordati.professionista)
        return rifiuta(nullptr,
                       QStringLiteral("Attenzione: il documento ha già il numero del "
                                      "professionista ") +
                           Ricordati.professionista +
                           QStringLiteral(": non è possibile cambiarne il professionista"));

    // Points at the editable amounts of the current VAT type, so that the checks below are written
    // once. A pointer stays null where the type has no such field, as with the rate outside type
    // 1.
    QLineEdit *campoBollo = nullptr, *campoSpese = nullptr, *campoAliquota = nullptr;
    const QString tipo = EditTipoIva->text();
    if (tipo == QLatin1String("0")) {
        campoBollo = EditValBolloT0;
        campoSpese = EditSpeseAmmT0;
    } else if (tipo == QLatin1String("1")) {
        campoBollo = EditValBolloT1;
        campoSpese = EditSpeseAmmT1;
        campoAliquota = EditAliquotaT1;
    } else if (tipo == QLatin1String("2")) {
        campoBollo = EditValBolloT2;
        campoSpese = EditSpeseAmmT2;
    }
    const auto numero = [&](QLineEdit* e, const QString& nome) {
        // A missing field and an empty one both pass, because an empty amount is stored as null.
        // Unreadable text is removed from the field before the message, and the save is refused.
        if (!e || e->text().isEmpty() || LeggiCampo(e->text()).Valido)
            return true;
        e->clear();
        return rifiuta(e, QStringLiteral("Specificare un numero valido per \"") + nome +
                              QStringLiteral("\""));
    };
    if (!numero(campoBollo, QStringLiteral("Bollo")) ||
        !numero(campoSpese, QStringLiteral("Spese amm.")) ||
        !numero(campoAliquota, QStringLiteral("% IVA")))
        return false;
    bollo = campoBollo ? campoBollo->text() : QString();
    spese = campoSpese ? campoSpese->text() : QString();

    // Index 0 counts as no choice, like -1. The default reference is put in without asking, and
    // the save is refused only if the settings have none for this case.
    if (rifIncasso_ && RadioPagamento->IndiceScelto() == 3 &&
        ComboRifIncasso->currentIndex() <= 0) {
        const QString proposta = PropostaRifIncasso();
        if (proposta.isEmpty())
            return rifiuta(ComboRifIncasso,
                           QStringLiteral("Quando si imposta pagamento \"altro\" è necessario "
                                          "indicare il riferimento per incasso"));
        ComboRifIncasso->setCurrentIndex(int(ComboCodRifIncasso.indexOf(proposta)));
    }
    if (!VerificaRegolaritaDataNumeroDoc(EditDataDocumento->text(), EditNDocumento->text(),
                                         EditID->text()))
        return false;
    // Only a warning: the save goes on. It needs a printed document, a consent that had been
    // stored and a different choice now, because the paper already handed out states the old one.
    if (modo == 2 && consenso_ && CheckStampato->isChecked() && !Ricordati.consenso730.isNull() &&
        Ricordati.consenso730.toInt() != RadioConsenso730->IndiceScelto()) {
        QString avviso = QStringLiteral("Attenzione: la fattura è già stata stampata e lo status "
                                        "che stai provando a cambiare è già stato "
                                        "ufficializzato.\rSi consiglia di ristampare il "
                                        "documento dopo le modifiche.");
        // Going from refusal, 2, to consent, 1, also leaves the sentence of refusal in the
        // document's text, and the operator has to take it out by hand.
        if (Ricordati.consenso730.toInt() == 2 && RadioConsenso730->IndiceScelto() == 1)
            avviso += QStringLiteral("\rBisogna rimuovere manualmente la frase di non consenso "
                                     "alla trasmissione dati al sistema Tessera Sanitaria");
        ui::prompts().warning(avviso);
    }
    // These fields exist for the quote alone. Empty is allowed in all of them and becomes null;
    // the two durations must be whole numbers.
    if (basic_) {
        if (!EditTotPrezzoBase->text().isEmpty() && !LeggiCampo(EditTotPrezzoBase->text()).Valido)
            return rifiuta(EditTotPrezzoBase,
                           QStringLiteral("Inserire un valore numerico valido per \"Tot. Prezzo "
                                          "base\""));
        if (!EditDurataPiano->text().isEmpty() && !Intero(EditDurataPiano->text()))
            return rifiuta(EditDurataPiano, QStringLiteral("Inserire un valore numerico valido "
                                                           "per \"Durata piano\""));
        if (!EditPeriodControlli->text().isEmpty() && !Intero(EditPeriodControlli->text()))
            return rifiuta(EditPeriodControlli,
                           QStringLiteral("Inserire un valore numerico valido per \"Periodicità "
                                          "controlli\""));
    }
    return true;
}

// Turns the page into column values for the header write. An invalid QVariant stands for null, and
// a column that does not apply to this document is left out of the map altogether. It trusts the
// checks of Controlla, so it has no way to report an error.
QVariantMap TFrameFattureEdit2::Colonne(const QString& bollo, const QString& spese) const
{
    core::TTabXForm& c = dati_->contesto();
    const auto importo = [](const QString& t) {
        if (t.isEmpty())
            return QVariant();
        // Goes through LeggiCampo because the read-only totals carry thousands dots: a field
        // showing "1.234,50" is stored as 1234.5.
        const core::TNumeroDigitato n = LeggiCampo(t);
        return n.Valido ? QVariant(n.Valore) : QVariant();
    };
    const auto flag = [](const QCheckBox* b) { return QVariant(b->isChecked() ? 1 : 0); };
    QVariantMap v;
    v.insert(QStringLiteral("DATAFATTURA"), core::StrToDate(EditDataDocumento->text()));
    // The same conversion is applied to the number in Memorizza, so the column and the header's
    // key data agree.
    v.insert(QStringLiteral("NFATTURA"), core::ConAccentoAcuto(EditNDocumento->text()));
    if (ProfessionistaFisso)
        v.insert(QStringLiteral("NFTPROF"), core::TestoDaMemorizzare(EditNFTProf->text()));
    v.insert(QStringLiteral("CODICECLIENTE"), core::TestoDaMemorizzare(EditCodiceCliente->text()));
    v.insert(QStringLiteral("CODICEPROFESSIONISTA"),
             core::TestoDaMemorizzare(EditCodiceProfessionista->text()));
    v.insert(QStringLiteral("CODICEPRESTAZIONE"),
             core::TestoDaMemorizzare(EditCodicePrestazione->text()));
    v.insert(QStringLiteral("FLAG2"), flag(CheckMedicinaLavoro));
    v.insert(QStringLiteral("PUNTEGGIO"), flag(CheckContabilizzato));
    v.insert(QStringLiteral("FLAG3"), flag(CheckSegnalazione));
    v.insert(QStringLiteral("BOLLOVIRTUALE"), flag(CheckBolloVirtuale));
    v.insert(QStringLiteral("INIBIZIONEBOLLO"), flag(CheckInibizioneBollo));
    // The -1 of a group without a choice becomes 0, since this column is written as a number and
    // not as null.
    v.insert(QStringLiteral("PAGAMENTO"), qMax(0, RadioPagamento->IndiceScelto()));
    QVariant rif;
    // Outside payment "Altro" the reference is written as null, so changing the payment also
    // removes a reference stored earlier.
    if (rifIncasso_ && ComboRifIncasso->currentIndex() > 0 && RadioPagamento->IndiceScelto() == 3)
        rif = ComboCodRifIncasso.value(ComboRifIncasso->currentIndex());
    v.insert(QStringLiteral("RIFINCASSO"), rif);
    const int consenso = RadioConsenso730->IndiceScelto();
    // No button checked gives null and "Da decidere" gives 0, the same distinction made when
    // loading.
    v.insert(QStringLiteral("CONSENSO730"), consenso < 0 ? QVariant() : QVariant(consenso));
    const QString tipo = EditTipoIva->text();
    // With another VAT type no panel supplies the amounts, so these columns stay out of the map.
    if (tipo == QLatin1String("0") || tipo == QLatin1String("1") || tipo == QLatin1String("2")) {
        v.insert(QStringLiteral("FLAG1"), importo(bollo));
        v.insert(QStringLiteral("SPESEAMMINISTRATIVE"), importo(spese));
    }
    // What is written here are the amounts shown on the page, previews included. PassiMotore has
    // the engine compute the totals afterwards in the same save.
    if (tipo == QLatin1String("1")) {
        v.insert(QStringLiteral("TOTALEIMPORTI"), importo(EditTotImportiT1->text()));
        v.insert(QStringLiteral("PERCIVA"), importo(EditAliquotaT1->text()));
        v.insert(QStringLiteral("IMPORTOIVA"), importo(EditImportoIVAT1->text()));
        v.insert(QStringLiteral("TOTALEFATTURA"), importo(EditTotaleFatturaT1->text()));
    } else if (tipo == QLatin1String("2")) {
        for (int k = 0; k < 3; ++k) {
            v.insert(QStringLiteral("ALIQUOTA%1").arg(k + 1), importo(EditAliquota[k]->text()));
            v.insert(QStringLiteral("IMPONIBILE%1").arg(k + 1),
                     importo(EditImponibile[k]->text()));
            v.insert(QStringLiteral("IMPOSTA%1").arg(k + 1), importo(EditImposta[k]->text()));
        }
        v.insert(QStringLiteral("TOTALEFATTURA"), importo(EditTotaleFatturaT2->text()));
    }
    v.insert(QStringLiteral("OP2"), c.GetNumUser());
    for (int k = 0; k < 3; ++k) {
        if (!classe_[k])
            continue;
        // The blank first entry and a missing selection both become null.
        const int i = ComboClassFT[k]->currentIndex();
        v.insert(QStringLiteral("CLASSFT%1").arg(k + 1),
                 i > 0 ? QVariant(ComboClassFTCodice[k].value(i)) : QVariant());
    }
    if (basic_) {
        v.insert(QStringLiteral("TOTALEPREZZOBASE"), importo(EditTotPrezzoBase->text()));
        v.insert(QStringLiteral("STATODOCUMENTO"),
                 core::TestoDaMemorizzare(ComboStatoDocumento->currentText()));
        // Blank text gives null and not 0. The conversion needs no error test because Controlla
        // has already refused text that is not a whole number.
        const auto intero = [](const QString& t) {
            return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed().toInt());
        };
        v.insert(QStringLiteral("DURATAPIANO"), intero(EditDurataPiano->text()));
        v.insert(QStringLiteral("PERIODCONTROLLI"), intero(EditPeriodControlli->text()));
        v.insert(QStringLiteral("NOTE"), core::TestoDaMemorizzare(MemoNote->toPlainText()));
    }
    v.insert(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"), flag(CheckEscludiSpeseAmm));
    return v;
}

// The engine steps of a save, run by MemorizzaTestata as its callback. Returning false stops the
// sequence, with the reason in messaggio, which Memorizza then shows to the operator.
bool TFrameFattureEdit2::PassiMotore(const QString& id, bool& totali, QString& messaggio)
{
    core::TTabXForm& c = dati_->contesto();
    const Serie& s = dati_->serie();
    // Both needs are established before asking, so one question covers them: with both it reads
    // "Generare nel testo la descrizione della prestazione e il timbro?". The stamp text is
    // considered only for series that have it.
    bool servizio = ValutaGenTestoPrestaz(c, s, id);
    bool timbro = s.timbro && ValutaGenTestoTimbro(c, s, id);
    QString domanda;
    if (servizio)
        domanda = QStringLiteral("Generare nel testo la descrizione della prestazione") +
                  (timbro ? QStringLiteral(" e il timbro") : QString()) + QStringLiteral("?");
    else if (timbro)
        domanda = QStringLiteral("Generare nel testo il timbro?");
    // A "no" drops both text steps but not the save: the special communication and the amounts
    // below are still handled.
    if (!domanda.isEmpty() && !ui::prompts().yesNo(domanda))
        servizio = timbro = false;
    if (servizio) {
        totali = true;
        if (!GeneraTestoPrestaz(c, s, id, false, messaggio))
            return false;
    }
    if (timbro && !GeneraTestoTimbro(c, s, id, false, messaggio))
        return false;
    // This addition is announced and not offered as a choice.
    if (ValutaGenTestoComSpe(c, s, id)) {
        ui::prompts().information(QStringLiteral("Attenzione: procedo all'integrazione di una "
                                                 "comunicazione speciale nel testo del "
                                                 "documento"));
        if (!GeneraTestoComSpe(c, s, id, false, messaggio))
            return false;
    }
    // The totals are the engine's at every save: what the page showed was a preview.
    if (!CalcolaImportiTotali(c, s, id, false, messaggio))
        return false;
    // Totals come first, then the stamp, then the administrative costs, and a failure leaves the
    // later ones undone.
    if (!VerificaEAssegnaBollo(c, s, id, false, messaggio))
        return false;
    return VerificaEAssegnaSpeseAmm(c, s, id, false, messaggio);
}

// Saves the page and returns true only when the header and its engine steps have gone through.
// After a refusal or a failure the fields keep what the operator typed, so the work can be
// corrected and saved again.
bool TFrameFattureEdit2::Memorizza(const QString& id, int modo)
{
    QString bollo, spese;
    if (!dati_ || !Controlla(modo, bollo, spese))
        return false;

    TTestataDaScrivere t;
    t.id = id;
    t.colonne = Colonne(bollo, spese);
    t.data = core::StrToDate(EditDataDocumento->text());
    t.numero = core::ConAccentoAcuto(EditNDocumento->text());
    // The old date and number are those loaded with the document, so the writer can tell the
    // previous identity from the new one.
    t.vecchiaData = core::StrToDate(Ricordati.data);
    t.vecchioNumero = Ricordati.numero;
    // Compared as texts, with both sides coming from the same fields. The flag does not count with
    // a fixed professional, because it is hidden and not loaded there.
    const bool cambiati =
        EditDataDocumento->text() != Ricordati.data ||
        EditNDocumento->text() != Ricordati.numero ||
        (!ProfessionistaFisso && CheckSegnalazione->isChecked() != Ricordati.segnalazione);
    // Renumbering concerns just the kind "STD MOLTI"; for the others a changed date or number goes
    // no further than the header.
    t.rinumeraInterne = cambiati && EditTipoFatt->text() == QLatin1String("STD MOLTI");
    t.segnalazione = CheckSegnalazione->isChecked() ? 1 : 0;

    // The document's lock goes before the header is written, and comes back when it is not.
    // The write begins by finding the header as this edit read it: another operator's change
    // made in between stays, and this edit ends.
    if (Motore) {
        Motore->RilasciaBlocco();
        // The function asks the record engine to compare the header inside the same transaction
        // that writes it. Without Motore there is neither a lock to hand over nor such a
        // comparison.
        t.comeLetta = [this](db::Transaction& tr) { return Motore->ComeLetta(tr); };
    }
    bool totali = false;
    QString messaggio;
    // The steps are passed as a function and not called here, so MemorizzaTestata decides when
    // they run and reports their failure as PassoFallito.
    const EsitoTestata esito = MemorizzaTestata(
        dati_->contesto(), dati_->serie(), t,
        [&](QString& m) { return PassiMotore(id, totali, m); }, messaggio);
    switch (esito) {
    // On success the lock given up above is not taken back.
    case EsitoTestata::Fatto:
        return true;
    case EsitoTestata::Duplicato:
    case EsitoTestata::PassoFallito:
        // A failed step may leave no text, and then no empty box is shown.
        if (!messaggio.isEmpty())
            ui::prompts().warning(messaggio);
        break;
    case EsitoTestata::Modificato:
        // Nothing written; the window says why the edit has ended and reads the header again.
        return false;
    case EsitoTestata::Occupato:
        // The edit goes on only under the lock and on the header as read.
        if (modo == 2 && Motore && !Motore->RiprendiBlocco())
            return false;
        ui::prompts().warning(messaggio);
        return false;
    case EsitoTestata::Cancellato:
    case EsitoTestata::Errore:
        ui::prompts().error(
            QStringLiteral("Errore interno: impossibile memorizzare le modifiche"));
        break;
    }
    // Reached by the cases that end in break, where the operator stays on the page: the lock
    // released before the write is requested again so that the edit can continue.
    if (modo == 2 && Motore)
        Motore->RiprendiBlocco();
    return false;
}

// ---- Lookups and registers -------------------------------------------------------------------

void TFrameFattureEdit2::ButtonCodiceClienteClick()
{
    // Lookup by code, name or tax code, starting on the name, since that is what the operator
    // usually knows. Just the code comes back; the rest of the client's data arrives through the
    // decoding.
    core::TRichiestaQor r = RichiestaDocumenti("CLIENTI", 0, 0);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."))
        .Campo(QStringLiteral("CF"), QStringLiteral("Cod. Fiscale"));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    // With a code already on the page the list opens on that client.
    if (!EditCodiceCliente->text().isEmpty())
        r.PosizionaSu(QStringLiteral("CODICE"), core::ConAccentoAcuto(EditCodiceCliente->text()));
    const QString codice = CercaDocumenti(*dati_, this, r);
    // An empty result leaves the present code as it is. A different code starts the decoding
    // through textChanged.
    if (!codice.isEmpty())
        EditCodiceCliente->setText(codice);
}

void TFrameFattureEdit2::ButtonCodiceProfessionistaClick()
{
    // The button keeps working as a widget in the series with a fixed professional, so the click
    // itself has to be ignored.
    if (ProfessionistaFisso)
        return;
    core::TRichiestaQor r = RichiestaDocumenti("PROFESS", 61, 62);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    r.CampiRitorno = {QStringLiteral("CODICE")};
    r.FocusIniziale = QStringLiteral("RAGSOC");
    // In series 2 a setting narrows the list to professionals whose SPECIALITA contains "LAVORO".
    if (dati_->serie().numero == 2 && dati_->contesto().ValoreTabX(QStringLiteral(
                                          "RicercaProfessMedLavFatt2")) == QLatin1String("1"))
        r.Filtro =
            core::TFiltroRicerca::Contiene(QStringLiteral("SPECIALITA"), QStringLiteral("LAVORO"));
    r.PosizionaCampo = {
        {QStringLiteral("CODICE"), core::ConAccentoAcuto(EditCodiceProfessionista->text())}};
    const QString codice = CercaDocumenti(*dati_, this, r);
    // With the focus in the code field, leaving it later runs the existence check of FiltroEventi
    // on the chosen code.
    EditCodiceProfessionista->setFocus();
    if (!codice.isEmpty())
        EditCodiceProfessionista->setText(codice);
}

void TFrameFattureEdit2::ButtonCodicePrestazioneClick()
{
    // Both fields are passed because a service is identified together with its professional.
    CercaPrestazioneDocumenti(*dati_, EditCodiceProfessionista, EditCodicePrestazione);
}

void TFrameFattureEdit2::ButtonEditaClienteClick()
{
    // The register is reached through a function that may not have been set; the operator is told
    // so instead of calling an empty one.
    if (!ScegliCliente()) {
        FunzioneNonDisponibile(QStringLiteral("la modifica dei clienti"));
        return;
    }
    QString codice = EditCodiceCliente->text();
    if (ScegliCliente()(this, uso_, codice)) {
        EditCodiceCliente->setFocus();
        EditCodiceCliente->setText(codice);
        // Started explicitly because setText emits nothing when the code is unchanged, while the
        // client's name or address may just have been edited in the register.
        TimerCliente->start();
    }
}

void TFrameFattureEdit2::ButtonEditaProfessionistaClick()
{
    if (!ScegliProfessionista()) {
        FunzioneNonDisponibile(QStringLiteral("la modifica dei professionisti"));
        return;
    }
    QString codice = EditCodiceProfessionista->text();
    if (ScegliProfessionista()(this, uso_, codice)) {
        EditCodiceProfessionista->setFocus();
        EditCodiceProfessionista->setText(codice);
        // For the same reason as with the client: the data behind an unchanged code may be new.
        TimerProfessionista->start();
    }
}

// ---- Decoding --------------------------------------------------------------------------------

void TFrameFattureEdit2::TimerClienteTimer()
{
    // DecodificaSubito calls this method while the timer is still running, and without the stop
    // the same decoding would run a second time.
    TimerCliente->stop();
    const QString codice = EditCodiceCliente->text();
    if (codice.isEmpty() || !dati_)
        return;
    const QStringList t = dati_->DecodificaCliente(codice);
    // An unknown code leaves the fields as textChanged left them, empty. The list has a fixed
    // order, from name to tax code, and value() gives an empty text for a missing position.
    if (!t.isEmpty()) {
        MemoRagSocCliente->setPlainText(t.value(0));
        EditIndirizzo->setText(t.value(1));
        EditCap->setText(t.value(2));
        EditCitta->setText(t.value(3));
        EditProvincia->setText(t.value(4));
        EditPI->setText(t.value(5));
        EditCF->setText(t.value(6));
    }
    if (!consenso_)
        return;
    // Looks for the consent given on an earlier document of the same client. The current
    // document's ID is passed along with the client's code.
    const int ultimo =
        DeterminaUltimoConsenso730(dati_->contesto(), codice, EditID->text(), dati_->serie());
    static const char* const kTipi[] = {"DA DECIDERE", "ACCONSENTO", "NON ACCONSENTO"};
    // Anything outside 0 to 2 means there is no earlier consent to show, and the test also
    // protects the index into kTipi.
    if (ultimo < 0 || ultimo > 2)
        return;
    LabelAvvisoConsenso730->setText(QStringLiteral("Tipo consenso fattura prec.: ") +
                                    QLatin1String(kTipi[ultimo]));
    // The earlier consent is adopted only over no choice, -1, or "Da decidere", 0. With an earlier
    // 2, a page at 0 moves to 2, while a page already at 1 stays at 1.
    if (RadioConsenso730->IndiceScelto() <= 0)
        RadioConsenso730->Scegli(ultimo);
    LabelAvvisoConsenso730->repaint();
}

void TFrameFattureEdit2::TimerProfessionistaTimer()
{
    // Stopped for the same reason as the client's timer. An unknown code leaves the cleared fields
    // empty; the warning about it comes from FiltroEventi and Controlla.
    TimerProfessionista->stop();
    const QString codice = EditCodiceProfessionista->text();
    if (codice.isEmpty() || !dati_)
        return;
    const QStringList t = dati_->DecodificaProfessionista(codice);
    if (t.isEmpty())
        return;
    MemoRagSocProfessionista->setPlainText(t.value(0));
    EditTitolo->setText(t.value(1));
    EditIscrom->setText(t.value(2));
    EditSpecialita->setText(t.value(3));
}

void TFrameFattureEdit2::TimerPrestazioneTimer()
{
    TimerPrestazione->stop();
    if (!dati_)
        return;
    // The service is decoded under the professional's code on the page, because the same service
    // code may belong to several of them.
    const QStringList t = dati_->DecodificaPrestazione(EditCodiceProfessionista->text(),
                                                       EditCodicePrestazione->text());
    if (t.isEmpty())
        return;
    EditDescrizione1->setText(t.value(0));
    EditDescrizione2->setText(t.value(1));
}

void TFrameFattureEdit2::DecodificaSubito()
{
    // Runs at once the decodings still waiting, for a caller that cannot wait for the timers. A
    // timer that is not active has nothing pending, so data already decoded is not read again.
    if (TimerCliente->isActive())
        TimerClienteTimer();
    if (TimerProfessionista->isActive())
        TimerProfessionistaTimer();
    if (TimerPrestazione->isActive())
        TimerPrestazioneTimer();
}

// ---- Live totals -----------------------------------------------------------------------------

void TFrameFattureEdit2::TotaliT1(bool soloTotale)
{
    // The costs are taxed with the amounts, the stamp is added after tax. With amounts 100, costs
    // 10, rate 22 and stamp 2, the tax is 110 / 100 * 22 = 24,20 and the total 10 + 24,20 + 100 +
    // 2 = 136,20. The tax passes through R2 before it is summed, so the total agrees with the tax
    // shown.
    const long double t = Ricordati.totaleImporti;
    const long double a = ValoreCampo(EditSpeseAmmT1);
    const long double p = ValoreCampo(EditAliquotaT1);
    const long double b = ValoreCampo(EditValBolloT1);
    const long double iva = R2((t + a) / 100 * p);
    const long double totale = R2(a + iva + t + b);
    // After a change of the stamp alone the tax cannot differ, so its field is left untouched.
    if (!soloTotale)
        EditImportoIVAT1->setText(Mostrato(static_cast<double>(iva)));
    EditTotaleFatturaT1->setText(Mostrato(static_cast<double>(totale)));
}

void TFrameFattureEdit2::TotaliT2()
{
    // The costs are taxed at the first rate. With a first base of 100, costs 10, rate 22 and stamp
    // 2, the first tax is 24,20; a second base of 50 at 10 adds 55, and the total is 2 + 134,20 +
    // 55 = 191,20.
    const long double a = ValoreCampo(EditSpeseAmmT2);
    const long double b = ValoreCampo(EditValBolloT2);
    const long double base1 = Ricordati.imponibile1 + a;
    const long double r1 = ValoreCampo(EditAliquota[0]);
    EditImposta[0]->setText(Mostrato(static_cast<double>(R2(base1 / 100 * r1))));
    long double totale = b;
    // A base of one cent or less adds nothing to the total, here and in the loop below.
    if (base1 > 0.01L)
        totale += base1 + base1 / 100 * r1;
    // The second and third bases are not affected by costs or stamp, so they are read from their
    // read-only fields, and R2 is applied once to the final sum.
    for (int k = 1; k < 3; ++k) {
        const long double base = ValoreCampo(EditImponibile[k]);
        const long double r = ValoreCampo(EditAliquota[k]);
        if (base > 0.01L)
            totale += base + base / 100 * r;
    }
    EditTotaleFatturaT2->setText(Mostrato(static_cast<double>(R2(totale))));
}

// ---- Dialogs ---------------------------------------------------------------------------------

void TFrameFattureEdit2::ButtonDataDocumentoClick()
{
    // Works on copies inside the dialog, so cancelling leaves the page as it was.
    TCambioDataNumDocForm f(this);
    f.EditDataDoc->setText(EditDataDocumento->text());
    f.EditNumeroDoc->setText(EditNDocumento->text());
    // The dialog stays open while its date and number are another document's.
    f.ControlloChiusura = [this, &f] {
        return VerificaRegolaritaDataNumeroDoc(f.EditDataDoc->text(), f.EditNumeroDoc->text(),
                                               EditID->text());
    };
    if (f.exec() != QDialog::Accepted)
        return;
    // Only the page changes here. Memorizza finds the difference from Ricordati and passes both
    // old and new values to the writer.
    EditDataDocumento->setText(f.EditDataDoc->text());
    EditNDocumento->setText(f.EditNumeroDoc->text());
}

void TFrameFattureEdit2::ButtonClassFTClick(int n)
{
    // The index counts from 0, as in the arrays, while the dialog counts classes from 1, hence n +
    // 1 below.
    if (n < 0 || n > 2)
        return;
    ComboClassFT[n]->setFocus();
    TRClassFTForm f(this, dati_, n + 1);
    if (f.exec() != QDialog::Accepted)
        return;
    // A chosen code that is not in the combo's list gives -1 and leaves the class without a
    // selection.
    ComboClassFT[n]->setCurrentIndex(int(ComboClassFTCodice[n].indexOf(f.CodiceScelto())));
}

// A short number typed as the professional's code is filled as the archive keeps it.
void TFrameFattureEdit2::CompletaProfessionista()
{
    // The field is written only when the completion changes something: setText would otherwise
    // move the cursor and drop the undo history for nothing. When it does change, the decoding
    // starts again by itself.
    const QString completo = core::CompletaCodiceProfessionista(EditCodiceProfessionista->text());
    if (completo != EditCodiceProfessionista->text())
        EditCodiceProfessionista->setText(completo);
}

// ---- Events ----------------------------------------------------------------------------------

bool TFrameFattureEdit2::FiltroEventi(QObject* o, QEvent* e)
{
    // Sees the events of the fields registered in the constructor. Apart from the replaced point,
    // events are passed on to the base class, so the fields keep their normal behaviour.
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (!campo)
        return TConGuardia<QFrame>::FiltroEventi(o, e);
    const bool codice = campo == EditCodiceCliente || campo == EditCodiceProfessionista ||
                        campo == EditCodicePrestazione;
    if (e->type() == QEvent::KeyPress && !codice) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The point is replaced while typing, as on a numeric keypad, and returning true keeps the
        // original key from being inserted as well. Code fields are excluded, since a point there
        // is an ordinary character.
        if (k->text() == QLatin1String(".")) {
            campo->insert(QStringLiteral(","));
            return true;
        }
    }
    if (e->type() != QEvent::FocusOut)
        return TConGuardia<QFrame>::FiltroEventi(o, e);
    const auto motivo = static_cast<QFocusEvent*>(e)->reason();
    // Switching to another window or opening a popup also takes the focus away, but the operator
    // has not left the field. A disabled or hidden frame is passed over too, so closing an edit
    // raises no warnings.
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || !isEnabled() ||
        !isVisible())
        return TConGuardia<QFrame>::FiltroEventi(o, e);
    // Costs and rate change the tax, so the whole preview is redone; the stamp changes just the
    // total.
    if (campo == EditAliquotaT1 || campo == EditSpeseAmmT1)
        TotaliT1(false);
    else if (campo == EditValBolloT1)
        TotaliT1(true);
    else if (campo == EditValBolloT2 || campo == EditSpeseAmmT2)
        TotaliT2();
    else if (codice && dati_) {
        // Completed before the lookup below, so that a short number is not reported as unknown.
        if (campo == EditCodiceProfessionista)
            CompletaProfessionista();
        core::TTabXForm& c = dati_->contesto();
        const QString cli = EditCodiceCliente->text();
        const QString prof = core::ConAccentoAcuto(EditCodiceProfessionista->text());
        const QString prest = core::ConAccentoAcuto(EditCodicePrestazione->text());
        core::TDataModuleKestrumF* dm = uso_ ? uso_->DataModule() : nullptr;
        QString avviso;
        // On leaving a field the operator is only warned and can go on; it is Controlla that
        // refuses the save. The client is checked just when a data module is available, and the
        // service just when a professional is given.
        if (campo == EditCodiceCliente && !cli.isEmpty() && dm &&
            !dm->VerificaEsistenzaCliente(core::ConAccentoAcuto(cli)))
            avviso = QStringLiteral("Attenzione: impostato un codice cliente inesistente");
        else if (campo == EditCodiceProfessionista && !prof.isEmpty() &&
                 !VerificaEsistenzaProfess(c, prof))
            avviso = QStringLiteral("Attenzione: impostato un codice professionista inesistente");
        else if (campo == EditCodicePrestazione && !prof.isEmpty() && !prest.isEmpty() &&
                 !VerificaEsistenzaPrestaz(c, prof, prest))
            avviso = QStringLiteral("Attenzione: impostato un codice prestazione inesistente");
        if (!avviso.isEmpty())
            core::AvvisoSulCampoInUscita(campo, avviso);
    }
    return TConGuardia<QFrame>::FiltroEventi(o, e);
}

} // namespace documents
