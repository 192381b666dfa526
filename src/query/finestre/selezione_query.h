#pragma once

// The picker of the stored queries whose answers a definition can link: the local catalogue
// (STOQUER.DB under the base folder's NIMQSTO\STOQUER) in a grid with a navigator. The caller
// reads Esito (1 a query chosen, 2 nothing) and the chosen query's four values.

#include "core/errori/guardia.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace query {

class TRQueryForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // `codiceInModifica` is the code of the query being edited, which cannot link itself.
    TRQueryForm(int codiceInModifica, const QString& cartellaBase, const QString& ditta,
                QWidget* parent = nullptr);

    int Esito = 2;
    int Codice = 0;
    QString Titolo;
    QString Tabella;
    QString Percorso;

    QTableWidget* Griglia;
    QPushButton* ButtonPrimo;
    QPushButton* ButtonPrecedente;
    QPushButton* ButtonSuccessivo;
    QPushButton* ButtonUltimo;
    QPushButton* ButtonRitorna;
    QPushButton* ButtonChiudi;

    void ButtonRitornaClick();
    void ButtonChiudiClick();

private:
    void Carica();
    void Vai(int riga);

    int codiceInModifica_;
    QString base_;
};

} // namespace query
