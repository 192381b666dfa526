/*
 * Builds and runs the two frames of a client's personal-data page: one that shows a stored row and
 * one that edits it. A single table of field definitions drives both, so captions, widgets, grid
 * cells, layout visibility and stored columns stay tied together through hashes keyed by column
 * name. A frame is constructed first, then given its data object and settings by Inizializza, and
 * after that filled from a row. Changes to a code field restart a short timer whose expiry decodes
 * the code into the read-only text beside it. When saving, the edit frame validates its fields and
 * fills a map of column values; the writing is left to the caller.
 */
#include "clients/clienti/frame_clienti_pagina1.h"

#include "clients/clienti/dati_clienti.h"
#include "core/lookup/ricerca_qor.h"
#include "core/text/codice_fiscale.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/memo_limitato.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using core::Collega;

namespace clients {

namespace {

// Picks the widget CostruisciCampi makes in the edit frame: Sesso and Lista both become a combo
// box, Sesso with fixed entries and Lista filled later by Inizializza. The view frame makes a
// check box for Spunta, a memo for Memo and a read-only line for the rest.
enum class Tipo { Testo, Memo, Data, Sesso, Lista, Spunta };
// Which layout shows a field.
enum class Gruppo { Tutti, Standard, Layout1, Infortunistica };

// One row of the field table. Adding a field here creates it in both frames, but the value is
// saved only when Memorizza also names its column. The constructors cast widgets to the class they
// expect for a column, so changing a field's tipo means changing those casts too.
struct Definizione
{
    // Key of the campi, righe and etichette hashes and of the row maps read and written, so it has
    // to be unique in the table and equal to the archive's column name.
    const char* colonna;
    const char* didascalia;     // caption of the view frame
    // With nullptr the edit frame uses didascalia; the lookups set it to give their button an Alt
    // shortcut through the ampersand.
    const char* didascaliaEdit; // of the edit frame, when it differs (the lookups)
    const char* vista;          // object name in the view frame
    const char* edit;           // object name in the edit frame
    // A check box carries its own caption, so the Spunta rows leave this null and get no entry in
    // etichette.
    const char* pulsante;       // caption button of the edit frame
    // Most characters accepted when typing; 0 sets no limit. For a memo it is an upper bound,
    // which Inizializza lowers when the archive's column is shorter.
    int lunghezza;
    Tipo tipo;
    // List name handed to TDatiClienti::Descrizioni; nullptr for a field whose entries do not come
    // from the archive.
    const char* lista;
    // Read by ApplicaLayout, which hides rows but never removes them: a hidden field still takes
    // the loaded value and can still be read on saving.
    Gruppo gruppo;
};

// The page's fields, in the order they are laid out.
const Definizione kCampi[] = {
    {"CODICE", "Codice", nullptr, "EditCodice", "EditCodice", "ButtonCodice", 0, Tipo::Testo,
     nullptr, Gruppo::Tutti},
    {"RAGSOC", "Rag. Soc.", nullptr, "EditRagSoc", "MemoRagSoc", "ButtonRagSoc", 64, Tipo::Memo,
     nullptr, Gruppo::Standard},
    {"COGNOME", "Cognome", nullptr, "EditCognome", "EditCognome", "ButtonCognome", 32, Tipo::Testo,
     nullptr, Gruppo::Layout1},
    {"NOME", "Nome", nullptr, "EditNome", "EditNome", "ButtonNome", 32, Tipo::Testo, nullptr,
     Gruppo::Layout1},
    {"INDIRIZZO", "Indirizzo", nullptr, "EditIndirizzo", "EditIndirizzo", "ButtonIndirizzo", 32,
     Tipo::Testo, nullptr, Gruppo::Tutti},
    {"CAP", "Cap", nullptr, "EditCap", "EditCap", "ButtonCap", 6, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"CITTA", "Città", nullptr, "EditCitta", "EditCitta", "ButtonCitta", 32, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"PROVINCIA", "Prov.", nullptr, "EditProvincia", "EditProvincia", "ButtonProvincia", 4,
     Tipo::Testo, nullptr, Gruppo::Tutti},
    {"SIGLANAZIONE", "Naz.", nullptr, "EditNazione", "EditSiglaNazione", "ButtonSiglaNazione", 4,
     Tipo::Testo, nullptr, Gruppo::Tutti},
    {"PI", "P. IVA", nullptr, "EditPi", "EditPi", "ButtonPi", 11, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"CF", "C. F.", nullptr, "EditCf", "EditCf", "ButtonCf", 16, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"DATANASCITA", "Nato il", nullptr, "EditDataNascita", "EditDataNascita", "ButtonDataNascita",
     0, Tipo::Data, nullptr, Gruppo::Tutti},
    {"LUOGONASCITA", "Luogo Nasc.", nullptr, "EditLuogoNascita", "EditLuogoNascita",
     "ButtonLuogoNascita", 32, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"PROVINCIADINASCITA", "Prov.", nullptr, "EditProvinciaNascita", "EditProvinciaNascita",
     "ButtonProvinciaNascita", 4, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"SESSO", "Sesso", nullptr, "EditSesso", "ComboSesso", "ButtonSesso", 0, Tipo::Sesso, nullptr,
     Gruppo::Tutti},
    {"CELLRICHIAMIEAVVISI", "Cell. rich. e avvisi", nullptr, "EditCellRichiami",
     "EditCellRichiami", "ButtonCellRichiami", 15, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"TELEFONO", "Telefono", nullptr, "EditTelefono", "EditTelefono", "ButtonTelefono", 40,
     Tipo::Testo, nullptr, Gruppo::Tutti},
    {"TELAB", "Tel. Ab.", nullptr, "EditTelAb", "EditTelAb", "ButtonTelAb", 15, Tipo::Testo,
     nullptr, Gruppo::Tutti},
    {"TELUFF", "Tel. Uff.", nullptr, "EditTelUff", "EditTelUff", "ButtonTelUff", 15, Tipo::Testo,
     nullptr, Gruppo::Tutti},
    {"TELCEL", "Tel. Cell.", nullptr, "EditTelCel", "EditTelCel", "ButtonTelCel", 15, Tipo::Testo,
     nullptr, Gruppo::Tutti},
    {"TELFAX", "Tel. Fax", nullptr, "EditTelFax", "EditTelFax", "ButtonTelFax", 15, Tipo::Testo,
     nullptr, Gruppo::Tutti},
    {"INVIATODA", "Inviato da", "In&viato da", "EditInviatoDa", "EditInviatoDa", "ButtonInviatoDa",
     10, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"MEDICOCURANTE", "Med. Cur.", "Me&d. Cur.", "EditMedicoCurante", "EditMedicoCurante",
     "ButtonMedicoCurante", 10, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"NOTE", "Note", nullptr, "EditNote", "MemoNote", "ButtonNote", 0, Tipo::Memo, nullptr,
     Gruppo::Tutti},
    {"DATIINCOMPLETI", "Dati incompleti", nullptr, "CheckDatiIncompleti", "CheckDatiIncompleti",
     nullptr, 0, Tipo::Spunta, nullptr, Gruppo::Tutti},
    {"CONSENSO1RICHIAMI", "Consenso richiami", nullptr, "CheckConsenso1", "CheckConsenso1",
     nullptr, 0, Tipo::Spunta, nullptr, Gruppo::Tutti},
    {"CONSENSO2AVVISOVISITE", "Consenso avv. vis.", nullptr, "CheckConsenso2", "CheckConsenso2",
     nullptr, 0, Tipo::Spunta, nullptr, Gruppo::Tutti},
    {"CONSENSO3VARIE", "Consenso varie", nullptr, "CheckConsenso3", "CheckConsenso3", nullptr, 0,
     Tipo::Spunta, nullptr, Gruppo::Tutti},
    {"DATARICHIAMO", "Data richiamo", nullptr, "EditDataRichiamo", "EditDataRichiamo",
     "ButtonDataRichiamo", 0, Tipo::Data, nullptr, Gruppo::Tutti},
    {"AZIONERICHIAMO", "Azione richiamo", nullptr, "EditAzione", "ComboAzioneRichiamo",
     "ButtonAzioneRichiamo", 0, Tipo::Lista, "AZIONE", Gruppo::Tutti},
    {"MOTIVORICHIAMO", "Motivo richiamo", nullptr, "EditMotivo", "ComboMotivoRichiamo",
     "ButtonMotivoRichiamo", 0, Tipo::Lista, "MOTIVI", Gruppo::Tutti},
    {"NUMEROLIBRETTOSANITARIO", "N. libr. sanitario", nullptr, "EditLibrettoSanitario",
     "EditLibrettoSanitario", "ButtonLibrettoSanitario", 15, Tipo::Testo, nullptr,
     Gruppo::Standard},
    {"STATUS", "Status", nullptr, "EditStatus", "ComboStatus", "ButtonStatus", 0, Tipo::Lista,
     "STATUS", Gruppo::Tutti},
    {"CLASSIFICAZIONE1", "Classificazione 1", nullptr, "EditClass1", "ComboClassificazione1",
     "ButtonClass1", 0, Tipo::Lista, "CLCLI1", Gruppo::Standard},
    {"CLASSIFICAZIONE2", "Classificazione 2", nullptr, "EditClass2", "ComboClassificazione2",
     "ButtonClass2", 0, Tipo::Lista, "CLCLI2", Gruppo::Standard},
    {"ESENZIONE", "Esenzione", nullptr, "EditEsenzione", "EditEsenzione", "ButtonEsenzione", 3,
     Tipo::Testo, nullptr, Gruppo::Standard},
    {"NUMEROASL", "Asl", "As&l", "EditAsl", "EditAsl", "ButtonASL", 0, Tipo::Testo, nullptr,
     Gruppo::Standard},
    {"CODICEREGIONALEMEDICO", "Cod. reg. Medico", nullptr, "EditCodiceRegionaleMedico",
     "EditCodiceRegionaleMedico", "ButtonCodiceRegionaleMedico", 4, Tipo::Testo, nullptr,
     Gruppo::Standard},
    {"EMAIL", "Mail", nullptr, "EditEMail", "EditEMail", "ButtonEMail", 64, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"PEC", "PEC", nullptr, "EditPEC", "EditPEC", "ButtonPEC", 64, Tipo::Testo, nullptr,
     Gruppo::Tutti},
    {"CODICEDESTINATARIO", "SDI", nullptr, "EditCodiceDestinatario", "EditCodiceDestinatario",
     "ButtonCodiceDestinatario", 64, Tipo::Testo, nullptr, Gruppo::Tutti},
    {"NOMEINFORTUNISTICA", "Infortunistica", nullptr, "EditInfortunistica", "ComboInfortunistica",
     "ButtonInfortunistica", 0, Tipo::Lista, "INFORTUNISTICA", Gruppo::Infortunistica},
    {"INTESTATARIO", "Intestatario", nullptr, "EditIntestatario", "EditIntestatario",
     "ButtonIntestatario", 10, Tipo::Testo, nullptr, Gruppo::Layout1},
    {"PERSONACOLLEGATA", "Persona coll.", nullptr, "EditPersonaCollegata", "EditPersonaCollegata",
     "ButtonPersonaCollegata", 10, Tipo::Testo, nullptr, Gruppo::Layout1},
};

// The fields whose caption button, on the edit frame, opens their lookup instead of focusing
// the field.
const char* const kConRicerca[] = {"INVIATODA", "MEDICOCURANTE", "NUMEROASL", "INTESTATARIO",
                                   "PERSONACOLLEGATA"};

// Decides who owns the click of a caption button in the edit frame. For a column listed here
// CostruisciCampi connects nothing, and the constructor has to connect the button to its lookup; a
// column added to the list without that connection would have a dead button.
bool ConRicerca(const QString& colonna)
{
    return std::any_of(std::begin(kConRicerca), std::end(kConRicerca),
                       [&colonna](const char* c) { return colonna == QLatin1String(c); });
}

// The fields written in capitals with "ForzaMaiuscoloCli".
const char* const kMaiuscoli[] = {"INDIRIZZO",
                                  "CAP",
                                  "PROVINCIA",
                                  "CITTA",
                                  "PI",
                                  "CF",
                                  "LUOGONASCITA",
                                  "CELLRICHIAMIEAVVISI",
                                  "TELEFONO",
                                  "TELAB",
                                  "TELUFF",
                                  "TELCEL",
                                  "TELFAX",
                                  "INVIATODA",
                                  "MEDICOCURANTE",
                                  "NUMEROLIBRETTOSANITARIO",
                                  "ESENZIONE",
                                  "NUMEROASL",
                                  "CODICEREGIONALEMEDICO",
                                  "EMAIL",
                                  "PROVINCIADINASCITA",
                                  "PEC",
                                  "CODICEDESTINATARIO",
                                  "SIGLANAZIONE",
                                  "COGNOME",
                                  "NOME",
                                  "INTESTATARIO",
                                  "PERSONACOLLEGATA"};

// Decoded texts beside a code, taking what is left of their row.
QLineEdit* StaticoInRiga(QWidget* parent, QHBoxLayout* riga, const char* nome)
{
    // The stretch of 1 equals the one given to the code field, so the two share the width of the
    // row. Successive calls on one row place the texts from left to right in call order.
    QLineEdit* s = core::Statico(nome, parent);
    riga->addWidget(s, 1);
    return s;
}

// Reads a field of either frame as text whatever its widget, so Memorizza can go by column name
// alone. A check box gives "1" or "0", never an empty text, and a widget of another class gives an
// empty one.
QString Testo(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QCheckBox*>(w))
        return s->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

// The counterpart of Testo, used to load, empty and reset fields. On a line edit a text that
// differs from the present one emits textChanged, which is what starts the delayed decoding of a
// code; setting the same text again emits nothing and leaves the decoded name as it is.
void ImpostaTesto(QWidget* w, const QString& t)
{
    if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(t);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A stored value the list no longer offers is kept: shown, and written back as it is.
        if (!t.isEmpty() && c->findText(t) < 0)
            c->addItem(t);
        // An empty value selects the blank entry when the list has one. Otherwise findText gives
        // -1, which leaves the combo without a selection, and its current text is again empty.
        c->setCurrentIndex(c->findText(t));
    } else if (auto* s = qobject_cast<QCheckBox*>(w))
        s->setChecked(t == QStringLiteral("1"));
}

// Gives back both the verdict and the date read. `data` is assigned even when the text is refused,
// so a caller may use it only after true.
bool DataValida(const QString& testo, QDate& data)
{
    const core::DataLetta letta = core::LeggiData(testo);
    data = letta.data;
    return letta.ok();
}

// Builds the fields of one frame into `griglia`: `edit` chooses the entry widgets.
void CostruisciCampi(QWidget* frame, QGridLayout* griglia, bool edit,
                     QHash<QString, QWidget*>& campi, QHash<QString, QWidget*>& righe,
                     QHash<QString, QPushButton*>& etichette)
{
    // Counts half-rows of a two-column grid: n / 2 is the grid row and n % 2 the column.
    int n = 0;
    for (const Definizione& d : kCampi) {
        const QString colonna = QLatin1String(d.colonna);
        auto* riga = new QWidget(frame);
        // The row gets a name of its own, so that it can be told from the field inside it. The
        // accident-insurance row is renamed by the constructors.
        riga->setObjectName(QStringLiteral("Riga") + colonna);
        auto* l = new QHBoxLayout(riga);
        l->setContentsMargins(0, 0, 0, 0);
        const QString didascalia =
            QString::fromUtf8(edit && d.didascaliaEdit ? d.didascaliaEdit : d.didascalia);
        QWidget* campo = nullptr;
        if (d.tipo == Tipo::Spunta) {
            auto* s = new QCheckBox(didascalia, riga);
            // Keeps the box at its normal colours while mouse clicks pass through it, so a click
            // on the view page does not change the shown value.
            if (!edit)
                s->setAttribute(Qt::WA_TransparentForMouseEvents);
            campo = s;
        } else {
            auto* b = new QPushButton(didascalia, riga);
            b->setObjectName(d.pulsante ? QString::fromLatin1(d.pulsante)
                                        : QStringLiteral("Label") + colonna);
            // On the view page the caption is a speed button: a click gives its field the
            // keyboard, and Tab passes it by as it passes every speed button.
            if (!edit)
                core::SenzaFuoco(b)->setFlat(true);
            b->setMinimumWidth(110);
            l->addWidget(b);
            // Kept so that Etichette can replace a caption and the edit constructor can find the
            // lookup buttons by column.
            etichette.insert(colonna, b);
            // The view frame turns dates, lists and the sex into plain read-only text too: it
            // shows what is stored and needs neither list entries nor date entry.
            if (!edit || d.tipo == Tipo::Testo) {
                if (d.tipo == Tipo::Memo) {
                    auto* m = new core::TMemoTesto(riga);
                    m->setReadOnly(!edit);
                    m->setMaximumHeight(48);
                    campo = m;
                } else {
                    auto* e = new core::TCampoTesto(riga);
                    // The client code is read-only even in the edit frame: it identifies the row
                    // being written and is set by SettaPerInserimento or SettaPerEditazione.
                    e->setReadOnly(!edit || colonna == QStringLiteral("CODICE"));
                    // The limit applies to the edit frame only; the view has to show a stored
                    // value whole even when it is longer than what may be typed now.
                    if (edit && d.lunghezza > 0)
                        e->setMaxLength(d.lunghezza);
                    campo = e;
                }
            } else if (d.tipo == Tipo::Data) {
                campo = new core::TEditData(riga);
            } else if (d.tipo == Tipo::Memo) {
                auto* m = new core::TMemoTesto(riga);
                m->setMaximumHeight(48);
                campo = m;
            } else {
                auto* c = new QComboBox(riga);
                // The blank first entry stands for no sex given and is the one that index 0
                // selects for a new client. The other lists are still empty at this point, because
                // the data object arrives with Inizializza.
                if (d.tipo == Tipo::Sesso)
                    c->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
                campo = c;
            }
            // Clicking a caption focuses its field, except for the lookup columns of the edit
            // frame. There a second handler would move the focus while the lookup is being opened.
            if (!edit || !ConRicerca(colonna))
                Collega(b, &QPushButton::clicked, campo,
                        [campo] { campo->setFocus(Qt::OtherFocusReason); });
        }
        campo->setObjectName(QLatin1String(edit ? d.edit : d.vista));
        l->addWidget(campo, 1);
        campi.insert(colonna, campo);
        righe.insert(colonna, riga);
        const bool lungo = d.tipo == Tipo::Memo;
        // A memo takes a whole grid row. An odd n is first rounded up, so the memo never shares a
        // row with a short field. Example: CODICE goes to row 0, column 0 and leaves n at 1;
        // RAGSOC rounds it to 2, fills row 1 and leaves 4; COGNOME then lands in row 2, column 0,
        // and NOME beside it.
        if (lungo) {
            n += n % 2;
            griglia->addWidget(riga, n / 2, 0, 1, 2);
            n += 2;
        } else {
            griglia->addWidget(riga, n / 2, n % 2);
            ++n;
        }
    }
}

// The column must be one of kCampi: value() gives a null pointer for an unknown name and it is
// used at once. The cast holds because CostruisciCampi gives each row a QHBoxLayout.
QHBoxLayout* RigaDi(const QHash<QString, QWidget*>& righe, const char* colonna)
{
    return static_cast<QHBoxLayout*>(righe.value(QLatin1String(colonna))->layout());
}

// What a layout shows: the health fields in the standard layout, surname, name, holder and
// linked person in layout 1.
void ApplicaLayout(const QHash<QString, QWidget*>& righe, const TImpostazioniPagina1& imp)
{
    // Works on whole rows, so caption, field and decoded texts appear and vanish together. With
    // Layout1 on, COGNOME and INTESTATARIO are shown while RAGSOC and NUMEROASL are hidden;
    // NOMEINFORTUNISTICA follows its own setting in either layout.
    for (const Definizione& d : kCampi) {
        QWidget* riga = righe.value(QLatin1String(d.colonna));
        switch (d.gruppo) {
        case Gruppo::Tutti:
            break;
        case Gruppo::Standard:
            riga->setVisible(!imp.Layout1);
            break;
        case Gruppo::Layout1:
            riga->setVisible(imp.Layout1);
            break;
        case Gruppo::Infortunistica:
            riga->setVisible(imp.Infortunistica);
            break;
        }
    }
}

void Etichette(const QHash<QString, QPushButton*>& etichette, const TImpostazioniPagina1& imp)
{
    // An empty setting keeps the caption from the field table, so an installation that never set
    // these labels still has readable ones.
    if (!imp.EtichettaClass1.isEmpty())
        etichette.value(QStringLiteral("CLASSIFICAZIONE1"))->setText(imp.EtichettaClass1);
    if (!imp.EtichettaClass2.isEmpty())
        etichette.value(QStringLiteral("CLASSIFICAZIONE2"))->setText(imp.EtichettaClass2);
}

void TimerDi(QTimer& t, int ms)
{
    // Single shot, so each change of a code leads to at most one decoding; without it the query
    // would repeat at every interval until the timer was stopped.
    t.setSingleShot(true);
    t.setInterval(ms);
}

// The holder's decoded name: yellow when another client pays, the window's colour when the
// client pays for himself.
void ColoraIntestatario(QLineEdit* statico, const QString& intestatario, const QString& codice)
{
    // Compares codes, not names, and treats an empty holder as the client himself. With client
    // 100, holder 250 gives yellow, while holder 100 or none removes the style.
    statico->setStyleSheet(!intestatario.isEmpty() && intestatario != codice
                               ? QStringLiteral("background-color: yellow;")
                               : QString());
}

// A person's code decoded into his name's field; false when it is no person's.
bool DecodificaPersonaIn(TDatiClienti* dati, const QLineEdit* codice, QLineEdit* nome)
{
    QString r;
    // Without a data object, that is before Inizializza, nothing is looked up and the result is
    // false. The name is left alone on failure, since the change of the code has already emptied
    // it.
    const bool trovato = dati && dati->DecodificaPersona(codice->text(), r);
    if (trovato)
        nome->setText(r);
    return trovato;
}

// The exit of a code field: an empty field or a code that decodes passes; another is warned of
// and emptied.
template <class Decodifica>
bool UscitaCodiceNoto(QLineEdit* campo, Decodifica decodifica, const QString& avviso)
{
    // Decodes at once instead of waiting for the timer, so leaving the field quickly cannot get
    // past the check. A code that decodes also fills in its name here. The order matters: an empty
    // field is accepted without asking the archive, because the decoders answer false for an empty
    // code.
    if (campo->text().isEmpty() || decodifica())
        return true;
    core::AvvisoSulCampoInUscita(campo, avviso);
    // Emptying the field emits textChanged, which clears the decoded text and restarts the timer;
    // that later decoding finds an empty code and writes nothing.
    campo->clear();
    return false;
}

} // namespace

