#pragma once

#include "core/errori/guardia.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace db {
class Database;
}

namespace kestrumf {

// One day of the diary, read only: the appointments of that day (of one professional, when
// given) by time, with the row of the given time current.
class TAgendaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TAgendaForm(db::Database& archivio, const QDate& giorno, const QString& professionista,
                const QString& ora, QWidget* parent = nullptr);
    ~TAgendaForm() override;

    QLabel* LabelGiorno;
    core::TQorGrid* GridAgenda;
    core::TDataSetQuery* QueryAgenda;
    QPushButton* ButtonChiudi;
};

} // namespace kestrumf
