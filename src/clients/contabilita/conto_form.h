#pragma once

// The ledger account of a client: the window "Conto" that shows the account the client is
// linked to, proposes a new one when there is none, and creates, links or updates it.
// TContoForm works on the file-based chart of accounts (PCONTI.DB), TContoFBForm on the
// relational one (mirrored into the file-based chart when the company keeps both).
// TNormConForm turns a typed account code into the stored one.
//
// An account code has 11 characters: master (2), account (3), sub-account (6). The master and
// account are chosen among the company's five configured codes of 5 characters; a configured
// code of another length, or a sub-account longer than 6 characters, would make a code the
// rest of the accounting program splits wrongly, and is refused.

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "platform/localtables/local_table.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace clients {

class TDatiContabili;

class TNormConForm
{
public:
    explicit TNormConForm(core::TTabXForm* contesto) : ctx_(contesto) {}

    // The typed code becomes master, account and sub-account as stored, described from the
    // file-based chart of accounts when it exists there as a sub-account; the first level
    // missing from the chart shows as asterisks ("**", "***", "******"). When the chart does
    // not open, the error box says so and the code stays as typed.
    void NormConto(QString& codice, QString& descrizione);
    // The code of six levels 2, 2, 2, 3, 3, 3, without any lookup.
    static void NormContoEuro(QString& codice);

private:
    core::TTabXForm* ctx_;
};

// What the two windows share: the layout, the person and the account's fields.
class TContoBaseForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    ~TContoBaseForm() override;

    QLineEdit* EditPersona;
    QPlainTextEdit* MemoRagSoc;
    QComboBox* ComboMastroConto;
    QLineEdit* EditSottoConto;
    QLineEdit* EditDescrizione;
    QLineEdit* EditNatura;
    QLineEdit* EditTotaleAPDare;
    QLineEdit* EditTotaleAPAvere;
    QLineEdit* EditProgrDare;
    QLineEdit* EditProgrAvere;
    QLineEdit* EditSaldoAperturaDare;
    QLineEdit* EditSaldoAperturaAvere;
    QLineEdit* EditDataUltimoAgg;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonCancelClick() { reject(); }
    void CaricaIcona();

protected:
    TContoBaseForm(QWidget* owner, core::TTabXForm* contesto, int lunghezzaSottoconto);
    virtual void ButtonOkClick() = 0;
    // A new account's proposal: sub-account, description, nature, today, progressives 0.
    void ProponiNuovo(const QString& sottoconto, const QString& descrizione,
                      const QString& natura);
    // Adds a master-and-account choice (the code, and its description when known).
    void AggiungiScelta(const QString& codice, const QString& descrizione);
    // The code of the chosen master and account; empty with a warning when none is chosen or
    // the configured code is not of 5 characters.
    bool MastroContoScelto(QString& codice, const QString& avvisoIncompleto);
    // The first line of the name within `larghezza` characters.
    QString PrimaRigaRagSoc(int larghezza) const;

    core::TTabXForm* ctx_;
    std::unique_ptr<TDatiContabili> dati_;
    QStringList codici_; // parallel to ComboMastroConto: item 0 empty
};

class TContoForm : public TContoBaseForm
{
    Q_OBJECT

public:
    // `conto` is the account handed in; `tipo` the kind of person ("cliente").
    TContoForm(QWidget* owner, core::TTabXForm* contesto, const QString& conto,
               const QString& tipo, const QString& codicePersona);

    // The account handed in, and after OK the account to link.
    QString Conto;
    // The chart of accounts, open while the window reads or writes it.
    localtables::Table TabPConti;

    void Inizializzazione();
    void CaricaInfoPConti(int record);
    void ButtonOkClick() override;

private:
    void AggiungiConto(const QString& codice);
    bool CaricaSeEsistente(const QString& codice);

    QString tipo_;
    QString codicePersona_;
    QString caricato_; // the PCONTI account shown, empty while a new one is proposed
};

class TContoFBForm : public TContoBaseForm
{
    Q_OBJECT

public:
    TContoFBForm(QWidget* owner, core::TTabXForm* contesto, const QString& codiceCliente,
                 const QString& conto);

    // Every write is copied into the file-based chart of accounts too.
    bool Allinea = false;

    // The account to link after OK.
    QString ContoRisultato() const { return risultato_; }

    bool CaricaDatiConto(const QString& conto);
    bool VerificaEsistenzaConto(const QString& conto);
    QString ComponiCodiceConto() const;
    static void LPad(const QString& testo, int larghezza, QChar riempimento, QString& risultato);
    void InserisciContoFB(const QString& codice);
    void AllineaContoParadox(const QString& codice);
    void ButtonOkClick() override;

private:
    QString conto_;
    QString risultato_;
};

} // namespace clients