// Gathers what both frames need to choose layout, captions and buttons. The switches compare with
// an exact text, and Impostazione gives an empty one for an absent setting, so whatever is missing
// counts as off and leaves the standard layout.
TImpostazioniPagina1 TImpostazioniPagina1::Leggi(TDatiClienti& dati,
                                                 const QString& attivaContabilita)
{
    TImpostazioniPagina1 i;
    i.Layout1 = dati.Impostazione(QStringLiteral("TipoSchedaClienti")) == QStringLiteral("1");
    i.Contabilita = attivaContabilita == QStringLiteral("Si");
    i.Infortunistica =
        dati.Impostazione(QStringLiteral("CollInfortunistica")) == QStringLiteral("1");
    i.Maiuscolo = dati.Impostazione(QStringLiteral("ForzaMaiuscoloCli")) == QStringLiteral("1");
    i.EtichettaClass1 = dati.Impostazione(QStringLiteral("PersEticClass1"));
    i.EtichettaClass2 = dati.Impostazione(QStringLiteral("PersEticClass2"));
    return i;
}

// ---------------------------------------------------------------------------------------------
// The delayed decodings

void TDecodifichePagina1::CreaDecodificati(QWidget* frame, const QHash<QString, QWidget*>& righe)
{
    // Adds the decoded texts to rows that already exist, so it runs after CostruisciCampi and
    // before AvviaDecodifiche, which hands these pointers to its connections.
    StaticRagSocInviatoDa =
        StaticoInRiga(frame, RigaDi(righe, "INVIATODA"), "StaticRagSocInviatoDa");
    StaticRagSocMedicoCurante =
        StaticoInRiga(frame, RigaDi(righe, "MEDICOCURANTE"), "StaticRagSocMedicoCurante");
    StaticDescrizioneAsl =
        StaticoInRiga(frame, RigaDi(righe, "NUMEROASL"), "StaticDescrizioneAsl");
    // Second text on the same row: the health authority's number is followed by its description
    // and then by this code, both filled by one decoding.
    StaticCodiceIstat = StaticoInRiga(frame, RigaDi(righe, "NUMEROASL"), "StaticCodiceIstat");
    StaticIntestatario = StaticoInRiga(frame, RigaDi(righe, "INTESTATARIO"), "StaticIntestatario");
    StaticPersonaCollegata =
        StaticoInRiga(frame, RigaDi(righe, "PERSONACOLLEGATA"), "StaticPersonaCollegata");
}

