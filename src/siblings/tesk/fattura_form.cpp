/*
 * Edits one fee note under the lock of TDatiFatture, or shows it read-only when it is registered
 * or the lock is not obtained. The constructor fills fattura_ and Mostra copies it into the
 * fields; AggiornaTotali recounts the amounts as cells and stamp change. ButtonMemorizzaClick has
 * DaiCampi turn the fields back into a TFattura and passes it to Memorizza. A failed save or
 * deletion goes through Rifiuto to DopoRifiuto, which either keeps the edit going under a lock or
 * turns the window read-only. The flag aggiornando_ stops the grid's own signals from starting a
 * recount.
 */
#include "siblings/tesk/fattura_form.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/pagina_record.h"
#include "platform/ui/prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace core;

namespace tesk {

namespace {

QString TestoTotale(qint64 centesimi)
{
    return FormattaNumero(static_cast<double>(centesimi) / 100.0, QStringLiteral(",0.00"));
}

// A typed quantity or amount in hundredths; nullopt for an empty cell. `errore` says why a
// text is no number.
std::optional<qint64> LeggiCella(const QString& testo, QString& errore)
{
    // Cleared at each call, so an empty result with an empty `errore` means an empty cell. The
    // caller must look at `errore` before the next call wipes it.
    errore.clear();
    if (testo.trimmed().isEmpty())
        return std::nullopt;
    const TNumeroDigitato n = LeggiImporto(testo);
    if (!n.Valido) {
        errore = n.Errore;
        return std::nullopt;
    }
    // The value is carried in hundredths for quantities and prices alike: 12.5 becomes 1250.
    return Centesimi(static_cast<long double>(n.Valore));
}

// The rows' cells are typed in core's field; in a quantity or a price, as in the stamp and
// every amount box, a typed point is the decimal comma.
class TDelegatoRighe : public TDelegatoCampi
{
public:
    using TDelegatoCampi::TDelegatoCampi;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni,
                          const QModelIndex& indice) const override
    {
        QWidget* editor = TDelegatoCampi::createEditor(parent, opzioni, indice);
        auto* campo = qobject_cast<QLineEdit*>(editor);
        // The base class may return an editor that is not a QLineEdit, or none; the cast then
        // gives null and the editor is returned as it is.
        if (campo && (indice.column() == TFatturaForm::ColQuantita ||
                      indice.column() == TFatturaForm::ColPrezzo))
            VirgolaDecimale(campo);
        return editor;
    }
};

} // namespace

// The text shown in an editable cell, which LeggiCella reads back at saving. A missing value gives
// an empty cell and zero gives a written zero, so the two stay distinct.
QString TestoCentesimi(std::optional<qint64> centesimi)
{
    if (!centesimi)
        return {};
    return TestoNumeroDigitabile(static_cast<long double>(*centesimi) / 100.0L, 2);
}

