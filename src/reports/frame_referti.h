#pragma once

// The frames of the medical-report register: the read-only view of the current report with
// the register's commands (TFrameRefertiEdit1), the edit frame (TFrameRefertiEdit2) and the
// search frame (TFrameRefertiRicerche). Each code field shows what it stands for beside it,
// decoded after the user pauses (documents::TDecodificaRitardata); the frames hold widgets and
// their decoding only, the register runs the commands.

#include "core/errori/guardia.h"

#include <QHash>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TEditData;
}

namespace documents {
class TDecodificaRitardata;
}

namespace reports {

class TDatiReferti;

// The code fields of a report with their decoded boxes, as the view and edit frames show them.
struct TCampiReferto
{
    QLineEdit* EditCodice = nullptr;
    QLineEdit* EditDataReferto = nullptr; // a TEditData in the edit frame
    QLineEdit *EditIDFattura = nullptr, *StaticDataFattura = nullptr, *StaticNFattura = nullptr;
    QLineEdit* EditCodiceCliente = nullptr;
    QLineEdit *StaticRagSocC = nullptr, *StaticIndirizzoC = nullptr, *StaticCapC = nullptr,
              *StaticCittaC = nullptr, *StaticProvC = nullptr, *StaticPIC = nullptr,
              *StaticCFC = nullptr;
    QLineEdit* EditCodiceProfessionista = nullptr;
    QLineEdit *StaticTitoloP = nullptr, *StaticIscrOMP = nullptr, *StaticRagSocP = nullptr,
              *StaticSpecialitaP = nullptr;
    QPlainTextEdit *MemoPrestazione = nullptr, *MemoTesto = nullptr;
    documents::TDecodificaRitardata *DecodificaFattura = nullptr, *DecodificaCliente = nullptr,
                                    *DecodificaProfessionista = nullptr;
    // The decodings pending now run at once.
    void DecodificaSubito();
};

class TFrameRefertiEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRefertiEdit1(QWidget* parent);
    void Inizializza(TDatiReferti* dati);
    // Nuovo, Edit, Elimina, Ricerche, Visualizza, Stampa, Chiudi.
    void AbilitaControlli(bool abilita);
    // The current row of the list (empty: no row).
    void Mostra(const QVariantMap& riga);
    // The series of the shown report's document.
    int Serie() const { return serie_; }

    TCampiReferto Campi;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonVisualizza,
        *ButtonStampa, *ButtonChiudi, *ButtonAggiorna, *ButtonConsultaCliente,
        *ButtonConsultaProfessionista;

private:
    int serie_ = 0;
};

class TFrameRefertiEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRefertiEdit2(QWidget* parent);
    void Inizializza(TDatiReferti* dati);
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& codice);
    // The report as committed; its document keeps its series while its ID stays as loaded.
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each warns, puts the focus where it says and answers false),
    // then the values to store: codes and texts with the acute accent for an apostrophe, NULL
    // for an empty field.
    bool Memorizza(QVariantMap& valori);
    // The series of the document the ID field names: the loaded report's while the ID is the
    // one loaded and no invoice was picked, an invoice otherwise (typed or picked).
    int Serie() const;
    // Leaving the code fields: false when the code is not there, said in a box (the keyboard
    // back on the field, in sight, once its focus-out is over).
    bool EditIDFatturaExit();
    bool EditCodiceClienteExit();
    bool EditCodiceProfessionistaExit();
    // A code put into a field by a lookup: the focus and the code.
    void Imposta(QLineEdit* campo, const QString& codice);
    // An invoice picked from the invoices' list: series 0 from now on, also when its ID is
    // the one loaded (quotes and invoices number their IDs apart), decoded afresh.
    void ImpostaFattura(const QString& id);

    TCampiReferto Campi;
    core::TEditData* EditDataReferto = nullptr;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonCodiceFattura, *ButtonCodiceCliente,
        *ButtonEditaCliente, *ButtonCodiceProfessionista, *ButtonEditaProfessionista,
        *ButtonDataReferto, *ButtonCodicePrestazione, *ButtonTesto;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    TDatiReferti* dati_ = nullptr;
    int serieCaricata_ = 0;
    QString idCaricato_;
    bool controllo_ = false;
};

class TFrameRefertiRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRefertiRicerche(QWidget* parent);
    void Inizializza(TDatiReferti* dati);
    void AbilitaControlli(bool abilita);
    void AnnullaCriteriDiRicerca();
    // The criteria's lines, each value bound (":CR_..."), and the summary; a criterion whose
    // text is not accepted is left out without a word.
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario, bool conSerie) const;
    void MostraCorrente(const QVariantMap& riga);
    // Enter in a criterion field.
    std::function<void()> Invio;

    QLineEdit *EditCodice, *EditIDFattura, *EditCodicePaziente, *EditCodiceProfess;
    core::TEditData* EditDataReferto;
    QLineEdit *StaticDataFattura, *StaticNFattura, *StaticRagSocPaziente, *StaticRagSocProfess;
    QLineEdit *EditCodice2, *DataReferto2, *EditIDFattura2, *StaticDataFattura2, *StaticNFattura2,
        *EditCodicePaziente2, *StaticRagSocPaziente2, *EditCodiceProfess2, *StaticRagSocProfess2;
    QPushButton *ButtonCodice, *ButtonDataReferto, *ButtonIDFattura, *ButtonCodicePaziente,
        *ButtonCodiceProfess;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;
    QList<documents::TDecodificaRitardata*> Decodifiche;

private:
    int serieCorrente_ = 0;
};

} // namespace reports
