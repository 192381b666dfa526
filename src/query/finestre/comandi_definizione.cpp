/*
 * Runs the editing commands of a query definition shown in a grid, and builds the column of
 * buttons beside it. Keys and double clicks come in through Filtro, button clicks through the
 * links made by CollegaPulsanti. Commands on a condition write one row through the model's
 * ImpostaCondizione; picking fields changes the rows in place and then calls Aggiornato. Commands
 * on the structure work on a copy of the definition and pass it to Imposta, so a cancelled dialog
 * leaves the model as it was. Whether the query is locked is read from the definition's rows at
 * each command, not kept in a field.
 */
#include "query/finestre/comandi_definizione.h"

#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/prompts.h"
#include "query/finestre/dialoghi_avanzati.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/finestre/dialoghi_tabelle.h"
#include "query/finestre/modello_definizione.h"
#include "query/modello/operazioni.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace query {

TColonnaDefinizione CreaColonnaDefinizione(QWidget& finestra, bool invio)
{
    // One choice for the whole column, so its buttons treat Enter alike.
    const core::Invio tasto = invio ? core::Invio::DelDialogo : core::Invio::Escluso;
    auto pulsante = [&](const QString& testo, const QString& nome) {
        return core::Pulsante(testo, nome, &finestra, tasto);
    };
    TColonnaDefinizione c;
    c.Pannello = new QWidget(&finestra);
    c.Pannello->setObjectName(QStringLiteral("PanelDestro"));
    c.Pannello->setFixedWidth(145);
    c.EseguiInterrogazione =
        pulsante(QStringLiteral("&Esegui Query"), QStringLiteral("ButtonEseguiInterrogazione"));
    c.SelezionaTutto =
        pulsante(QStringLiteral("&Seleziona Tutto"), QStringLiteral("ButtonSelezionaTutto"));
    c.DeselezionaTutto =
        pulsante(QStringLiteral("&Deselez. Tutto"), QStringLiteral("ButtonDeselezionaTutto"));
    c.AggiungiT = pulsante(QStringLiteral("&Aggiungi tabella"), QStringLiteral("ButtonAggiungiT"));
    c.EliminaT = pulsante(QStringLiteral("E&limina tabella "), QStringLiteral("ButtonEliminaT"));
    c.ElabAvanzate =
        pulsante(QStringLiteral("Elab. a&vanzate"), QStringLiteral("ButtonElabAvanzate"));
    c.Chiudi = pulsante(QStringLiteral("&Chiudi"), QStringLiteral("ButtonChiudi"));
    c.Layout = new QVBoxLayout(c.Pannello);
    c.Layout->setContentsMargins(4, 0, 0, 0);
    // The order of this list is the order from top to bottom. Adding a button to the layout also
    // makes the panel its parent, so the buttons hide and go with the panel.
    for (QPushButton* b : {c.EseguiInterrogazione, c.SelezionaTutto, c.DeselezionaTutto,
                           c.AggiungiT, c.EliminaT, c.ElabAvanzate, c.Chiudi})
        c.Layout->addWidget(b);
    return c;
}

void StringiBarraRisposta(const QList<QPushButton*>& pulsanti, QPushButton* font)
{
    // Done before the widths are measured: a font button that is also in `pulsanti` then gets the
    // width of its "Aa". A null `font` skips this step.
    if (font) {
        font->setToolTip(QStringLiteral("Carattere della risposta"));
        font->setText(QStringLiteral("Aa"));
    }
    for (QPushButton* b : pulsanti) {
        // What the style adds around a caption: its margins and its frame, on either side.
        const QStyle* stile = b->style();
        // With a button margin of 4 and a frame of 1 this gives 2 * (4 + 1) = 10, so a caption 60
        // pixels wide sets a minimum width of 70.
        const int bordo = 2 * (stile->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                               stile->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
        QString testo = b->text();
        // The ampersand marks the shortcut letter and takes no room on the button, so it must not
        // be measured.
        testo.remove(QLatin1Char('&'));
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(testo) + bordo);
    }
}