TFatturaForm::TFatturaForm(TDatiFatture& dati, qint64 id, QWidget* parent)
    : TConGuardia<QDialog>(parent), dati_(dati)
{
    setObjectName(QStringLiteral("FatturaForm"));
    resize(760, 560);

    LabelNumero = new QLabel(this);
    LabelNumero->setObjectName(QStringLiteral("LabelNumero"));
    LabelCliente = new QLabel(this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    LabelStato = new QLabel(this);
    LabelStato->setObjectName(QStringLiteral("LabelStato"));
    LabelStato->setStyleSheet(QStringLiteral("color: red"));
    LabelStato->hide();
    EditData = new TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditPagamento = new core::TCampoTesto(this);
    EditPagamento->setObjectName(QStringLiteral("EditPagamento"));
    EditBollo = new core::TCampoTesto(this);
    EditBollo->setObjectName(QStringLiteral("EditBollo"));
    VirgolaDecimale(EditBollo);
    GridRighe = core::Vista<QTableWidget>(0, 4, this);
    GridRighe->setObjectName(QStringLiteral("GridRighe"));
    // A row's cells are typed in core's field: a command key types nothing into them.
    GridRighe->setItemDelegate(new TDelegatoRighe(GridRighe));
    GridRighe->setHorizontalHeaderLabels({QStringLiteral("Descrizione"),
                                          QStringLiteral("Quantità"), QStringLiteral("Prezzo"),
                                          QStringLiteral("Importo")});
    GridRighe->horizontalHeader()->setSectionResizeMode(ColDescrizione, QHeaderView::Stretch);
    LabelImponibile = new QLabel(this);
    LabelImponibile->setObjectName(QStringLiteral("LabelImponibile"));
    LabelTotale = new QLabel(this);
    LabelTotale->setObjectName(QStringLiteral("LabelTotale"));
    const auto pulsante = [this](const char* nome, const QString& testo) {
        return Pulsante(testo, QLatin1String(nome), this, Invio::Escluso);
    };
    ButtonNuovaRiga = pulsante("ButtonNuovaRiga", QStringLiteral("&Nuova riga"));
    ButtonEliminaRiga = pulsante("ButtonEliminaRiga", QStringLiteral("Elimina &riga"));
    ButtonMemorizza = pulsante("ButtonMemorizza", QStringLiteral("&Memorizza"));
    ButtonElimina = pulsante("ButtonElimina", QStringLiteral("&Elimina parcella"));
    ButtonChiudi = pulsante("ButtonChiudi", QStringLiteral("&Chiudi"));

    auto* testata = new QFormLayout;
    testata->addRow(QStringLiteral("Numero"), LabelNumero);
    testata->addRow(QStringLiteral("Intestatario"), LabelCliente);
    testata->addRow(QStringLiteral("Data"), EditData);
    testata->addRow(QStringLiteral("Pagamento"), EditPagamento);
    testata->addRow(QStringLiteral("Bollo"), EditBollo);
    auto* righe = new QHBoxLayout;
    righe->addWidget(ButtonNuovaRiga);
    righe->addWidget(ButtonEliminaRiga);
    righe->addStretch();
    righe->addWidget(LabelImponibile);
    righe->addWidget(LabelTotale);
    auto* basso = new QHBoxLayout;
    basso->addWidget(ButtonElimina);
    basso->addStretch();
    basso->addWidget(ButtonMemorizza);
    basso->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelStato);
    l->addLayout(testata);
    l->addWidget(GridRighe, 1);
    l->addLayout(righe);
    l->addLayout(basso);

    Collega(ButtonNuovaRiga, &QPushButton::clicked, this, &TFatturaForm::ButtonNuovaRigaClick);
    Collega(ButtonEliminaRiga, &QPushButton::clicked, this, &TFatturaForm::ButtonEliminaRigaClick);
    Collega(ButtonMemorizza, &QPushButton::clicked, this, &TFatturaForm::ButtonMemorizzaClick);
    Collega(ButtonElimina, &QPushButton::clicked, this, &TFatturaForm::ButtonEliminaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
    Collega(GridRighe, &QTableWidget::cellChanged, this, &TFatturaForm::AggiornaTotali);
    Collega(EditBollo, &QLineEdit::textChanged, this, &TFatturaForm::AggiornaTotali);

    // This first reading tells whether the fee note exists and is registered. On an early return
    // fattura_ stays empty, so the caller must ask Trovata() before exec().
    fattura_ = dati_.Leggi(id);
    if (!fattura_)
        return;
    // The lock is not even tried on a registered fee note, because && stops at the first false.
    const bool bloccata = !fattura_->Registrata && dati_.Blocca(id);
    // The edit starts from the fee note as it stands under the lock, not as it was before.
    if (bloccata)
        fattura_ = dati_.Leggi(id);
    // It may have been deleted since the first reading.
    if (!fattura_)
        return;
    Mostra();
    // The second reading can find the fee note registered even though the first did not. The lock
    // taken in between is then let go, since a window that only shows it needs none.
    if (fattura_->Registrata) {
        dati_.Rilascia();
        ImpostaSolaLettura(
            QStringLiteral("Parcella registrata in contabilità: sola consultazione"));
    } else if (!bloccata) {
        ImpostaSolaLettura(
            QStringLiteral("Parcella in uso da parte di un altro operatore: sola consultazione"));
    }
}

// The lock ends with the window.
TFatturaForm::~TFatturaForm()
{
    dati_.Rilascia();
}

// Needs a filled fattura_. It replaces whatever is in the fields, typed text included, so it runs
// at opening and after an edit has been lost.
void TFatturaForm::Mostra()
{
    const TFattura& f = *fattura_;
    setWindowTitle(QStringLiteral("Parcella n° ") + f.Numero);
    LabelNumero->setText(f.Numero + QStringLiteral("  (") + f.Linea + QStringLiteral(" - ") +
                         f.TipoDocumento + QLatin1Char(')'));
    LabelCliente->setText(f.RagioneSociale.isEmpty()
                              ? f.Cliente
                              : f.Cliente + QStringLiteral(" - ") + f.RagioneSociale);
    EditData->setText(TestoData(f.Data));
    EditPagamento->setText(f.Pagamento ? QString::number(*f.Pagamento) : QString());
    EditBollo->setText(f.Bollo != 0 ? TestoCentesimi(f.Bollo) : QString());
    // Each setItem signals cellChanged; the flag holds those recounts back while rows are half
    // built, and one recount follows at the end.
    aggiornando_ = true;
    GridRighe->setRowCount(0);
    for (const TRigaFattura& r : f.Righe)
        AggiungiRiga(r);
    aggiornando_ = false;
    AggiornaTotali();
}

void TFatturaForm::AggiungiRiga(const TRigaFattura& riga)
{
    const int n = GridRighe->rowCount();
    GridRighe->insertRow(n);
    GridRighe->setItem(n, ColDescrizione, new QTableWidgetItem(riga.Descrizione));
    GridRighe->setItem(n, ColQuantita, new QTableWidgetItem(TestoCentesimi(riga.Quantita)));
    GridRighe->setItem(n, ColPrezzo, new QTableWidgetItem(TestoCentesimi(riga.Prezzo)));
    // The amount is derived, so its cell cannot be typed in. It starts empty and AggiornaTotali
    // writes its text.
    auto* importo = new QTableWidgetItem;
    importo->setFlags(importo->flags() & ~Qt::ItemIsEditable);
    GridRighe->setItem(n, ColImporto, importo);
}

// Nothing here turns editing on again. The save and delete handlers also test solaLettura_, so
// they do nothing even when called other than by their disabled buttons. ButtonChiudi stays
// enabled.
void TFatturaForm::ImpostaSolaLettura(const QString& motivo)
{
    solaLettura_ = true;
    LabelStato->setText(motivo);
    LabelStato->show();
    EditData->setReadOnly(true);
    EditPagamento->setReadOnly(true);
    EditBollo->setReadOnly(true);
    GridRighe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QPushButton* b : {ButtonNuovaRiga, ButtonEliminaRiga, ButtonMemorizza, ButtonElimina})
        b->setEnabled(false);
}