// Wires each code field to its timer and each timer to its decoder. The field and decoded-text
// pointers must be set before the call, since the connections copy them as they are now. It is
// meant to run once per frame: a second call would connect everything twice.
void TDecodifichePagina1::AvviaDecodifiche(QObject* frame)
{
    TimerDi(TimerInviatoDa, 400);
    TimerDi(TimerMedico, 400);
    TimerDi(TimerAsl, 400);
    TimerDi(TimerIntestatario, 200);
    TimerDi(TimerPersonaCollegata, 200);
    TimerInviatoDa.setObjectName(QStringLiteral("TimerInviatoDa"));
    TimerMedico.setObjectName(QStringLiteral("TimerMedico"));
    TimerAsl.setObjectName(QStringLiteral("TimerAsl"));
    TimerIntestatario.setObjectName(QStringLiteral("TimerIntestatario"));
    TimerPersonaCollegata.setObjectName(QStringLiteral("TimerPersonaCollegata"));
    // The frame's own, as its other delayed work is (the frames derive from this class after
    // their widget base, so the timers go before the frame's children are deleted).
    for (QTimer* t :
         {&TimerInviatoDa, &TimerMedico, &TimerAsl, &TimerIntestatario, &TimerPersonaCollegata})
        t->setParent(frame);
    // Makes one code field wait for a pause in the typing. Each change stops the timer, empties
    // the old decoded texts so that no name stands beside a code it does not belong to, and starts
    // the wait again. With 400 ms and two characters typed 150 ms apart, the first wait is
    // cancelled and one query runs 550 ms after the first character, on the whole code.
    const auto cambio = [frame](QLineEdit* codice, QTimer* timer, QList<QLineEdit*> decodificati) {
        Collega(codice, &QLineEdit::textChanged, frame, [timer, decodificati] {
            timer->stop();
            for (QLineEdit* d : decodificati)
                d->clear();
            timer->start();
        });
    };
    cambio(EditInviatoDa, &TimerInviatoDa, {StaticRagSocInviatoDa});
    cambio(EditMedicoCurante, &TimerMedico, {StaticRagSocMedicoCurante});
    cambio(EditAsl, &TimerAsl, {StaticDescrizioneAsl, StaticCodiceIstat});
    cambio(EditIntestatario, &TimerIntestatario, {StaticIntestatario});
    cambio(EditPersonaCollegata, &TimerPersonaCollegata, {StaticPersonaCollegata});
    Collega(&TimerInviatoDa, &QTimer::timeout, frame, [this] { DecodificaInviato(); });
    Collega(&TimerMedico, &QTimer::timeout, frame, [this] { DecodificaMedico(); });
    Collega(&TimerAsl, &QTimer::timeout, frame, [this] { DecodificaAsl(); });
    Collega(&TimerIntestatario, &QTimer::timeout, frame, [this] { DecodificaIntestatario(); });
    Collega(&TimerPersonaCollegata, &QTimer::timeout, frame,
            [this] { DecodificaPersonaCollegata(); });
}

