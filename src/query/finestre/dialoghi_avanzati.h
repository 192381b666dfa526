#pragma once

// The advanced operations of the query window: the menu that checks what the query's state
// allows and gives back one command word, the lock dialog, and the help on the two ways of
// stitching answers side by side.

#include "query/finestre/dialoghi_campi.h"
#include "query/modello/operazioni.h"

namespace query {

// "Elaborazioni avanzate": `Comando` holds the chosen word, empty when none.
class TElabAvanForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TElabAvanForm(int passo, bool successiva, bool affiancata, bool bloccata, const QString& ditta,
                  QWidget* parent = nullptr);

    QString Comando;

    QPushButton* ButtonCampiVisibili;
    QPushButton* ButtonBloccaQuery;
    QPushButton* ButtonAggiungiAffiancata;
    QPushButton* ButtonTogliAffiancata;
    QPushButton* ButtonPassaPrecedente;
    QPushButton* ButtonPassaSuccessiva;
    QPushButton* ButtonEliminaSuccessiva;
    QPushButton* ButtonChiudi;

private:
    // The first failed check's message, or the command word and close.
    void Scegli(const QString& comando, const QVector<std::pair<bool, QString>>& controlli);

    int passo_;
    bool successiva_, affiancata_, bloccata_;
};

// "Blocca/Sblocca Query": sets, changes or removes the definition's lock row.
class TBloccaQForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TBloccaQForm(bool& bloccata, const QString& ditta, TDefinizione& definizione,
                 QWidget* parent = nullptr);

    QCheckBox* ButtonQueryBloccata;
    QCheckBox* ButtonBloccoConChiave;
    QWidget* PanelChiave;
    QLineEdit* EditChiave;
    QPushButton* ButtonAccettaChiave;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    // "", "Semplice" or "ConChiave".
    QString ModoTrovato() const { return modoTrovato_; }
    bool ChiaveAccettata() const { return accettata_; }

    void ButtonOKClick();
    void ButtonAccettaChiaveClick();
    // True when the key's form (today's, or the one locks were stored in before) is the form
    // found at opening.
    bool ValidaChiave(const QString& chiave) const;
    void ButtonQueryBloccataClick();
    void ButtonBloccoConChiaveClick();

    void MettiBloccoSemplice();
    void MettiBloccoConChiave();
    void TogliBloccoSemplice();
    void TogliBloccoConChiave();
    void TraformaBloccoSemplice();
    void TraformaBloccoConChiave();

private:
    bool ChiaveDigitataValida();

    bool& bloccata_;
    TDefinizione& definizione_;
    QString modoTrovato_;
    QString chiaveTrovata_;
    bool accettata_ = false;
    // The key was accepted against the form locks were stored in before: at OK a keyed lock
    // that stays is written again in today's form.
    bool formaVecchia_ = false;
};

// "Help Tipo Cuci": the two ways of stitching side by side, on an example.
class THelpCuciForm : public TDialogoQuery
{
    Q_OBJECT

public:
    explicit THelpCuciForm(QWidget* parent = nullptr);
    QPushButton* ButtonOk;
};

} // namespace query