void TFatturaForm::AggiornaTotali()
{
    // Writing an amount into its cell signals cellChanged, which leads back here; without the flag
    // the recount would call itself.
    if (aggiornando_)
        return;
    aggiornando_ = true;
    // A scratch fee note, filled only with what the totals need, lets the window use the same
    // arithmetic as the save. fattura_ is left alone.
    TFattura f;
    QString errore;
    for (int r = 0; r < GridRighe->rowCount(); ++r) {
        const auto cella = [&](int c) {
            const QTableWidgetItem* i = GridRighe->item(r, c);
            return i ? i->text() : QString();
        };
        // A text that is no number counts like an empty cell while the user is typing, and its
        // reason is dropped. DaiCampi reads the cell again at saving and refuses it.
        const TRigaFattura riga{cella(ColDescrizione), LeggiCella(cella(ColQuantita), errore),
                                LeggiCella(cella(ColPrezzo), errore)};
        // An amount too large to count shows none; the save says why.
        if (QTableWidgetItem* i = GridRighe->item(r, ColImporto))
            i->setText(TestoCentesimi(riga.Importo()));
        f.Righe.append(riga);
    }
    f.Bollo = LeggiCella(EditBollo->text(), errore).value_or(0);
    const auto testo = [](std::optional<qint64> centesimi) {
        return centesimi ? TestoTotale(*centesimi) : QStringLiteral("troppo grande");
    };
    // With one row of 2.00 times 50.00 and a stamp of 2.00, the taxable sum is 10000 cents and the
    // total 10200, shown as 100 and 102 euro. One oversized row makes both labels say "troppo
    // grande".
    LabelImponibile->setText(QStringLiteral("Imponibile: ") + testo(f.Imponibile()));
    LabelTotale->setText(QStringLiteral("Totale documento: ") + testo(f.TotaleDocumento()));
    aggiornando_ = false;
}