// Called both by the timer, which ignores the result, and by EditInviatoDaExit, which refuses the
// code when it is false. Nothing is warned of here, so pausing on a half-typed code stays silent.
bool TDecodifichePagina1::DecodificaInviato()
{
    return DecodificaPersonaIn(dati_, EditInviatoDa, StaticRagSocInviatoDa);
}

bool TDecodifichePagina1::DecodificaMedico()
{
    return DecodificaPersonaIn(dati_, EditMedicoCurante, StaticRagSocMedicoCurante);
}

// Goes through local strings so that the two texts change together and only when the authority was
// found. The timer ignores the result; EditAslExit uses it to decide whether the number may stay.
bool TDecodifichePagina1::DecodificaAsl()
{
    QString d, i;
    const bool trovato = dati_ && dati_->DecodificaAsl(EditAsl->text(), d, i);
    if (trovato) {
        StaticDescrizioneAsl->setText(d);
        StaticCodiceIstat->setText(i);
    }
    return trovato;
}

// Colours the name before looking it up, so the colour depends on the two codes alone and is set
// even when the holder's code is unknown. The timer runs after the code that filled the fields has
// returned, so for a changed holder the comparison is made with the client code of the same row.
void TDecodifichePagina1::DecodificaIntestatario()
{
    const QString intestatario = EditIntestatario->text();
    ColoraIntestatario(StaticIntestatario, intestatario, EditCodice->text());
    QString r;
    if (dati_ && dati_->DecodificaCliente(intestatario, r))
        StaticIntestatario->setText(r);
}

// Returns nothing because no exit check depends on it: an unknown code just leaves the name empty
// while typing, and in layout 1 Memorizza refuses it.
void TDecodifichePagina1::DecodificaPersonaCollegata()
{
    QString r;
    if (dati_ && dati_->DecodificaCliente(EditPersonaCollegata->text(), r))
        StaticPersonaCollegata->setText(r);
}

// ---------------------------------------------------------------------------------------------
// View frame

