#pragma once

// TPartenzaChiave: a list opened on one row by its key starts at that row. The statement,
// complete with the grid's order, keeps only the rows from that row's value of the order's
// first column on (the order's own index finds them), so that a list opened halfway down
// 100,000 rows reads none above it. The rows above are read when the user scrolls back past the
// first row (the wheel, Up, Page Up or Ctrl+Home there): the list is then opened whole and read
// as far as the row it stands on, which stays the current one. It filters the list's events
// inside the guard, as a window's handler: the reading runs the list's hooks, window code.

#include "core/errori/guardia.h"

#include <QAbstractItemView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace core {

class TDataSetQuery;

class TPartenzaChiave : public TConGuardia<QObject>
{
public:
    // The list `query` of `tabella`, whose rows are told apart by the column `chiave`, shown
    // in `vista`; `alias`, when the statement names the table by one, qualifies its columns.
    // Adds its work to the query's opening, after the grid's order, and lives as long as the
    // query (whichever of the list and its view goes first).
    TPartenzaChiave(TDataSetQuery& query, QAbstractItemView& vista, const QString& tabella,
                    const QString& chiave, const QString& alias = {});

    // Reopens the list starting at the row whose key is `valore` and makes it the current row.
    // False, with the list as it was, when the order does not start at a column of the table
    // or the row is not there; false with the list reopened whole when the started list does
    // not hold the row (the window's selection leaves it out).
    bool ApriSu(const QString& valore);
    // Whether the rows above the start are still unread.
    bool Iniziata() const { return iniziata_; }
    // The list opened whole, standing on the row it stood on.
    void LeggiSopra();

protected:
    bool FiltroEventi(QObject* oggetto, QEvent* evento) override;

private:
    // The order's first column in the statement: its name (checked against the catalogue),
    // its line, whether it descends. False when there is none.
    bool PrimaColonna(QString& colonna, int& riga, bool& discendente) const;
    void ScriviInizio();
    // Reads on until the row with key `valore` and makes it current.
    bool Trova(const QString& valore);

    TDataSetQuery& query_;
    QPointer<QAbstractItemView> vista_;
    QString tabella_;
    QString chiave_;
    QString alias_;
    // The start the next opening writes: the column, its value and whether the order descends.
    QString colonna_;
    QVariant valore_;
    bool discendente_ = false;
    bool iniziata_ = false;
    // Whether the catalogue knows a column of the table, by name.
    mutable QHash<QString, bool> colonneNote_;
};

} // namespace core