void TFatturaForm::ButtonNuovaRigaClick()
{
    // An empty row changes no total, so the signals of its creation are held back and no recount
    // follows.
    aggiornando_ = true;
    AggiungiRiga(TRigaFattura{});
    aggiornando_ = false;
    // What is typed next is the new row's text, not the field the focus was in.
    QTableWidgetItem* descrizione = GridRighe->item(GridRighe->rowCount() - 1, ColDescrizione);
    GridRighe->setCurrentItem(descrizione);
    GridRighe->setFocus(Qt::OtherFocusReason);
    GridRighe->editItem(descrizione);
}

void TFatturaForm::ButtonEliminaRigaClick()
{
    const int r = GridRighe->currentRow();
    // The current row is -1 when no cell is current.
    if (r < 0) {
        ui::prompts().warning(QStringLiteral("Nessuna riga selezionata"));
        return;
    }
    // Removing a row does not signal cellChanged, so the totals are recounted explicitly.
    GridRighe->removeRow(r);
    AggiornaTotali();
}

// Checks the fields in order and stops at the first wrong one, with a warning and nullopt;
// fattura_ and the fields stay as they are. Amounts that are readable but too large pass here and
// are refused by Memorizza.
std::optional<TFattura> TFatturaForm::DaiCampi()
{
    // Starting from a copy keeps what has no field in the window, such as Id, which the save needs
    // to find the header, and CodiceIva, which it writes on amount rows.
    TFattura f = *fattura_;
    const DataLetta data = LeggiData(EditData->text());
    if (!data.ok()) {
        ui::prompts().warning(QStringLiteral("E' necessario impostare una data valida"));
        return std::nullopt;
    }
    f.Data = data.data;
    // Emptying the box removes the code, instead of leaving the one that was read.
    f.Pagamento.reset();
    if (!EditPagamento->text().trimmed().isEmpty()) {
        bool ok = false;
        const int p = EditPagamento->text().trimmed().toInt(&ok);
        if (!ok) {
            ui::prompts().warning(QStringLiteral("Il pagamento inserito non è valido"));
            return std::nullopt;
        }
        f.Pagamento = p;
    }
    QString errore;
    // An empty stamp box means 0. An unreadable one also gives 0 at this point, so `errore` has to
    // be tested before the value is used.
    f.Bollo = LeggiCella(EditBollo->text(), errore).value_or(0);
    if (!errore.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Il bollo inserito non è valido: ") + errore);
        return std::nullopt;
    }
    // The rows are rebuilt from the grid, so their order on screen becomes the order in which they
    // are saved. Rows left blank are kept as well.
    f.Righe.clear();
    for (int r = 0; r < GridRighe->rowCount(); ++r) {
        const auto cella = [&](int c) {
            const QTableWidgetItem* i = GridRighe->item(r, c);
            return i ? i->text() : QString();
        };
        TRigaFattura riga;
        riga.Descrizione = cella(ColDescrizione);
        // The length is checked here so that the user is told which row is too long before any
        // write is attempted. Exactly 50 is accepted.
        if (riga.Descrizione.size() > 50) {
            ui::prompts().warning(
                QStringLiteral("Attenzione: la riga %1 supera i 50 caratteri").arg(r + 1));
            return std::nullopt;
        }
        // Quantity and price go through the same steps, each entry pairing a column with the field
        // it fills and the word for the message. `errore` is tested inside the loop because
        // reading the price would clear a fault found in the quantity.
        for (const auto& [colonna, campo, nome] :
             {std::tuple{ColQuantita, &riga.Quantita, QStringLiteral("quantità")},
              std::tuple{ColPrezzo, &riga.Prezzo, QStringLiteral("prezzo")}}) {
            *campo = LeggiCella(cella(colonna), errore);
            if (!errore.isEmpty()) {
                ui::prompts().warning(QStringLiteral("Attenzione: riga %1, %2 non valido: %3")
                                          .arg(r + 1)
                                          .arg(nome, errore));
                return std::nullopt;
            }
        }
        f.Righe.append(riga);
    }
    return f;
}

