/*
 * Fills a grid from the local catalogue of stored queries and hands the chosen row back through
 * public result fields. The constructor builds the controls and then loads the rows, so the
 * catalogue is read before the dialog is shown. After loading, the cells are the working copy of
 * the catalogue: the choice reads code, title, table and folder back from them, so loading and
 * choosing must agree on the column order.
 */
#include "query/finestre/selezione_query.h"

#include "core/errori/guardia.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace query {

TRQueryForm::TRQueryForm(int codiceInModifica, const QString& cartellaBase, const QString& ditta,
                         QWidget* parent)
    : core::TConGuardia<QDialog>(parent), codiceInModifica_(codiceInModifica), base_(cartellaBase)
{
    setObjectName(QStringLiteral("TRQueryForm"));
    setWindowTitle(QStringLiteral("Selezione Query che generano risposte da collegare - Ditta: ") +
                   ditta);
    resize(640, 420);
    Griglia = core::VistaDiScelta<QTableWidget>(0, 4, this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Titolo"),
                                        QStringLiteral("Tabella"), QStringLiteral("Percorso")});
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->verticalHeader()->hide();
    const int carattere = Griglia->fontMetrics().averageCharWidth();
    // Widths are given in characters and turned into pixels with a margin of 12: with an average
    // glyph of 7 pixels the title column gets 36 * 7 + 12 = 264. The last column then stretches
    // over the space left.
    for (const auto& [colonna, lettere] : {std::pair{0, 8}, {1, 36}, {2, 14}, {3, 24}})
        Griglia->setColumnWidth(colonna, lettere * carattere + 12);
    Griglia->horizontalHeader()->setStretchLastSection(true);

    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonPrimo = pulsante(QStringLiteral("|<"), QStringLiteral("ButtonPrimo"));
    ButtonPrecedente = pulsante(QStringLiteral("<"), QStringLiteral("ButtonPrecedente"));
    ButtonSuccessivo = pulsante(QStringLiteral(">"), QStringLiteral("ButtonSuccessivo"));
    ButtonUltimo = pulsante(QStringLiteral(">|"), QStringLiteral("ButtonUltimo"));
    ButtonRitorna = pulsante(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    auto* navigatore = new QHBoxLayout;
    for (QPushButton* b : {ButtonPrimo, ButtonPrecedente, ButtonSuccessivo, ButtonUltimo})
        navigatore->addWidget(b);
    navigatore->addStretch();
    navigatore->addWidget(ButtonRitorna);
    navigatore->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addLayout(navigatore);
    l->addWidget(Griglia, 1);

    core::Collega(ButtonPrimo, &QPushButton::clicked, this, [this] { Vai(0); });
    core::Collega(ButtonPrecedente, &QPushButton::clicked, this,
                  [this] { Vai(Griglia->currentRow() - 1); });
    core::Collega(ButtonSuccessivo, &QPushButton::clicked, this,
                  [this] { Vai(Griglia->currentRow() + 1); });
    core::Collega(ButtonUltimo, &QPushButton::clicked, this,
                  [this] { Vai(Griglia->rowCount() - 1); });
    core::Collega(ButtonRitorna, &QPushButton::clicked, this, &TRQueryForm::ButtonRitornaClick);
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, &TRQueryForm::ButtonChiudiClick);
    Carica();
}

// Appends one row per record, in the table's own order. If the table can't be read, the detail is
// logged, the user is told the folder, and the rows added so far stay.
void TRQueryForm::Carica()
{
    const QString cartella = QDir(base_).filePath(QStringLiteral("NIMQSTO/STOQUER"));
    try {
        localtables::Table t(cartella, QStringLiteral("STOQUER.DB"));
        t.open();
        const int codice = t.fieldIndex(QStringLiteral("Codice"));
        const int colonne[] = {codice, t.fieldIndex(QStringLiteral("Titolo")),
                               t.fieldIndex(QStringLiteral("Tabella")),
                               t.fieldIndex(QStringLiteral("Percorso"))};
        for (int i = 0; i < t.recordCount(); ++i) {
            const localtables::Record& r = t.record(i);
            const int riga = Griglia->rowCount();
            Griglia->insertRow(riga);
            for (int c = 0; c < 4; ++c) {
                // A column the table lacks has a negative index and leaves its cells empty instead
                // of stopping the load.
                const QVariant v = colonne[c] >= 0 ? r.value(colonne[c]) : QVariant();
                QString testo = v.toString();
                // The code is written as a whole number (12.0 gives "12") because
                // ButtonRitornaClick reads it back with toInt, which turns a text with decimals
                // into 0.
                if (c == 0 && v.isValid())
                    testo = QString::number(qRound64(v.toDouble()));
                auto* cella = new QTableWidgetItem(testo);
                if (c == 0)
                    cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                Griglia->setItem(riga, c, cella);
            }
        }
        t.close();
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        ui::prompts().error(QStringLiteral("Errore di apertura dell'archivio delle query "
                                           "memorizzate:\n") +
                            QDir::toNativeSeparators(cartella));
    }
    Vai(0);
}

// Brings any row number into range, so the buttons needn't test for the ends: with 5 rows, ">" on
// row 4 asks for 5 and stays on 4. An empty grid has no valid range for the clamp, hence the early
// return.
void TRQueryForm::Vai(int riga)
{
    if (Griglia->rowCount() == 0)
        return;
    Griglia->setCurrentCell(std::clamp(riga, 0, Griglia->rowCount() - 1), 0);
}

// Refusing the query being edited leaves the dialog open for another choice. The result fields are
// not touched until both checks have passed.
void TRQueryForm::ButtonRitornaClick()
{
    const int riga = Griglia->currentRow();
    if (riga < 0)
        return;
    const int codice = Griglia->item(riga, 0)->text().toInt();
    if (codice == codiceInModifica_) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: non è possibile collegare la query di partenza"));
        return;
    }
    Codice = codice;
    Titolo = Griglia->item(riga, 1)->text();
    Tabella = Griglia->item(riga, 2)->text().trimmed();
    Percorso = Griglia->item(riga, 3)->text();
    // A folder without a drive is below the base folder.
    if (!Percorso.contains(QLatin1Char(':')))
        Percorso = QDir(base_).filePath(Percorso);
    Esito = 1;
    accept();
}

// Empties the four values too, so a choice made in an earlier showing of the same dialog can't be
// taken for a new one.
void TRQueryForm::ButtonChiudiClick()
{
    Codice = 0;
    Titolo.clear();
    Tabella.clear();
    Percorso.clear();
    Esito = 2;
    reject();
}

} // namespace query
