#pragma once

// Page 2 of the client register: what the accounting archive keeps about the current client
// (payment terms, the client's bank with ABI, CAB and current account, collection expenses,
// our bank, legal nature, ledger account). A view frame with its buttons and an edit frame
// with save and cancel; both read the one accounting row of the client code the window hands
// them, decode the codes 400 ms after the last change of a field, and the edit frame checks
// each code as its field is left and writes the row with Memorizza. The window switches
// between them.
//
// In the relational mode (the accounting archive relational and its setting "ModoContabScad"
// "1") descriptions, checks and searches go to the relational archive and the lookup library;
// otherwise to the file-based tables of the accounting program and its pick forms, whichever
// form holds the client's row.

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "platform/localtables/local_table.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTimer;

namespace core {
class TDataModuleKestrumF;
}

namespace clients {

class TDatiContabili;

// The file-based lookup tables of the page (PAGAMENT, BANCHE, SPESEIN, NATGIU, PCONTI). Each
// lookup opens its table, reads and closes it again: a table held open would keep every other
// operator, and this program's own ledger-account window, from writing it.
class TTabelleContabili
{
public:
    explicit TTabelleContabili(const core::TTabXForm& contesto) : ctx_(contesto) {}

    // Opens and closes each table in turn, showing the error box of each one that does not
    // open; true when all did.
    bool Verifica();
    // The field of the record with the code as its key (Codice), as text; false (and an
    // empty text) when the table does not open or has no such code.
    bool Decodifica(const QString& tabella, const QString& codice, const QString& campo,
                    QString& valore);
    // The same, several fields at once (the bank).
    bool Record(const QString& tabella, const QString& codice, const QStringList& campi,
                QStringList& valori);
    // Every record's code and description, in the table's order (the collection expenses).
    QList<std::pair<QString, QString>> CodiciEDescrizioni(const QString& tabella);

private:
    const core::TTabXForm& ctx_;
};

// What both frames are handed by the window before Inizializza.
struct TAmbientePagina2
{
    core::TTabXForm* contesto = nullptr;
    core::TDataModuleKestrumF* dataModule = nullptr;
    bool relazionale = false; // the relational mode
    TTabelleContabili* tabelle = nullptr;
};

// The fields both frames show, with the decoding timers.
class TFrameClientiPagina2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT

public:
    ~TFrameClientiPagina2() override;

    void Imposta(const TAmbientePagina2& ambiente);

    QLineEdit* EditCodice;
    QLineEdit* EditCodicePagamento;
    QLineEdit* StaticPagamento;
    QLineEdit* EditCodiceBanca;
    QLineEdit* EditDescrizioneBanca;
    QLineEdit* EditCodiceBancaABI;
    QLineEdit* EditCodiceSportelloCAB;
    QLineEdit* EditNContoCorrente;
    QLineEdit* EditCodiceNsBanca;
    QLineEdit* StaticDescrizioneNsBanca;
    QLineEdit* EditNaturaGiuridica;
    QLineEdit* StaticNaturaGiuridica;
    QLineEdit* EditConto;
    QLineEdit* StaticConto;

    QTimer* TimerPagament;
    QTimer* TimerBanche;
    QTimer* TimerSpeseIn;
    QTimer* TimerNatGiu;
    QTimer* TimerPConti;

    // Looks a code up in one of the file-based tables: `campo` (in: a field name) becomes
    // its value, empty when not found.
    bool DecodificaTabBDE(QString& campo, const QString& tabella, const QString& codice);

protected:
    TFrameClientiPagina2(QWidget* owner, bool modifica);
    // Loads the client's accounting row into the fields; false when it has none.
    bool CaricaRiga(const QString& codiceCliente);
    virtual void CopiaSpeseIncasso(const QString& codice) = 0;
    // A code field's decoding: its description emptied, its timer started again.
    void CollegaDecodifica(QLineEdit* codice, QLineEdit* descrizione, QTimer* timer,
                           const QString& tabella);
    // The description of a code, from the relational archive or the file-based table.
    QString Descrizione(const QString& tabella, const QString& codice);
    // The layout: a caption button beside each field, in a grid.
    QPushButton* Riga(const QString& didascalia, QWidget* campo, QWidget* descrizione = nullptr);

    TAmbientePagina2 a_;
    std::unique_ptr<TDatiContabili> dati_;
    bool modifica_;

private:
    QGridLayout* griglia_;
    int riga_ = 0;
};

class TFrameClientiPagina2Edit1 : public TFrameClientiPagina2
{
    Q_OBJECT

public:
    explicit TFrameClientiPagina2Edit1(QWidget* owner);

    QLineEdit* EditSpeseIncasso;
    QLineEdit* StaticSpeseIncasso;
    QWidget* PanelPulsantiC;
    QPushButton* ButtonEdita;
    QPushButton* ButtonElimina;
    QPushButton* ButtonChiudi;

    void Inizializza() {}
    void AbilitaControlli(bool abilita);
    void CaricaConsultazione(const QString& codiceCliente);

protected:
    void CopiaSpeseIncasso(const QString& codice) override;
};

class TFrameClientiPagina2Edit2 : public TFrameClientiPagina2
{
    Q_OBJECT

public:
    explicit TFrameClientiPagina2Edit2(QWidget* owner);

    QComboBox* ComboSpeseIncasso;
    QComboBox* ComboCodSpeseIncasso;
    QPushButton* ButtonPagamento;
    QPushButton* ButtonBanca;
    QPushButton* ButtonABI;
    QPushButton* ButtonCAB;
    QPushButton* ButtonContoCorrente;
    QPushButton* ButtonSpeseIncasso;
    QPushButton* ButtonCodiceNsBanca;
    QPushButton* ButtonNaturaGiuridica;
    QPushButton* ButtonConto;
    QPushButton* ButtonMemorizza;
    QPushButton* ButtonAnnulla;

    void Inizializza();
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& codiceCliente);
    void SettaPerEditazione(const QString& codiceCliente);
    // Writes the row; false (after the message naming the client) when it was not written.
    bool Memorizza(const QString& codiceCliente);

    void ButtonPagamentoClick();
    void ButtonBancaClick();
    void ButtonCodiceNsBancaClick();
    void ButtonNaturaGiuridicaClick();
    void ButtonContoClick();
    void EditCodicePagamentoExit();
    void EditCodiceBancaExit();
    void EditCodiceNsBancaExit();
    void EditNaturaGiuridicaExit();
    void EditContoExit();
    void EditCodiceBancaEnter();

    // The last bank code looked up on leaving the bank field.
    const QString& UltimaBancaCercata() const { return ultimaBanca_; }

protected:
    void CopiaSpeseIncasso(const QString& codice) override;
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    // A code field's check on leaving it: the code must exist in the table.
    void ControllaCodice(QLineEdit* campo, const QString& tabella, const QString& avviso);
    // The pick form or the lookup library for a code field; the chosen code, or empty.
    QString Scegli(QLineEdit* campo, const QString& tabella, int situazioneForm, bool banca);
    // The bank fields still empty, from a bank's description, branch, ABI, CAB and account.
    void RiempiBanca(const QStringList& banca);
    bool LeggiBanca(const QString& codice, QStringList& banca);

    QString ultimaBanca_;
    bool controllando_ = false;
};

} // namespace clients