TFrameClientiPagina1Edit1::TFrameClientiPagina1Edit1(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameClientiPagina1Edit1_1"));
    auto* l = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    // The false argument asks for the read-only widgets. The three hashes filled here serve every
    // later step of the constructor, which is why it comes first.
    CostruisciCampi(this, g, false, campi_, righe_, etichette_);
    l->addLayout(g, 1);
    // The unchecked cast relies on the column existing in kCampi and on its widget being a line
    // edit, which in the view frame holds for all but the memos and the check boxes.
    const auto linea = [this](const char* c) {
        return static_cast<QLineEdit*>(campi_.value(QLatin1String(c)));
    };
    EditCodice = linea("CODICE");
    EditInviatoDa = linea("INVIATODA");
    EditMedicoCurante = linea("MEDICOCURANTE");
    EditAsl = linea("NUMEROASL");
    EditIntestatario = linea("INTESTATARIO");
    EditPersonaCollegata = linea("PERSONACOLLEGATA");
    CreaDecodificati(this, righe_);
    // The row built by CostruisciCampi doubles as this panel. Only its object name changes; the
    // hash still finds it under the column, so ApplicaLayout goes on showing or hiding it.
    PanelInfortunistica = righe_.value(QStringLiteral("NOMEINFORTUNISTICA"));
    PanelInfortunistica->setObjectName(QStringLiteral("PanelInfortunistica"));

    PanelPulsantiC = new QWidget(this);
    PanelPulsantiC->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(PanelPulsantiC);
    ButtonNuovo = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", PanelPulsantiC));
    ButtonEdita = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Edita &X"), "ButtonEdita", PanelPulsantiC));
    ButtonElimina = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", PanelPulsantiC));
    ButtonRicerche = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", PanelPulsantiC));
    ButtonTerapie = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Tera&pie"), "ButtonTerapie", PanelPulsantiC));
    ButtonStampa = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Stampa"), "ButtonStampa", PanelPulsantiC));
    ButtonSMS = core::Disposto(
        lp, core::Pulsante(QStringLiteral("In&via SMS"), "ButtonSMS", PanelPulsantiC));
    ButtonAggRete =
        core::Disposto(lp, core::Pulsante(QStringLiteral("↻"), "ButtonAggRete", PanelPulsantiC));
    ButtonAggRete->setToolTip(QStringLiteral("Aggiorna"));
    ButtonChiudi = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", PanelPulsantiC));
    ButtonRitorna = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Ri&torna"), "ButtonRitorna", PanelPulsantiC));
    // Starts hidden and appears only when AbilitaRitorno asks for it.
    ButtonRitorna->hide();
    lp->addStretch();
    ButtonPagina2 = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Pagina &2"), "ButtonPagina2", PanelPulsantiC));
    ButtonProponiCF = new QPushButton(QStringLiteral("Proponi"), this);
    ButtonProponiCF->setObjectName(QStringLiteral("ButtonProponiCF"));
    // Placed in the fiscal code's own row, after the field, so it follows that row in the grid.
    RigaDi(righe_, "CF")->addWidget(ButtonProponiCF);
    l->addWidget(PanelPulsantiC);

    // Last, because the connections need the code fields and the decoded texts assigned above.
    AvviaDecodifiche(this);
}

// Has to run before the frame is shown with data: until dati_ is set the decoders answer false,
// and until the settings are applied the rows of both layouts are visible. Only the pointer is
// kept, so the data object must live as long as the frame can decode.
void TFrameClientiPagina1Edit1::Inizializza(TDatiClienti* dati,
                                            const TImpostazioniPagina1& impostazioni)
{
    dati_ = dati;
    imp_ = impostazioni;
    ButtonPagina2->setEnabled(imp_.Contabilita);
    Etichette(etichette_, imp_);
    ApplicaLayout(righe_, imp_);
}

void TFrameClientiPagina1Edit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonRicerche, ButtonTerapie,
                           ButtonStampa, ButtonChiudi, ButtonRitorna, ButtonAggRete, ButtonSMS})
        b->setEnabled(abilita);
    // The second page exists only with accounting on. Without this test, enabling the other
    // buttons again would also open a page that Inizializza had closed.
    if (imp_.Contabilita)
        ButtonPagina2->setEnabled(abilita);
}

// Turns the page into a read-only consultation by disabling the actions and leaving the ways out
// alone. A later AbilitaControlli(true) would enable these buttons again, so the order of the two
// calls matters.
void TFrameClientiPagina1Edit1::SettaPerConsultazione()
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonRicerche, ButtonTerapie,
                           ButtonStampa, ButtonPagina2})
        b->setEnabled(false);
    ButtonAggRete->hide();
}

void TFrameClientiPagina1Edit1::AbilitaRitorno(bool visibile)
{
    ButtonRitorna->setVisible(visibile);
}

void TFrameClientiPagina1Edit1::DisabilitaRefresh()
{
    ButtonAggRete->hide();
}

// Fills each field from the row by column name. The hash gives no fixed order, which does no harm:
// decodings wait for their timers, and those fire only after the whole row is in place. A column
// absent from the row is passed on as an empty QVariant, so the previous client's value is
// replaced too.
void TFrameClientiPagina1Edit1::Mostra(const QVariantMap& riga)
{
    for (auto it = campi_.cbegin(); it != campi_.cend(); ++it)
        ImpostaTesto(it.value(), core::TestoValore(riga.value(it.key())));
}

// ---------------------------------------------------------------------------------------------
// Edit frame