// Only `ditta` is copied; the window, the grid and the model are held by reference and must
// outlive this object.
TComandiDefinizione::TComandiDefinizione(TFinestraDefinizione& finestra, QWidget& widget,
                                         QTableView& griglia, TModelloDefinizione& modello,
                                         const QString& ditta)
    : finestra_(finestra), widget_(widget), griglia_(griglia), modello_(modello), ditta_(ditta)
{
}

// Must be given the presses as well as the releases, since a release counts only if its press was
// recorded here for the same object. A press answers false, so the caller lets it go on to the
// widget.
bool TTastiPremuti::Rilasciato(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        premuti_[o].insert(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
    if (e->type() != QEvent::KeyRelease)
        return false;
    const auto it = premuti_.find(o);
    // The removal is both the test and the forgetting: it is true only if the key was in the set,
    // and a second release without a new press answers false.
    return it != premuti_.end() && it->remove(static_cast<QKeyEvent*>(e)->key());
}

QStringList TComandiDefinizione::Promemoria()
{
    return {QStringLiteral("F3 Selez/Deselez"),  QStringLiteral("F4 ins.parentesi"),
            QStringLiteral("F5 ins.nome campo"), QStringLiteral("F6 ins. range"),
            QStringLiteral("F7 ins. formule"),   QStringLiteral("F8 Estr.Anni/Mesi"),
            QStringLiteral("F9 Editor condiz."), QStringLiteral("F10 Ins. valore")};
}

void TComandiDefinizione::CollegaPulsanti(QPushButton* selezionaTutto,
                                          QPushButton* deselezionaTutto,
                                          QPushButton* aggiungiTabella,
                                          QPushButton* eliminaTabella, QPushButton* elabAvanzate)
{
    // The shared form of the links: the command is a member pointer called on this object, which
    // the lambda holds as a bare pointer.
    const auto collega = [this](QPushButton* b, void (TComandiDefinizione::*comando)()) {
        core::Collega(b, &QPushButton::clicked, &widget_, [this, comando] { (this->*comando)(); });
    };
    collega(selezionaTutto, &TComandiDefinizione::SelezionaTutto);
    collega(deselezionaTutto, &TComandiDefinizione::DeselezionaTutto);
    collega(aggiungiTabella, &TComandiDefinizione::AggiungiTabella);
    collega(eliminaTabella, &TComandiDefinizione::EliminaTabella);
    collega(elabAvanzate, &TComandiDefinizione::ElabAvanzate);
}

bool TComandiDefinizione::Filtro(QObject* o, QEvent* e)
{
    // An item view receives its mouse events on the viewport and its keys on the view itself,
    // hence the two objects tested.
    if (o == griglia_.viewport())
        return DoppioClic(e);
    if (o != &griglia_ || !tasti_.Rilasciato(o, e))
        return false;
    // The cast holds because Rilasciato answers true only for a key release.
    const int tasto = static_cast<QKeyEvent*>(e)->key();
    // Relies on Qt numbering the function keys in sequence. The release is consumed even when
    // Tasto finds nothing to do, for instance on a locked query.
    if (tasto >= Qt::Key_F3 && tasto <= Qt::Key_F10) {
        Tasto(tasto);
        return true;
    }
    if (tasto == Qt::Key_F11 || tasto == Qt::Key_F12) {
        finestra_.TastoStorico(tasto);
        return true;
    }
    return false;
}

int TComandiDefinizione::Riga() const
{
    const QModelIndex i = griglia_.currentIndex();
    return i.isValid() && i.row() < modello_.rowCount() ? i.row() : -1;
}

bool TComandiDefinizione::Bloccata() const
{
    return BlocchiIn(modello_.Definizione()) > 0;
}

// With no lock row both tests are false, with one the query is locked but stands alone, with two
// it is locked and side by side.
bool TComandiDefinizione::Affiancata() const
{
    return BlocchiIn(modello_.Definizione()) > 1;
}

void TComandiDefinizione::Tasto(int tasto)
{
    const int riga = Riga();
    if (riga < 0)
        return;
    // Tested before F9 is served, because F9 leaves the method before the other keys are looked
    // at.
    if (Bloccata() &&
        (tasto == Qt::Key_F3 || tasto == Qt::Key_F7 || tasto == Qt::Key_F8 || tasto == Qt::Key_F9))
        return;
    // F9 comes before the test on the row's kind: the editor opens on any row, and
    // EditorCondizione decides whether its text is written.
    if (tasto == Qt::Key_F9) {
        EditorCondizione(riga);
        return;
    }
    // A copy of the row, so the values read below do not depend on what the commands do to the
    // model.
    const TRigaDefinizione r = modello_.Definizione()[riga];
    if (!RigaCampo(r.Mostra))
        return;
    switch (tasto) {
    case Qt::Key_F3:
        SelezionaRiga();
        break;
    case Qt::Key_F4:
        MettiParentesi(riga);
        break;
    case Qt::Key_F5:
        // The name is appended as it stands, with no space: a condition "(" on the field I_CODICE
        // becomes "(I_CODICE".
        modello_.ImpostaCondizione(riga, r.Condizione + r.Nome);
        break;
    case Qt::Key_F6:
        InserisciRange(riga);
        break;
    case Qt::Key_F7:
        InserisciFormule(riga);
        break;
    case Qt::Key_F8:
        RaggruppaMesi(riga);
        break;
    case Qt::Key_F10:
        InserisciValore(riga);
        break;
    default:
        break;
    }
}

bool TComandiDefinizione::DoppioClic(QEvent* e)
{
    if (e->type() != QEvent::MouseButtonDblClick)
        return false;
    const QModelIndex i = griglia_.indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    // Left to the grid, so that a double click on a condition keeps the grid's own handling.
    if (!i.isValid() || i.column() == TModelloDefinizione::ColCondizione)
        return false;
    // SelezionaRiga works on the current row, so the clicked one must become current first.
    griglia_.setCurrentIndex(i);
    if (!Bloccata() && RigaCampo(modello_.Definizione()[i.row()].Mostra))
        SelezionaRiga();
    // Consumed also when the query is locked or the row is no field, so the grid does nothing of
    // its own with it.
    return true;
}

void TComandiDefinizione::SelezionaTutto()
{
    if (!RifiutaSeBloccata())
        Seleziona(RigaSoloCondizione, RigaCampoMostrato);
}

void TComandiDefinizione::DeselezionaTutto()
{
    if (RifiutaSeBloccata())
        return;
    Seleziona(RigaCampoMostrato, RigaSoloCondizione);
    if (modello_.rowCount() > 0)
        VaiARiga(0);
}

// Turns rows of kind `da` into kind `a`. Rows of any other kind, such as tables, joins and locks,
// keep theirs, and conditions are not touched.
void TComandiDefinizione::Seleziona(int da, int a)
{
    for (TRigaDefinizione& r : modello_.Definizione())
        if (r.Mostra == da)
            r.Mostra = a;
    // The rows were changed directly, without the model's setters, so the model has to be told.
    modello_.Aggiornato();
}

// Needs a current row: Tasto has checked it and DoppioClic has just set it. A row that is neither
// a shown field nor a condition-only one stays as it is.
void TComandiDefinizione::SelezionaRiga()
{
    TRigaDefinizione& r = modello_.Definizione()[Riga()];
    if (r.Mostra == RigaCampoMostrato)
        r.Mostra = RigaSoloCondizione;
    else if (r.Mostra == RigaSoloCondizione)
        r.Mostra = RigaCampoMostrato;
    modello_.Aggiornato();
}

void TComandiDefinizione::MettiParentesi(int riga)
{
    const QString c = modello_.Definizione()[riga].Condizione;
    // The first press opens and the next closes: "A" becomes "(A", then "(A" becomes "(A)". Only
    // the first character is looked at, so a further press adds another closing bracket.
    if (c.startsWith(QLatin1Char('('))) {
        modello_.ImpostaCondizione(riga, c + QLatin1Char(')'));
        return;
    }
    // An opened bracket leaves the condition being typed.
    const QModelIndex cella = modello_.index(riga, TModelloDefinizione::ColCondizione);
    // The cell is opened for typing only if the model accepted the new condition.
    if (modello_.ImpostaCondizione(riga, QLatin1Char('(') + c)) {
        griglia_.setCurrentIndex(cella);
        griglia_.edit(cella);
    }
}

void TComandiDefinizione::InserisciRange(int riga)
{
    const QString nome = modello_.Definizione()[riga].Nome;
    TRangeForm d(nome, finestra_.TipoCampo(nome), &widget_);
    d.exec();
    // A range confirmed but empty leaves the existing condition alone.
    if (d.Esito == 1 && !d.Condizione.isEmpty())
        modello_.ImpostaCondizione(riga, d.Condizione);
}

void TComandiDefinizione::InserisciFormule(int riga)
{
    TFormuleForm d(modello_.Definizione(), modello_.Definizione()[riga].Nome, &widget_);
    d.exec();
    if (d.Esito == 1)
        modello_.ImpostaCondizione(
            riga, TestoFormula(d.EditFormula->text(), d.EditNomeRisposta->text().trimmed()));
}

void TComandiDefinizione::RaggruppaMesi(int riga)
{
    // The date fields of the definition, shown or not, in its order.
    QStringList date;
    for (const TRigaDefinizione& r : modello_.Definizione())
        if ((r.Mostra == RigaSoloCondizione || r.Mostra == RigaCampoMostrato) &&
            TipoDataOData(finestra_.TipoCampo(r.Nome)))
            date << r.Nome;
    TRaggMesiForm d(date, &widget_);
    d.exec();
    if (d.Esito == 1)
        modello_.ImpostaCondizione(riga, d.Espressione);
}

void TComandiDefinizione::EditorCondizione(int riga)
{
    TEditCondForm d(&widget_);
    d.Memo->setPlainText(modello_.Definizione()[riga].Condizione);
    d.exec();
    // Table, join, lock and chain rows are not the editor's to change.
    if (d.Esito == 1 && RigaCampo(modello_.Definizione()[riga].Mostra))
        modello_.ImpostaCondizione(riga, CondizioneDaEditor(d.Memo->toPlainText()));
}

void TComandiDefinizione::InserisciValore(int riga)
{
    const QString nome = modello_.Definizione()[riga].Nome;
    // The field's type chooses the dialog, a date entry or a plain one, and is used again below to
    // build the condition from the text.
    const int tipo = finestra_.TipoCampo(nome);
    QString valore;
    if (TipoDataOData(tipo)) {
        core::TNimDataForm d(&widget_);
        d.exec();
        if (d.Esito != 1)
            return;
        valore = d.EditData1->text();
    } else {
        core::TNimIn1Form d(&widget_);
        d.exec();
        if (d.Esito != 1)
            return;
        valore = d.Edit1->text();
    }
    QString condizione, errore;
    // A value that cannot be made into a condition is reported with its reason, and the row keeps
    // the condition it had.
    if (!CondizioneValore(nome, tipo, valore, condizione, errore)) {
        ui::prompts().warning(errore);
        return;
    }
    modello_.ImpostaCondizione(riga, condizione);
}

bool TComandiDefinizione::RifiutaSeBloccata()
{
    if (!Bloccata())
        return false;
    ui::prompts().warning(
        QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!"));
    return true;
}

void TComandiDefinizione::Imposta(TDefinizione d)
{
    // The model comes first: the window is told of the change only once the new definition is in
    // place.
    modello_.Imposta(std::move(d));
    finestra_.DefinizioneCambiata();
}

void TComandiDefinizione::VaiARiga(int riga)
{
    // With 5 rows, -1 becomes 4. With an empty grid it stays -1 and the test below leaves the
    // cursor where it is.
    if (riga < 0)
        riga = modello_.rowCount() - 1;
    if (riga >= 0 && riga < modello_.rowCount())
        griglia_.setCurrentIndex(modello_.index(riga, TModelloDefinizione::ColCondizione));
}

void TComandiDefinizione::AggiungiTabella()
{
    griglia_.setFocus();
    if (RifiutaSeBloccata())
        return;
    // The window's dialog works on this copy; if it answers false the copy is dropped.
    TDefinizione def = modello_.Definizione();
    if (!finestra_.CollegaTabella(def))
        return;
    Imposta(std::move(def));
    VaiARiga(-1);
}

void TComandiDefinizione::EliminaTabella()
{
    griglia_.setFocus();
    if (RifiutaSeBloccata())
        return;
    TEliminaForm d(modello_.Definizione(), &widget_);
    d.exec();
    const QString nome = d.ComboTabelle->currentText();
    // An empty name means that no table was picked, so there is nothing to remove.
    if (d.Esito != 1 || nome.isEmpty())
        return;
    TDefinizione def = modello_.Definizione();
    QString errore;
    if (TabellaConCollegamenti(def, nome)) {
        // Only the reason is wanted: the definition stays as it is.
        EliminaTabellaCollegata(def, nome, errore);
        ui::prompts().warning(errore);
        return;
    }
    // Asked only after the check on links, so the user never confirms a removal that would be
    // refused for them.
    if (!ui::prompts().okCancel(
            QStringLiteral("Elimino la tabella e gli elementi ad essa collegata?")))
        return;
    if (EliminaTabellaCollegata(def, nome, errore))
        Imposta(std::move(def));
}

void TComandiDefinizione::ElabAvanzate()
{
    griglia_.setFocus(); // the cell being typed is written
    const bool bloccata = Bloccata();
    TElabAvanForm menu(finestra_.PassoStorico(), finestra_.StoricoConSuccessiva(), Affiancata(),
                       bloccata, ditta_, &widget_);
    // The window may give its own caption for the side-by-side command; an empty text keeps the
    // menu's.
    if (const QString testo = finestra_.TestoAffiancamento(); !testo.isEmpty())
        menu.ButtonAggiungiAffiancata->setText(testo);
    menu.exec();
    // The menu only names the command chosen. A name matching none of the branches below changes
    // nothing.
    const QString comando = menu.Comando;
    TDefinizione def = modello_.Definizione();
    if (comando == QLatin1String("CampiVisibili")) {
        if (finestra_.CampiVisibili(def))
            Imposta(std::move(def));
    } else if (comando == QLatin1String("BloccaQuery")) {
        bool blocco = bloccata;
        TBloccaQForm d(blocco, ditta_, def, &widget_);
        d.exec();
        Imposta(std::move(def));
        VaiARiga(-1);
    } else if (comando == QLatin1String("QueryAffiancata")) {
        // Taken before the definition is replaced, so the cursor can go back to the same row
        // afterwards. If there was no current row, the -1 sends it to the last one.
        const int riga = Riga();
        if (!finestra_.AffiancaQuery(def))
            return;
        Imposta(std::move(def));
        VaiARiga(riga);
    } else if (comando == QLatin1String("TogliQueryAffiancata")) {
        if (!ui::prompts().okCancel(QStringLiteral("Elimino l'ultima query affiancata?")))
            return;
        finestra_.TogliQueryAffiancata(def);
        Imposta(std::move(def));
    } else if (comando == QLatin1String("PassaPrecedente") ||
               comando == QLatin1String("PassaSuccessiva") ||
               comando == QLatin1String("EliminaSuccessiva")) {
        // The history's steps are left wholly to the window: the copy in `def` is not used and
        // Imposta is not called here.
        finestra_.ComandoStorico(comando);
    }
}

} // namespace query