void TFatturaForm::ButtonMemorizzaClick()
{
    if (solaLettura_)
        return;
    const std::optional<TFattura> f = DaiCampi();
    if (!f)
        return;
    // The exception is kept and handled after the catch block has ended, in the same routine that
    // serves a failed deletion.
    std::exception_ptr rifiuto;
    try {
        dati_.Memorizza(*f);
    } catch (...) {
        rifiuto = std::current_exception();
    }
    if (rifiuto) {
        Rifiuto(rifiuto, QStringLiteral("Errore durante il salvataggio della parcella:\r"));
        return;
    }
    // Reached only once the save is committed. On a refusal the window stays open.
    accept();
}

void TFatturaForm::Rifiuto(const std::exception_ptr& rifiuto, const QString& titolo)
{
    // Whatever the failure, the message, then the one way back: the lock may have gone with
    // it.
    QString avviso;
    QString errore;
    try {
        // Thrown again only to sort it by type. An ErroreUtente is already worded for the user and
        // is shown as a warning without the title; other failures get the title in front and are
        // shown as errors.
        std::rethrow_exception(rifiuto);
    } catch (const core::ErroreUtente& e) {
        avviso = e.messaggio();
    } catch (const db::Error& e) {
        errore = titolo + core::TestoErroreArchivio(e);
    } catch (...) {
        errore = titolo + core::TestoEccezione(std::current_exception());
    }
    // The title makes `errore` non-empty for archive and other failures, so an empty one means an
    // ErroreUtente.
    if (errore.isEmpty())
        ui::prompts().warning(avviso);
    else
        ui::prompts().error(errore);
    // After an oversized amount the lock is still active, so Riprendi answers true at once and the
    // user corrects the typed value. After an archive failure the lock has gone and must be won
    // back.
    DopoRifiuto();
}

void TFatturaForm::DopoRifiuto()
{
    // On true the fields are not touched: what was typed is still there and can be saved again.
    if (dati_.Riprendi(fattura_->Id))
        return;
    // Not editable from here on, whatever the reading below meets.
    ImpostaSolaLettura(
        QStringLiteral("Parcella non più riservata a questa modifica: sola consultazione"));
    ui::prompts().warning(TPaginaRecord::MessaggioBloccoPerso());
    // What was typed is given up, and the window will show the fee note as now committed. The ID
    // is read from fattura_ before the assignment replaces it.
    fattura_ = dati_.Leggi(fattura_->Id);
    // Mostra reads through fattura_, so a fee note that has vanished must close the window before
    // that call.
    if (!fattura_) {
        reject();
        return;
    }
    Mostra();
}

void TFatturaForm::ButtonEliminaClick()
{
    if (solaLettura_)
        return;
    if (!ui::prompts().yesNo(QStringLiteral("Confermare l'eliminazione della parcella n° %1?")
                                 .arg(fattura_->Numero),
                             true))
        return;
    // Three outcomes are kept apart: an exception, after which the edit may go on; false, when the
    // header was already gone; and true, when the deletion is committed.
    bool eliminata = false;
    std::exception_ptr rifiuto;
    try {
        eliminata = dati_.Elimina(fattura_->Id);
    } catch (...) {
        rifiuto = std::current_exception();
    }
    if (rifiuto) {
        Rifiuto(rifiuto, QStringLiteral("Errore durante l'eliminazione della parcella:\r"));
        return;
    }
    if (!eliminata) {
        ui::prompts().warning(QStringLiteral("La parcella non è più presente in archivio"));
        // There is nothing left to edit, and Elimina has already released the lock, so the window
        // closes without trying to take it again.
        reject();
        return;
    }
    accept();
}

} // namespace tesk