TFrameClientiPagina1Edit2::TFrameClientiPagina1Edit2(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameClientiPagina1Edit2_1"));
    auto* l = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    // With true the same table gives the entry widgets. The casts below rely on the tipo of each
    // column: line edits for Testo, combo boxes for Sesso and Lista, check boxes for Spunta.
    CostruisciCampi(this, g, true, campi_, righe_, etichette_);
    l->addLayout(g, 1);
    const auto linea = [this](const char* c) {
        return static_cast<QLineEdit*>(campi_.value(QLatin1String(c)));
    };
    const auto lista = [this](const char* c) {
        return static_cast<QComboBox*>(campi_.value(QLatin1String(c)));
    };
    const auto spunta = [this](const char* c) {
        return static_cast<QCheckBox*>(campi_.value(QLatin1String(c)));
    };
    EditCodice = linea("CODICE");
    EditCognome = linea("COGNOME");
    EditNome = linea("NOME");
    EditIndirizzo = linea("INDIRIZZO");
    EditCap = linea("CAP");
    EditCitta = linea("CITTA");
    EditProvincia = linea("PROVINCIA");
    EditSiglaNazione = linea("SIGLANAZIONE");
    EditPi = linea("PI");
    EditCf = linea("CF");
    EditLuogoNascita = linea("LUOGONASCITA");
    EditProvinciaNascita = linea("PROVINCIADINASCITA");
    EditCellRichiami = linea("CELLRICHIAMIEAVVISI");
    EditTelefono = linea("TELEFONO");
    EditTelAb = linea("TELAB");
    EditTelUff = linea("TELUFF");
    EditTelCel = linea("TELCEL");
    EditTelFax = linea("TELFAX");
    EditInviatoDa = linea("INVIATODA");
    EditMedicoCurante = linea("MEDICOCURANTE");
    EditLibrettoSanitario = linea("NUMEROLIBRETTOSANITARIO");
    EditEsenzione = linea("ESENZIONE");
    EditAsl = linea("NUMEROASL");
    EditCodiceRegionaleMedico = linea("CODICEREGIONALEMEDICO");
    EditEMail = linea("EMAIL");
    EditPEC = linea("PEC");
    EditCodiceDestinatario = linea("CODICEDESTINATARIO");
    EditIntestatario = linea("INTESTATARIO");
    EditPersonaCollegata = linea("PERSONACOLLEGATA");
    MemoRagSoc = static_cast<QPlainTextEdit*>(campi_.value(QStringLiteral("RAGSOC")));
    MemoNote = static_cast<QPlainTextEdit*>(campi_.value(QStringLiteral("NOTE")));
    // Date columns get a TEditData in this frame, unlike the view frame, where the same columns
    // are plain text lines.
    EditDataNascita = static_cast<core::TEditData*>(campi_.value(QStringLiteral("DATANASCITA")));
    EditDataRichiamo = static_cast<core::TEditData*>(campi_.value(QStringLiteral("DATARICHIAMO")));
    ComboSesso = lista("SESSO");
    ComboAzioneRichiamo = lista("AZIONERICHIAMO");
    ComboMotivoRichiamo = lista("MOTIVORICHIAMO");
    ComboStatus = lista("STATUS");
    ComboClassificazione1 = lista("CLASSIFICAZIONE1");
    ComboClassificazione2 = lista("CLASSIFICAZIONE2");
    ComboInfortunistica = lista("NOMEINFORTUNISTICA");
    CheckDatiIncompleti = spunta("DATIINCOMPLETI");
    CheckConsenso1 = spunta("CONSENSO1RICHIAMI");
    CheckConsenso2 = spunta("CONSENSO2AVVISOVISITE");
    CheckConsenso3 = spunta("CONSENSO3VARIE");
    // Needs the rows built above and comes before AvviaDecodifiche, as in the view frame.
    CreaDecodificati(this, righe_);
    PanelInfortunistica = righe_.value(QStringLiteral("NOMEINFORTUNISTICA"));
    PanelInfortunistica->setObjectName(QStringLiteral("PanelInfortunistica"));
    ButtonInviatoDa = etichette_.value(QStringLiteral("INVIATODA"));
    ButtonMedicoCurante = etichette_.value(QStringLiteral("MEDICOCURANTE"));
    ButtonASL = etichette_.value(QStringLiteral("NUMEROASL"));
    ButtonIntestatario = etichette_.value(QStringLiteral("INTESTATARIO"));
    ButtonPersonaCollegata = etichette_.value(QStringLiteral("PERSONACOLLEGATA"));
    // The lookup buttons open the lookup (their fields are in kConRicerca).
    Collega(ButtonInviatoDa, &QPushButton::clicked, this,
            &TFrameClientiPagina1Edit2::ButtonInviatoDaClick);
    Collega(ButtonMedicoCurante, &QPushButton::clicked, this,
            &TFrameClientiPagina1Edit2::ButtonMedicoCuranteClick);
    Collega(ButtonASL, &QPushButton::clicked, this, &TFrameClientiPagina1Edit2::ButtonASLClick);
    Collega(ButtonIntestatario, &QPushButton::clicked, this,
            &TFrameClientiPagina1Edit2::ButtonIntestatarioClick);
    Collega(ButtonPersonaCollegata, &QPushButton::clicked, this,
            &TFrameClientiPagina1Edit2::ButtonPersonaCollegataClick);

    auto* pulsanti = new QWidget(this);
    pulsanti->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(pulsanti);
    ButtonMemorizza = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", pulsanti));
    ButtonAnnulla =
        core::Disposto(lp, core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", pulsanti));
    lp->addStretch();
    ButtonPagina2 =
        core::Disposto(lp, core::Pulsante(QStringLiteral("Pagina &2"), "ButtonPagina2", pulsanti));
    l->addWidget(pulsanti);
    ButtonProponiCF = new QPushButton(QStringLiteral("Proponi"), this);
    ButtonProponiCF->setObjectName(QStringLiteral("ButtonProponiCF"));
    RigaDi(righe_, "CF")->addWidget(ButtonProponiCF);
    Collega(ButtonProponiCF, &QPushButton::clicked, this,
            &TFrameClientiPagina1Edit2::ButtonProponiCFClick);

    // Run once the code fields and their decoded texts exist, because the connections store those
    // pointers.
    AvviaDecodifiche(this);
    // These fields are checked when the focus leaves them, in FiltroEventi. The holder and the
    // linked person are not among them: their codes are checked by Memorizza, and only in layout
    // 1.
    for (QWidget* w : {EditInviatoDa, EditMedicoCurante, EditAsl, EditCf})
        w->installEventFilter(this);
}

// Completes the frame with what depends on the archive and the settings: list entries, length
// limits, captions, layout and capitals. Call it once, before SettaPerInserimento or
// SettaPerEditazione. It adds entries and connections without removing earlier ones, so a second
// call would double the lists.
void TFrameClientiPagina1Edit2::Inizializza(TDatiClienti* dati,
                                            const TImpostazioniPagina1& impostazioni)
{
    dati_ = dati;
    imp_ = impostazioni;
    ButtonPagina2->setEnabled(imp_.Contabilita);
    for (QComboBox* c : {ComboStatus, ComboMotivoRichiamo, ComboAzioneRichiamo,
                         ComboClassificazione1, ComboClassificazione2}) {
        // Finds the list belonging to a combo by matching its object name with the edit name in
        // the field table, so the link between widget and archive list is kept in one place.
        for (const Definizione& d : kCampi)
            if (QLatin1String(d.edit) == c->objectName()) {
                QStringList voci = dati_->Descrizioni(QLatin1String(d.lista));
                // These lists are shown in alphabetical order, not in the order Descrizioni gives;
                // the accident-insurance list below keeps the order it is read in.
                voci.sort();
                // The blank entry goes in after the sort and ahead of the others, so it is always
                // index 0, the one SettaPerInserimento selects for a new client.
                c->addItem(QString());
                c->addItems(voci);
            }
    }
    if (imp_.Infortunistica) {
        ComboInfortunistica->addItem(QString());
        ComboInfortunistica->addItems(dati_->Descrizioni(QStringLiteral("INFORTUNISTICA")));
    }
    // A memo with a length (the name) takes at most that, and never more than its column.
    for (const Definizione& d : kCampi) {
        // NOTE has length 0 and is passed over. For RAGSOC the table says 64: a column of 50
        // characters lowers the limit to 50, while a column of 100 leaves it at 64.
        if (d.tipo == Tipo::Memo && d.lunghezza > 0)
            core::LimitaMemo(*static_cast<QPlainTextEdit*>(campi_.value(QLatin1String(d.colonna))),
                             dati_->LunghezzaCampo(QLatin1String(d.colonna), d.lunghezza));
    }
    Etichette(etichette_, imp_);
    ApplicaLayout(righe_, imp_);
    if (imp_.Maiuscolo) {
        for (const char* c : kMaiuscoli) {
            // Each name in kMaiuscoli must be a column whose edit widget is a line edit; for
            // another one the cast gives null, and null would be passed to the connection.
            auto* e = qobject_cast<QLineEdit*>(campi_.value(QLatin1String(c)));
            // textEdited comes only from the user's typing, not from setText. So the handler does
            // not call itself, and values loaded from the archive keep their letter case until
            // someone edits them.
            Collega(e, &QLineEdit::textEdited, this, [e](const QString& t) {
                // setText moves the cursor to the end, so without restoring it a letter typed in
                // the middle of a word would send the next one to the end of the field.
                const int cursore = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursore);
            });
        }
        // In the memos only the letters a to z become capitals: accented ones stay as typed.
        for (QPlainTextEdit* m : {MemoRagSoc, MemoNote})
            m->installEventFilter(this);
    }
}

// Does two jobs: capitals while typing in the memos, and the checks on leaving a code field. The
// memos reach it only when the capitals setting made Inizializza install the filter, so the
// setting is not tested again here.
bool TFrameClientiPagina1Edit2::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == MemoRagSoc || o == MemoNote)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (t.size() == 1 && t.at(0) >= QLatin1Char('a') && t.at(0) <= QLatin1Char('z')) {
            // Inserts the capital in place of the typed letter, replacing any selection as typing
            // would, and consumes the key; if the event went on, the memo would add the small
            // letter as well.
            static_cast<QPlainTextEdit*>(o)->insertPlainText(t.toUpper());
            return true;
        }
    }
    // A refusing check hands the keyboard back once the field has handled its focus-out.
    if (e->type() == QEvent::FocusOut) {
        // The results of the checks are ignored: a refusal has already warned the user, and the
        // focus event goes on to the base class either way, so that the field can finish losing
        // the focus.
        if (o == EditInviatoDa)
            EditInviatoDaExit();
        else if (o == EditMedicoCurante)
            EditMedicoCuranteExit();
        else if (o == EditAsl)
            EditAslExit();
        else if (o == EditCf)
            EditCfExit();
    }
    return core::TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Locks saving, cancelling and these lookups together, for example while other work is going on.
// As in the view frame, the second page is enabled again only when accounting is on.
void TFrameClientiPagina1Edit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonMemorizza, ButtonAnnulla, ButtonInviatoDa, ButtonMedicoCurante, ButtonASL})
        b->setEnabled(abilita);
    if (imp_.Contabilita)
        ButtonPagina2->setEnabled(abilita);
}

// Empties the frame for a new client and puts in the code already assigned to it. The hidden
// values are cleared too; otherwise the names and the holder of the client edited before would be
// saved with the new one.
void TFrameClientiPagina1Edit2::SettaPerInserimento(const QString& codice)
{
    // Each client starts with the VAT number warning not yet given.
    AvvisoPartitaIva = false;
    for (QWidget* w : campi_) {
        // Index 0 is the blank entry of a filled list. On a combo with no entries Qt leaves the
        // index at -1, which reads as empty text as well.
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(0);
        else
            ImpostaTesto(w, {});
    }
    // After the loop, since the loop has emptied this field along with the others.
    EditCodice->setText(codice);
    CognomeNascosto.clear();
    NomeNascosto.clear();
    IntestatarioNascosto.clear();
    PersonaCollegataNascosta.clear();
    // A new client pays for himself.
    if (imp_.Layout1) {
        EditIntestatario->setText(codice);
        EditSiglaNazione->setText(QStringLiteral("IT"));
    }
}

// Loads a stored row for editing. Each field of the table is set, hidden ones included, so a value
// the current layout does not show is still there when Memorizza reads it back.
void TFrameClientiPagina1Edit2::SettaPerEditazione(const QVariantMap& riga)
{
    AvvisoPartitaIva = false;
    for (const Definizione& d : kCampi) {
        const QString colonna = QLatin1String(d.colonna);
        ImpostaTesto(campi_.value(colonna), core::TestoValore(riga.value(colonna)));
    }
    // Kept apart from the widgets for the standard layout, where Memorizza writes these copies and
    // not the contents of the hidden fields.
    CognomeNascosto = riga.value(QStringLiteral("COGNOME")).toString();
    NomeNascosto = riga.value(QStringLiteral("NOME")).toString();
    IntestatarioNascosto = riga.value(QStringLiteral("INTESTATARIO")).toString();
    PersonaCollegataNascosta = riga.value(QStringLiteral("PERSONACOLLEGATA")).toString();
}

// Validates the page and, when all is accepted, puts the values to store into `v`. There are two
// groups of checks: the first records a failure in `esito` and goes on, the second, for layout 1,
// returns at once. `v` is filled only after both, so a false result leaves it untouched. CODICE is
// not among the values; the caller already has it as `codice`.
bool TFrameClientiPagina1Edit2::Memorizza(const QString& codice, QVariantMap& v)
{
    bool esito = true;
    // Warns on a field, empties it if asked and marks the save as refused. The later checks of the
    // first group test `esito`, so at most one of their messages appears.
    const auto avviso = [&esito](QWidget* campo, const QString& testo, bool svuota) {
        core::AvvisoSulCampo(campo, testo);
        if (svuota)
            ImpostaTesto(campo, {});
        esito = false;
    };
    QDate nascita, richiamo;
    // Trimmed so that a date field holding only spaces counts as empty, which is allowed and is
    // stored as NULL.
    const QString testoNascita = EditDataNascita->text().trimmed();
    const QString testoRichiamo = EditDataRichiamo->text().trimmed();
    if (!testoNascita.isEmpty() && !DataValida(testoNascita, nascita))
        avviso(EditDataNascita, QStringLiteral("Specificare una data valida per \"Nato il\""),
               true);
    if (esito && !testoRichiamo.isEmpty() && !DataValida(testoRichiamo, richiamo))
        avviso(EditDataRichiamo,
               QStringLiteral("Specificare una data valida per \"Data richiamo\""), true);
    // The health authority's number may be empty, but otherwise has to be a whole number without a
    // sign: 105 fits these rules, while 10,5 or -3 does not.
    core::TRegoleNumero numeroAsl;
    numeroAsl.Decimali = 0;
    numeroAsl.Negativo = false;
    if (esito && !EditAsl->text().isEmpty() &&
        !core::LeggiNumeroDigitato(EditAsl->text(), numeroAsl).Valido)
        avviso(EditAsl, QStringLiteral("Specificare un numero valido per \"Asl\""), true);
    const QString cf = EditCf->text();
    QString messaggio;
    // Passes false for `svuota`: a wrong fiscal code stays in the field so that it can be
    // corrected, whereas a refused date or number is emptied.
    if (esito && !CodiceFiscaleAccettabile(cf, messaggio))
        avviso(EditCf, messaggio, false);
    // Only a warning: `esito` is not changed, so two clients may share a fiscal code. The client's
    // own code is excluded, or saving an existing client again would always find itself.
    if (esito && !cf.isEmpty() && dati_->AltriClientiConCodiceFiscale(cf, codice) > 0)
        ui::prompts().warning(QStringLiteral("Attenzione: codice fiscale già presente"));

    // These run even after a failure above; the first one that fails ends the checks.
    const auto manca = [](QWidget* campo, const QString& testo) {
        core::AvvisoSulCampo(campo, testo);
        return false;
    };
    if (imp_.Layout1) {
        if (EditCognome->text().isEmpty())
            return manca(EditCognome, QStringLiteral("E' necessario inserire il cognome"));
        if (EditNome->text().isEmpty())
            return manca(EditNome, QStringLiteral("E' necessario inserire il nome"));
        if (ComboSesso->currentText().isEmpty())
            return manca(ComboSesso, QStringLiteral("E' necessario inserire il sesso"));
        // One filled number among these five is enough. The number for recalls and notices does
        // not count towards it.
        bool telefono = false;
        for (QLineEdit* t : {EditTelefono, EditTelAb, EditTelUff, EditTelCel, EditTelFax})
            telefono = telefono || !t->text().isEmpty();
        if (!telefono)
            return manca(EditTelefono,
                         QStringLiteral("E' necessario inserire almeno un numero di telefono"));
        if (EditSiglaNazione->text().isEmpty())
            return manca(EditSiglaNazione,
                         QStringLiteral("E' necessario inserire la sigla nazione"));
        if (EditIntestatario->text().isEmpty())
            return manca(EditIntestatario, QStringLiteral("Attenzione: manca l'intestatario"));
        // A new client passes: its skeleton row is stored under its own code already.
        if (!dati_->EsisteCliente(EditIntestatario->text()))
            return manca(EditIntestatario,
                         QStringLiteral("L'intestatario inserito non è stato trovato in "
                                        "anagrafica"));
        // Optional, unlike the holder: an empty field passes, and a code that is given must belong
        // to a stored client.
        if (!EditPersonaCollegata->text().isEmpty() &&
            !dati_->EsisteCliente(EditPersonaCollegata->text()))
            return manca(EditPersonaCollegata,
                         QStringLiteral("La persona collegata inserita non è stata trovata in "
                                        "anagrafica"));
    }
    // Reached when the layout checks passed or did not apply; a failure recorded by the first
    // group still stops the save here, before anything is put into `v`.
    if (!esito)
        return false;

    const auto campo = [&](const char* colonna) {
        return core::TestoDaMemorizzare(Testo(campi_.value(QLatin1String(colonna))));
    };
    // Layout 1 has no field for the full name, so RAGSOC is rebuilt from surname and name at each
    // save. The required checks above make sure neither part is empty.
    if (imp_.Layout1) {
        const QString ragsoc =
            (EditCognome->text() + QLatin1Char(' ') + EditNome->text()).trimmed();
        v.insert(QStringLiteral("COGNOME"), campo("COGNOME"));
        v.insert(QStringLiteral("NOME"), campo("NOME"));
        v.insert(QStringLiteral("RAGSOC"), core::TestoDaMemorizzare(ragsoc));
        v.insert(QStringLiteral("INTESTATARIO"), campo("INTESTATARIO"));
        v.insert(QStringLiteral("PERSONACOLLEGATA"), campo("PERSONACOLLEGATA"));
    } else {
        v.insert(QStringLiteral("RAGSOC"), campo("RAGSOC"));
        // Not shown in this layout: written back as they were stored (or as the fiscal-code
        // proposal set them), so the holder who pays the instalments is never lost.
        if (!CognomeNascosto.isEmpty())
            v.insert(QStringLiteral("COGNOME"), core::TestoDaMemorizzare(CognomeNascosto));
        if (!NomeNascosto.isEmpty())
            v.insert(QStringLiteral("NOME"), core::TestoDaMemorizzare(NomeNascosto));
        // Unlike the names, these two are put into the map even when empty, which is the case for
        // a new client in the standard layout.
        v.insert(QStringLiteral("INTESTATARIO"), core::TestoDaMemorizzare(IntestatarioNascosto));
        v.insert(QStringLiteral("PERSONACOLLEGATA"),
                 core::TestoDaMemorizzare(PersonaCollegataNascosta));
    }
    // Includes fields hidden in layout 1, such as ESENZIONE and NUMEROASL. Their widgets still
    // hold what was loaded, so saving in one layout does not empty the columns of the other.
    for (const char* c : {"INDIRIZZO",
                          "CAP",
                          "CITTA",
                          "PROVINCIA",
                          "SIGLANAZIONE",
                          "PI",
                          "CF",
                          "LUOGONASCITA",
                          "PROVINCIADINASCITA",
                          "SESSO",
                          "CELLRICHIAMIEAVVISI",
                          "TELEFONO",
                          "TELAB",
                          "TELUFF",
                          "TELCEL",
                          "TELFAX",
                          "INVIATODA",
                          "MEDICOCURANTE",
                          "NOTE",
                          "AZIONERICHIAMO",
                          "MOTIVORICHIAMO",
                          "NUMEROLIBRETTOSANITARIO",
                          "STATUS",
                          "CLASSIFICAZIONE1",
                          "CLASSIFICAZIONE2",
                          "ESENZIONE",
                          "NUMEROASL",
                          "CODICEREGIONALEMEDICO",
                          "EMAIL",
                          "PEC",
                          "CODICEDESTINATARIO",
                          "NOMEINFORTUNISTICA"})
        v.insert(QLatin1String(c), campo(c));
    // Without the accident-insurance link its list is not shown: the stored body stays.
    if (!imp_.Infortunistica)
        v.remove(QStringLiteral("NOMEINFORTUNISTICA"));
    // Stored directly as "1" or "0": a check box always has one of the two values, so there is no
    // text to convert and no empty case.
    for (const char* c :
         {"DATIINCOMPLETI", "CONSENSO1RICHIAMI", "CONSENSO2AVVISOVISITE", "CONSENSO3VARIE"})
        v.insert(QLatin1String(c), Testo(campi_.value(QLatin1String(c))));
    // A wrong date has already ended the save, so an invalid one here means the field was empty,
    // and the empty QVariant clears the column.
    v.insert(QStringLiteral("DATANASCITA"), nascita.isValid() ? QVariant(nascita) : QVariant());
    v.insert(QStringLiteral("DATARICHIAMO"), richiamo.isValid() ? QVariant(richiamo) : QVariant());
    return true;
}

// True when the code may stay. It decodes directly, without waiting for TimerInviatoDa, and an
// unknown code is warned of and removed from the field.
bool TFrameClientiPagina1Edit2::EditInviatoDaExit()
{
    return UscitaCodiceNoto(
        EditInviatoDa, [this] { return DecodificaInviato(); },
        QStringLiteral("Attenzione: impostato codice inviato inesistente"));
}

bool TFrameClientiPagina1Edit2::EditMedicoCuranteExit()
{
    return UscitaCodiceNoto(
        EditMedicoCurante, [this] { return DecodificaMedico(); },
        QStringLiteral("Attenzione: impostato medico curante inesistente"));
}

// Checks that the authority exists. That the text is a whole number is a separate rule, which
// Memorizza applies when saving.
bool TFrameClientiPagina1Edit2::EditAslExit()
{
    return UscitaCodiceNoto(
        EditAsl, [this] { return DecodificaAsl(); },
        QStringLiteral("Attenzione: impostata asl inesistente"));
}

// Checks the fiscal code when the field is left. A wrong code is warned of but not removed, and a
// valid VAT number is accepted after one warning. With a VAT number in the field, the first exit
// warns and returns false, the second returns true and the third would warn again, since the
// second cleared the flag.
bool TFrameClientiPagina1Edit2::EditCfExit()
{
    const QString cf = EditCf->text();
    // Without the InModifica callback, or when it says that no editing is under way, nothing is
    // checked: otherwise leaving the field after the work has ended would still raise a warning.
    if (cf.isEmpty() || !InModifica || !InModifica())
        return true;
    QString messaggio, messaggioIva;
    if (core::ControllaCodiceFiscale(cf, true, messaggio))
        return true;
    // Neither kind of code is valid: the message shown is the one from the fiscal-code check,
    // since that is what the field is for.
    if (!core::ControllaPartitaIva(cf, messaggioIva)) {
        core::AvvisoSulCampoInUscita(EditCf, messaggio);
        return false;
    }
    // A VAT number in the fiscal-code field: said once, the second exit passes.
    if (AvvisoPartitaIva) {
        AvvisoPartitaIva = false;
        return true;
    }
    core::AvvisoSulCampoInUscita(
        EditCf,
        QStringLiteral("Attenzione: il codice fiscale è una partita iva (tab per proseguire)"));
    // Set after the warning so that the next exit passes. SettaPerInserimento and
    // SettaPerEditazione reset it, so the consent does not carry over to another client.
    AvvisoPartitaIva = true;
    return false;
}

// Shared by the lookup buttons: runs the search on the given request and puts the chosen code into
// the field. Setting a different code emits textChanged, so the name beside it is decoded by the
// usual timer and needs no call here.
void TFrameClientiPagina1Edit2::Ricerca(QLineEdit* campo, const core::TRichiestaQor& richiesta,
                                        bool focus)
{
    const QString r =
        core::ChiamaRicercaQor(Utente, 0, richiesta.Testo(), core::TAvvisiKolfen::Silenzioso);
    // Asked for by the fields checked on exit: with the keyboard back in the field, leaving it
    // runs the check on the code just chosen. This happens even when the search gave nothing.
    if (focus)
        campo->setFocus(Qt::OtherFocusReason);
    // An empty result keeps what was typed before the lookup was opened.
    if (!r.isEmpty())
        campo->setText(r);
}

void TFrameClientiPagina1Edit2::ButtonInviatoDaClick()
{
    // The typed text goes into the request, so the list opens positioned on it; the family
    // doctor's lookup uses the same request.
    Ricerca(EditInviatoDa, RichiestaPersonaCliente(CodiceProgetto, EditInviatoDa->text()), true);
}

void TFrameClientiPagina1Edit2::ButtonMedicoCuranteClick()
{
    Ricerca(EditMedicoCurante, RichiestaPersonaCliente(CodiceProgetto, EditMedicoCurante->text()),
            true);
}

void TFrameClientiPagina1Edit2::ButtonASLClick()
{
    Ricerca(EditAsl, RichiestaAslCliente(CodiceProgetto, EditAsl->text()), true);
}

void TFrameClientiPagina1Edit2::ButtonIntestatarioClick()
{
    // Does not move the focus to the field, which has no exit check: the chosen code is decoded by
    // its timer and verified by Memorizza in layout 1.
    Ricerca(EditIntestatario, RichiestaClienteCollegato(CodiceProgetto, EditIntestatario->text()),
            false);
}

void TFrameClientiPagina1Edit2::ButtonPersonaCollegataClick()
{
    Ricerca(EditPersonaCollegata,
            RichiestaClienteCollegato(CodiceProgetto, EditPersonaCollegata->text()), false);
}

void TFrameClientiPagina1Edit2::ButtonProponiCFClick()
{
    // The proposal is opened by whoever owns the frame, through this callback. The frame passes
    // itself along, so that the callback can reach its fields; with no callback set the button
    // does nothing.
    if (ApriProponiCF)
        ApriProponiCF(this);
}

} // namespace clients
